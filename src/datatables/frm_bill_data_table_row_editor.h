#pragma once

#include "datatables/row_editor_logic.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace tq {

class SComboBox;

// 资料表编辑: adds one row to a data table, or changes one, with a labelled
// field per column, inserting or changing a row (the caption only shows
// which); the row to change is given by its ID. A new dialog is made
// for every use; DialogResult says whether the row was written.
class FrmBill_DataTableRowEditor : public QDialog {
  Q_OBJECT

public:
  FrmBill_DataTableRowEditor(db::Database &db, const QString &table, datatables::RowEditorLogic::Mode mode,
                             const QString &caption, qint64 rowId, QWidget *parent = nullptr);
  // The mode from the caption form ("新增 - table", "修改 - table").
  FrmBill_DataTableRowEditor(db::Database &db, const QString &table, const QString &caption, qint64 rowId,
                             QWidget *parent = nullptr);

  bool DialogResult = false;

  datatables::RowEditorLogic::Mode mode() const { return mode_; }
  int fieldCount() const { return int(fields_.size()); }
  QLabel *label(int row) const { return labels_.value(row - 1); }
  SComboBox *field(int row) const { return fields_.value(row - 1); }
  QWidget *panel() const { return panel_; }
  QScrollArea *scroller() const { return scroller_; }

  // OK: writes the row and closes; a refusal is shown and the dialog stays.
  void SaveRecord();

private:
  void AddField(const QString &name);
  void fillFromRow();

  datatables::RowEditorLogic logic_;
  datatables::RowEditorLogic::Mode mode_;
  qint64 rowId_;
  QScrollArea *scroller_;
  QWidget *panel_;
  QList<QLabel *> labels_;
  QList<SComboBox *> fields_;
  QPushButton *ok_;
  QPushButton *cancel_;
};

} // namespace tq
