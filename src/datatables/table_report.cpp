/*
 * Turns the current table's grid into a report for printing or preview. Page set-up and drawing
 * build the engine's caption from the same window key, so both address the same table's report.
 * Drawing begins the report with its row count, adds each column's header and cells, applies the
 * print settings and then shows the result.
 */
#include "datatables/frm_bill_data_tables.h"

#include "datatables/data_table_operations.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/ui_service.h"
#include "print/preview/current_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"
#include "print/preview/report_preview.h"

#include <QTabBar>

// The grid as a report: its page set-up, printing and preview.
namespace tq {

void FrmBill_DataTables::pageSetup() {
  if (tabs_->count() == 0)
    return;
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kPreviewPrefix + datatables::DataTableOperations::windowKey(currentTable());
  MyPrintSet dialog;
  ReportPageSetup::PageSet(engine, dialog, db_);
}

void FrmBill_DataTables::DrawGrid(bool NowPrint) {
  if (tabs_->count() == 0 || grid_->shownRowCount() == 0) {
    ui::info(QStringLiteral("没发现可打印的内容！"));
    return;
  }
  const QString key = datatables::DataTableOperations::windowKey(currentTable());
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kPreviewPrefix + key;
  const int rows = grid_->shownRowCount();
  engine.BeginReport(key, rows, float(rowHeightTwips_), QString());
  const QAbstractItemModel *m = grid_->model();
  const QList<datatables::DataColumn> &cols = records_.columns();
  // Every column but the key is printed, hidden ones at their stored width.
  for (int f = 1; f < records_.recordset().fieldCount(); ++f) {
    // The stored width is scaled by 15 to match the grid's twips: 80 becomes 1200. A hidden column
    // without a stored entry uses the grid's width.
    const int width =
        grid_->isColumnHidden(f) && f < cols.size() ? cols.at(f).width * 15 : grid_->columnWidthTwips(f);
    engine.DrawColHeader(records_.recordset().fieldName(f), float(width), 0);
    // Cells take the grid's display text. Report columns start at 0 without the key, so field 1
    // goes to column 0.
    for (int r = 0; r < rows; ++r)
      engine.DrawCell(m->index(r, f).data(Qt::DisplayRole).toString(), r, f - 1, 0, 0);
  }
  ReportPageSetup::PrintSet(engine, CurrentPrinter::instance(), db_);
  showReportPreview(engine, NowPrint, this);
}

} // namespace tq
