#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tq {

namespace db {
class Database;
}
class CurrentPrinter;
class MyPrintSet;
class PreviewEngine;

// A report window's stored page set-up: one row of 页面设置, keyed by the
// window's caption. Values missing from the row read as the defaults: 10 mm
// margins, paper 9 (A4), portrait.
struct ReportPageRow {
  int landscape = 0; // 横向: 0 portrait, 1 or -1 landscape
  QString printer;
  float top = 10;
  float bottom = 10;
  float left = 10;
  float right = 10;
  int paper = 9;
  int pageWidth = 0; // twips
  int pageHeight = 0;
};

// Page set-up and pagination of list reports: gives a report its paper,
// margins and page numbers. Statements run on the account set's connection,
// key and values bound.
class ReportPageSetup {
public:
  // The 页面设置 key of a preview caption: the caption without "打印预览 - ".
  static QString windowKey(const QString &caption);
  static std::optional<ReportPageRow> readRow(db::Database &db, const QString &key);

  // Loads the window's page set-up (a new window gets a row of 10 mm
  // margins, A4 portrait), puts the paper and orientation on the printer,
  // sets the page size and margins and numbers the page of every record.
  // PageNO is left as it is.
  static void PrintSet(PreviewEngine &engine, CurrentPrinter &printer, db::Database &db);
  // The program's current printer and the session's account set.
  static void PrintSet(PreviewEngine &engine);

  // The page set-up command of a report preview: the page set-up dialog on
  // the stored values; a confirmed choice is stored in the window's row and
  // the report is paginated again from its first page (PageNO 0). False when
  // the user cancelled; nothing is stored then.
  static bool PageSet(PreviewEngine &engine, MyPrintSet &dialog, db::Database &db);
  static bool PageSet(PreviewEngine &engine, MyPrintSet &dialog);

  // Pagination on the engine's page size, margins, row height and records.
  static void paginate(PreviewEngine &engine);
  // The widest run of columns a page takes, in twips: the usable width less 2 mm.
  static double columnLimitTwips(const PreviewEngine &engine);
  // Data rows on a page, never fewer than one.
  static std::int32_t rowsPerPage(const PreviewEngine &engine);
};

} // namespace tq
