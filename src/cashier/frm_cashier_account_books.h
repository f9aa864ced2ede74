#pragma once

#include "cashier/account_books.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;

namespace tq {
class SheetView;
class SheetModel;
} // namespace tq

namespace tq::cashier {

// 账表 window: one cashier book in one grid, the book it is told (setBook).
// Every
// activation reads the book again (AddTable); the rows, headers, colours and
// commands come from the AccountBooks, the window only shows them.
class FrmCashier_AccountBooks : public QMainWindow {
  Q_OBJECT

public:
  // params: where the filter dialogs write (the shared window's values);
  // nullptr gives the window values of its own.
  FrmCashier_AccountBooks(db::Database &db, BookParams *params = nullptr, QWidget *parent = nullptr);
  ~FrmCashier_AccountBooks() override;

  AccountBooks &books() { return books_; }
  BookParams &params() { return *params_; }
  SheetView *grid() const { return grid_; }
  QToolBar *toolBar() const { return toolBar_; }
  QAction *command(const QString &caption) const { return actions_.value(caption); }
  QComboBox *categoryBox() const { return category_; }

  // Shows the book by its name ("现金日记账", "出纳初始数据", ...) from the
  // next AddTable on; the caption shows the name.
  void setBook(const QString &book);
  // The book told; a window never told one reads the book its caption names.
  QString book() const;
  // Reads the book into the grid.
  void AddTable();
  // Prints at once (true) or previews (false).
  void DrawGrid(bool NowPrint);
  // Runs a command by its caption, as the menus and toolbar do.
  void BooksCommand(const QString &caption);

  // Opens the filter dialog of a book; true when the user confirmed.
  static bool showFilter(const QString &bookCaption, BookParams &params, QWidget *parent);

protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void buildCommandBars();
  void showCommands();
  void fillGrid();
  void modifyRow(int row);
  void newRow();
  void openEntry(const QString &id);
  void openOpeningItems(const QString &bookCaption);
  void columnProperties();
  // The model row of the active grid row; -1 without rows.
  int activeRow() const;
  void refillInPlace();

  AccountBooks books_;
  BookParams own_;
  BookParams *params_;
  SheetView *grid_ = nullptr;
  SheetModel *model_ = nullptr;
  QToolBar *toolBar_ = nullptr;
  QMenu *editMenu_ = nullptr;
  QMenu *operationMenu_ = nullptr;
  QComboBox *category_ = nullptr;
  QLabel *categoryLabel_ = nullptr;
  QAction *categoryLabelAction_ = nullptr;
  QAction *categoryAction_ = nullptr;
  QHash<QString, QAction *> actions_;     // toolbar buttons by caption
  QString book_;                          // the book told, when one was
  QHash<QString, QAction *> operations_;  // 操作 menu items
  QHash<QString, QAction *> editActions_; // 编辑 menu items
  bool loading_ = false;
};

} // namespace tq::cashier
