#pragma once

#include "cashier/journal_entry.h"

#include <QMainWindow>

#include <functional>

class QCloseEvent;

namespace tq {
class CommandBars;
class SheetView;
class STextBox;
class SComboBox;
class SDateBox;
} // namespace tq

namespace tq::cashier {

class JournalGridModel;

// 数据录入 window: the entry grid of one book and account with its three
// in-place editors and its commands. The rows and every command's work are
// the JournalEntry's; the window places editors and relays events.
class FrmCashier_JournalEntry : public QMainWindow {
  Q_OBJECT

public:
  FrmCashier_JournalEntry(db::Database &db, QWidget *parent = nullptr);
  ~FrmCashier_JournalEntry() override;

  // Loads the rows the ID and the entry book ("现金日记账录入", ...) name;
  // the caption shows the book.
  void openFor(const QString &id, const QString &book, const QString &myAcc, const QString &userName);

  JournalEntry &entry() { return entry_; }
  SheetView *grid() const { return grid_; }
  CommandBars *commandBars() const { return bars_; }

  // Runs a command by its caption, as the menu and toolbar do.
  bool dispatch(const QString &caption);
  // Moves to a cell as a click would (tests and keyboard).
  void clickCell(int row, int column);
  QWidget *visibleEditor() const;
  STextBox *textEditor() const { return text_; }
  SDateBox *dateEditor() const { return date_; }
  SComboBox *listEditor() const { return combo_; }

  // The public method of printing: True prints at once, False previews.
  void DrawGrid(bool NowPrint);

  // Run when the window has closed (the account book reloads its rows).
  std::function<void()> onClosed;

protected:
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildCommandBars();
  // A press in a column: 序号 selects whole rows, any other column cells.
  void pressedInColumn(int column);
  void reloadGrid();
  void finishCellEdit();
  void showAmountsWhole();
  void showEditor(int row, int column);
  void hideEditors();
  void importData();

  JournalEntry entry_;
  CommandBars *bars_ = nullptr;
  QWidget *backPic_ = nullptr;
  SheetView *grid_ = nullptr;
  JournalGridModel *model_ = nullptr;
  STextBox *text_ = nullptr;
  SComboBox *combo_ = nullptr;
  SDateBox *date_ = nullptr;
  int editRow_ = -1;
  int editColumn_ = -1;
  bool settingWidths_ = false;
  bool wholeRows_ = false;
};

} // namespace tq::cashier
