#pragma once

#include "dialogs/column_props_logic.h"

#include <QDialog>

class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tq::dialogs {

// The column-properties dialog (Frm公共_列属性): one grid row per column of
// the caller's grid, flags toggled by double-click, widths typed in place.
class FrmCommon_ColumnProps : public QDialog {
  Q_OBJECT
public:
  FrmCommon_ColumnProps(db::Database &db, const QString &key, QWidget *parent = nullptr);

  ColumnPropsLogic &logic() { return logic_; }
  bool DialogResult() const { return logic_.DialogResult; }
  QTableWidget *grid() const { return grid_; }
  QSpinBox *widthEditor() const { return width_; }
  // A double-click on the cell at grid row (1 = first data row) and column.
  void doubleClick(int gridRow, int column);
  void moveUp();
  void moveDown();
  void ok();
  void cancel();

protected:
  void closeEvent(QCloseEvent *event) override;
  // Esc closes through the same question as the close box.
  void reject() override { close(); }

private:
  void fill();
  void updateButtons();
  void closeEditor();
  // The row of the selection; -1 when no row is selected.
  int selectedRow() const;
  ColumnPropsLogic logic_;
  QTableWidget *grid_;
  QSpinBox *width_;
  QPushButton *up_;
  QPushButton *down_;
  int editRow_ = -1;
};

} // namespace tq::dialogs
