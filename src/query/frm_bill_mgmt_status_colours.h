#pragma once

#include "query/status_colours.h"

#include <QDialog>

class QTableWidget;

namespace tq::query {

// The status-colour dialog (Frm票据管理_状态属性): one row per status, its
// colour shown as the back colour of the second cell.
class FrmBillMgmt_StatusColours : public QDialog {
  Q_OBJECT
public:
  static QString windowName() { return QStringLiteral("Frm票据管理_状态属性"); }
  explicit FrmBillMgmt_StatusColours(db::Database &db, QWidget *parent = nullptr);

  StatusColours &logic() { return logic_; }
  QTableWidget *grid() const { return grid_; }
  // A double-click on any cell of a row (from 0) chooses that row's colour.
  void doubleClickRow(int row);
  void restoreDefaults();
  void ok();

private:
  void refresh();
  StatusColours logic_;
  QTableWidget *grid_;
};

} // namespace tq::query
