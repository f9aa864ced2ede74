/*
 * Takes a cashier grid out of the program, either as an .xls workbook or through the page set-up
 * of its printed report. The export builds the whole workbook in memory, asks for a path and only
 * then writes, reporting each failure as it occurs.
 */
#include "cashier/book_output.h"

#include "platform/db/database.h"
#include "platform/ui/ui_service.h"
#include "platform/workbook/export_table.h"
#include "platform/workbook/workbook_writer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"

namespace tq::cashier {

bool exportSheetToFile(const workbook::ExportTable &sheet, const QString &name) {
  // A book a workbook cannot hold is refused before a file is asked for.
  workbook::Workbook book;
  if (const workbook::Error e = sheet.toWorkbook(book)) {
    ui::error(QStringLiteral("导出失败：") + e.message);
    return false;
  }
  const QString path = UiService::instance().saveFilePath(
      QStringLiteral("保存"), QStringLiteral("Excel 97-2003 file (*.xls)|*.xls"), fileNameFor(name));
  // An empty path means the user cancelled, so this returns false without a message, unlike the
  // failures around it.
  if (path.isEmpty())
    return false;
  if (const workbook::Error e = workbook::WorkbookWriter::write(book, path)) {
    ui::error(QStringLiteral("导出\"") + path + QStringLiteral("\"失败：") + e.message);
    return false;
  }
  ui::info(QStringLiteral("导出\"") + path + QStringLiteral("\"成功！"));
  return true;
}

bool reportPageSetup(MyPrintSet &dialog, db::Database &db, const QString &caption) {
  PreviewEngine engine;
  // The engine is a local that only carries the prefixed caption into PageSet.
  engine.Caption = PreviewEngine::kPreviewPrefix + caption;
  dialog.Flags = 0x80004;
  return ReportPageSetup::PageSet(engine, dialog, db);
}

} // namespace tq::cashier
