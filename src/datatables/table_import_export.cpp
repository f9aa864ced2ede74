/*
 * Passes the loaded recordset to the import window, and writes the grid's shown columns to an .xls
 * workbook. After an import the model and the grid are brought up to date from the same recordset,
 * unless the window reports a new table, which gets its own tab. An export is built completely in
 * memory before a path is asked for and a file is written.
 */
#include "datatables/frm_bill_data_tables.h"

#include "data/opener.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/ui_service.h"
#include "platform/workbook/export_table.h"
#include "platform/workbook/workbook_writer.h"

#include <QTabBar>

// Rows in from a workbook, and the shown columns out to one.
namespace tq {

void FrmBill_DataTables::ImportData() {
  // Fewer than two fields means that there is no column beside the ID to import into.
  if (!needTable() || records_.recordset().fieldCount() < 2)
    return;
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm公共_导入");
  r.mode = QStringLiteral("资料表");
  r.parent = this;
  QStringList columns = shownHeaders();
  columns.removeAll(QStringLiteral("ID"));
  // The recordset travels as a bare address, not as a copy, so records_ must stay alive and in
  // place while the request is open.
  r.arguments = {
      {QStringLiteral("ActForm"), QStringLiteral("资料表")},
      {QStringLiteral("Columns"), columns},
      {QStringLiteral("Recordset"), QVariant::fromValue(reinterpret_cast<quintptr>(&records_.recordset()))}};
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  const QVariantMap m = answer ? answer->toMap() : QVariantMap();
  const QString created = m.value(QStringLiteral("CreatNew")).toString();
  if (!created.isEmpty()) {
    const int i = tabs_->addTab(created);
    tabs_->setTabData(i, false);
    selectTab(i);
    return;
  }
  // The answer may be a map with ResultDlg or a plain value; no answer counts as false. The flag
  // is only raised here, so earlier unsaved edits keep theirs.
  if (m.value(QStringLiteral("ResultDlg"), answer ? answer->toBool() : false).toBool())
    DataModified = true;
  model_->refresh();
  InitGridColumns(currentTable());
  grid_->show();
}

void FrmBill_DataTables::ExportToExcel() {
  if (!needTable())
    return;
  workbook::ExportTable table;
  table.setHeaderRows(1);
  const QAbstractItemModel *m = grid_->model();
  // Counts sheet columns, while f is the grid's field: shown fields 1, 3 and 4 fill sheet columns
  // 0, 1 and 2.
  int k = 0;
  for (int f : shownFields()) {
    table.setText(0, k, records_.recordset().fieldName(f));
    // Twips to the sheet's characters, the remainder dropped.
    table.setColumnWidth(k, double(qRound(double(grid_->columnWidthTwips(f))) / 126));
    // Sheet row 0 holds the headers, so grid row 0 goes to sheet row 1. Empty texts leave their
    // cells unset.
    for (int r = 0; r < grid_->shownRowCount(); ++r) {
      const QString text = m->index(r, f).data(Qt::DisplayRole).toString();
      if (!text.isEmpty())
        table.setText(r + 1, k, text);
    }
    ++k;
  }
  // A table a workbook cannot hold is refused before a file is asked for.
  workbook::Workbook book;
  if (const workbook::Error e = table.toWorkbook(book)) {
    ui::error(QStringLiteral("导出失败：") + e.message);
    return;
  }
  // A table name may hold a "/", which a file name cannot.
  const QString path = UiService::instance().saveFilePath(
      QStringLiteral("保存"), QStringLiteral("Excel 97-2003 file (*.xls)|*.xls"),
      fileNameFor(windowTitle() + QStringLiteral(" - ") + currentTable()));
  if (path.isEmpty())
    return;
  if (const workbook::Error e = workbook::WorkbookWriter::write(book, path)) {
    ui::error(QStringLiteral("导出\"") + path + QStringLiteral("\"失败：") + e.message);
    return;
  }
  ui::info(QStringLiteral("导出\"") + path + QStringLiteral("\"成功！"));
}

} // namespace tq
