#pragma once

#include "query/linked_query_logic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tq::query {

// The linked-query dialog (Frm票据打印_多票联查): templates as rows, query
// columns as columns, each cell naming the element that feeds it; builds
// one query over all the templates' record tables.
class FrmBill_LinkedQuery : public QDialog {
  Q_OBJECT
public:
  static QString windowName() { return QStringLiteral("Frm票据打印_多票联查"); }
  explicit FrmBill_LinkedQuery(db::Database &db, QWidget *parent = nullptr);

  LinkedQueryLogic &logic() { return logic_; }
  QTableWidget *grid() const { return grid_; }
  // A click on a cell: places the list or the title editor over it.
  void clickCell(int row, int column);
  void refresh();

private:
  void hideEditors();
  void placeEditor(QWidget *editor, int row, int column);

  LinkedQueryLogic logic_;
  QComboBox *plan_;
  QTableWidget *grid_;
  QComboBox *cellBox_;
  QLineEdit *titleBox_;
  QPushButton *del_;
  QPushButton *up_;
  QPushButton *down_;
};

} // namespace tq::query
