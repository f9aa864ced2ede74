/*
 * Runs searching and replacing over the cells the grid shows. openSearchDialog() asks for the
 * texts and hands them to FindCells() or ReplaceCells(), which let DataTableCellSearch work on the
 * shown records and fields and then store the hits in marked_. Marks are cleared before each run,
 * so they belong to the latest search.
 */
#include "datatables/frm_bill_data_tables.h"

#include "data/find_replace_request.h"
#include "datatables/marked_cells.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/ui_service.h"

#include <QTabBar>

// 查找 and 替换: the dialog's answer, then the red marks over the cells found.
namespace tq {

void FrmBill_DataTables::openSearchDialog(bool replace) {
  // Replacing changes rows and so needs the right to 修改行; a plain search does not.
  if (replace && CheckLimit(QStringLiteral("修改行")))
    return;
  if (tabs_->count() == 0)
    return;
  clearMarks();
  const std::optional<data::FindReplaceAnswer> a = data::askFindReplace(this, replace, shownHeaders());
  if (!a)
    return;
  if (!replace) {
    FindCells(a->findText, a->exact);
    return;
  }
  datatables::ReplaceOptions o;
  o.findText = a->findText;
  o.exact = a->exact;
  o.replaceText = a->replaceText;
  o.column = a->column;
  o.wholeColumn = a->wholeColumn;
  ReplaceCells(o);
}

void FrmBill_DataTables::FindCells(const QString &findText, bool exact) {
  clearMarks();
  if (!marked_)
    return;
  // Hits come back as positions in this list, while marks are keyed by record. With shown records
  // 4, 7, 9 a hit in row 1 marks record 7.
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
  // A refusal leaves before any mark or change flag is set.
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
  // A negative row means there is no cell to go to.
  if (result.active.row >= 0)
    grid_->setActiveCell(result.active.row, result.active.field);
}

} // namespace tq
