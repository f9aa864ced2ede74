#include "datatables/frm_bill_data_tables.h"

#include "data/opener.h"
#include "datatables/marked_cells.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/ui_service.h"

#include <QTabBar>

// 查找 and 替换: the dialog's answer, then the red marks over the cells found.
namespace tq {

void FrmBill_DataTables::openSearchDialog(bool replace) {
  if (replace && CheckLimit(QStringLiteral("修改行")))
    return;
  if (tabs_->count() == 0)
    return;
  clearMarks();
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm公共_替换");
  r.caption = replace ? QStringLiteral("替换") : QStringLiteral("查找");
  r.mode = r.caption;
  r.parent = this;
  if (replace)
    r.arguments = {{QStringLiteral("Columns"), shownHeaders()}};
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  if (!answer)
    return;
  const QVariantMap m = answer->toMap();
  if (!m.value(QStringLiteral("DialogResult")).toBool())
    return;
  const QString findText = m.value(QStringLiteral("FindTxt")).toString();
  const bool exact = m.value(QStringLiteral("MatchStr")).toBool();
  if (!replace) {
    FindCells(findText, exact);
    return;
  }
  datatables::ReplaceOptions o;
  o.findText = findText;
  o.exact = exact;
  o.replaceText = m.value(QStringLiteral("ReplaceTxt")).toString();
  o.column = m.value(QStringLiteral("ColStr")).toString();
  o.wholeColumn = m.value(QStringLiteral("ColReplace")).toBool();
  ReplaceCells(o);
}

void FrmBill_DataTables::FindCells(const QString &findText, bool exact) {
  clearMarks();
  if (!marked_)
    return;
  const QList<int> records = shownRecords();
  const datatables::DataTableCellSearch search(records_.recordset(), records, shownFields());
  const QList<datatables::GridCell> found = search.find(findText, exact);
  for (const datatables::GridCell &c : found)
    marked_->cells.insert(MarkedCells::key(records.at(c.row), c.field));
  marked_->repaint();
  if (!found.isEmpty())
    grid_->setActiveCell(found.last().row, found.last().field);
}

void FrmBill_DataTables::ReplaceCells(const datatables::ReplaceOptions &options) {
  clearMarks();
  if (!marked_)
    return;
  const QList<int> records = shownRecords();
  datatables::DataTableCellSearch search(records_.recordset(), records, shownFields());
  const datatables::ReplaceResult result = search.replace(options);
  if (!result.refused.isEmpty()) {
    ui::warn(result.refused);
    return;
  }
  for (const datatables::GridCell &c : result.marked)
    marked_->cells.insert(MarkedCells::key(records.at(c.row), c.field));
  marked_->column = result.markedColumn;
  // The new values wait for 保存 like any edit.
  if (result.changed)
    DataModified = true;
  model_->refresh();
  InitGridColumns(currentTable());
  if (result.active.row >= 0)
    grid_->setActiveCell(result.active.row, result.active.field);
}

} // namespace tq
