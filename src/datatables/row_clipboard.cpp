/*
 * Copies the selected grid rows as texts keyed by field name and pastes them over the rows from
 * the selection's top downwards. Paste changes the recordset in memory, then refreshes the model
 * and sets DataModified.
 */
#include "datatables/frm_bill_data_tables.h"

#include "platform/controls/sheet_view.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"

#include <QAction>
#include <QTabBar>
#include <QToolBar>

// 复制行 and 粘贴行.
namespace tq {

void FrmBill_DataTables::CopyRows() {
  if (tabs_->count() == 0)
    return;
  QAction *paste = CommandBars::itemAt(toolBar_, 13);
  const QList<QRect> blocks = grid_->selectionBlocks();
  if (blocks.isEmpty()) {
    if (paste)
      paste->setEnabled(false);
    return;
  }
  // Only the first selected block is copied. Grid rows count from 0 and the stored numbers from 1,
  // so rows 2 to 4 give "3" and "5".
  const int first = blocks.first().top();
  const int last = blocks.first().bottom();
  CopyFirstRow = QString::number(first + 1);
  CopyLastRow = QString::number(last + 1);
  // The texts are taken now: a paste writes what was copied, whatever the
  // rows hold by then.
  copied_.clear();
  const db::Recordset &rs = records_.recordset();
  const QAbstractItemModel *m = grid_->model();
  for (int r = first; r <= last && r < grid_->shownRowCount(); ++r) {
    QMap<QString, QString> row;
    // Starts at 1 to leave out field 0, the key.
    for (int f = 1; f < rs.fieldCount(); ++f)
      row.insert(rs.fieldName(f), m->index(r, f).data(Qt::DisplayRole).toString());
    copied_ << row;
  }
  if (paste)
    paste->setEnabled(true);
}

void FrmBill_DataTables::PasteRows() {
  if (CheckLimit(QStringLiteral("新增行")) || tabs_->count() == 0)
    return;
  const int start = selectionTop();
  if (start < 0 || copied_.isEmpty())
    return;
  grid_->hide();
  db::Recordset &rs = records_.recordset();
  const QList<int> records = shownRecords();
  for (int k = 0; k < copied_.size(); ++k) {
    // Shown rows are overwritten first, then records are added: with 5 rows shown, start 3 and 4
    // copied rows, two land on rows 3 and 4 and two become new records.
    const int record = start + k < records.size() ? records.at(start + k) : records_.addRecord();
    // The key is never pasted: each row keeps its own ID.
    for (auto it = copied_.at(k).begin(); it != copied_.at(k).end(); ++it) {
      const int f = rs.fieldIndex(it.key());
      if (f > 0)
        rs.setValue(record, f, it.value());
    }
  }
  model_->refresh();
  InitGridColumns(currentTable());
  grid_->show();
  DataModified = true;
}

} // namespace tq
