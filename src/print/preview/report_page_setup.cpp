#include "print/preview/report_page_setup.h"

#include "data/names.h"
#include "data/session.h"
#include "platform/db/database.h"
#include "platform/printing/paper_numbers.h"
#include "platform/ui/units.h"
#include "print/preview/current_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tq {

namespace {

constexpr float kDefaultMargin = 10;
constexpr double kDefaultPageWidth = 210;
constexpr double kDefaultPageHeight = 297;
// Room the title, the company line and the footer take from the usable height, mm.
constexpr double kReportFurniture = 40;
// What the grid keeps clear of the usable width, mm.
constexpr double kGridAllowance = 2;

const QString kSelect =
    QStringLiteral("SELECT 横向, 打印机, 上, 下, 左, 右, 纸张, 页宽, 页高 FROM 页面设置 WHERE 所属窗体 = ?");

// A number stored in the row, or the fallback when the column is empty or
// holds no number.
double numberOr(const QVariant &v, double fallback) {
  if (v.isNull())
    return fallback;
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok && std::isfinite(d) ? d : fallback;
}

int orientationOf(int landscape) {
  // A Yes/No column holding True (-1) reads as landscape too.
  const int o = std::abs(landscape) + 1;
  return o == 2 ? 2 : 1;
}

// Paper and orientation of the row onto the printer; a paper the printer
// refuses falls back to A4.
void applyRow(CurrentPrinter &printer, const ReportPageRow &row) {
  if (!printer.setPaperSize(row.paper))
    printer.setPaperSize(printing::kPaperA4);
  printer.setOrientation(orientationOf(row.landscape));
}

} // namespace

QString ReportPageSetup::windowKey(const QString &caption) {
  QString key = caption;
  return key.remove(PreviewEngine::kPreviewPrefix);
}

std::optional<ReportPageRow> ReportPageSetup::readRow(db::Database &db, const QString &key) {
  const std::optional<db::Rows> rows = db.select(kSelect, {key});
  if (!rows || rows->isEmpty())
    return std::nullopt;
  ReportPageRow row;
  const QVariantList &v = rows->values.front();
  row.landscape = int(numberOr(v[0], 0));
  row.printer = v[1].toString();
  row.top = float(numberOr(v[2], kDefaultMargin));
  row.bottom = float(numberOr(v[3], kDefaultMargin));
  row.left = float(numberOr(v[4], kDefaultMargin));
  row.right = float(numberOr(v[5], kDefaultMargin));
  row.paper = int(numberOr(v[6], printing::kPaperA4));
  row.pageWidth = int(numberOr(v[7], 0));
  row.pageHeight = int(numberOr(v[8], 0));
  return row;
}

void ReportPageSetup::PrintSet(PreviewEngine &engine, CurrentPrinter &printer, db::Database &db) {
  const QString key = windowKey(engine.Caption);
  if (const std::optional<ReportPageRow> row = readRow(db, key)) {
    engine.LeftMargin = row->left;
    engine.RightMargin = row->right;
    engine.TopMargin = row->top;
    engine.BottomMargin = row->bottom;
    applyRow(printer, *row);
    engine.PageWidth = float(roundHalfEven(twipsToMm(printer.sheetWidthTwips())));
    engine.PageHeight = float(roundHalfEven(twipsToMm(printer.sheetHeightTwips())));
  } else {
    const QString ten = QStringLiteral("10");
    db.exec(QStringLiteral("INSERT INTO 页面设置 (所属窗体, 上, 下, 左, 右) VALUES (?, ?, ?, ?, ?)"),
            {key, ten, ten, ten, ten});
    engine.PageWidth = float(kDefaultPageWidth);
    engine.PageHeight = float(kDefaultPageHeight);
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.BottomMargin = kDefaultMargin;
    applyRow(printer, ReportPageRow{});
  }
  paginate(engine);
}

void ReportPageSetup::PrintSet(PreviewEngine &engine) {
  PrintSet(engine, CurrentPrinter::instance(), data::Session::current().db());
}

double ReportPageSetup::columnLimitTwips(const PreviewEngine &engine) {
  const double usableWidth = double(engine.PageWidth) - engine.LeftMargin - engine.RightMargin;
  return mmToTwips(usableWidth - kGridAllowance);
}

std::int32_t ReportPageSetup::rowsPerPage(const PreviewEngine &engine) {
  const double usableHeight =
      double(engine.PageHeight) - engine.TopMargin - engine.BottomMargin - kReportFurniture;
  const double rowHeight = twipsToMm(engine.RowHeight);
  // A page always takes at least one row, however small the room left or
  // the row height, so that every row lands on a page.
  if (!(rowHeight > 0) || !(usableHeight > 0))
    return 1;
  const double rows = std::floor(usableHeight / rowHeight) - engine.ColHeaderRows;
  return rows >= 1 ? std::int32_t(std::min(rows, 1e9)) : 1;
}

void ReportPageSetup::paginate(PreviewEngine &engine) {
  const double limit = columnLimitTwips(engine);
  const auto &headers = engine.colHeaders();

  // Columns fill a page while their widths add up to no more than the limit.
  // A column wider than a whole page gets a page of its own.
  QList<std::int32_t> columnPage(headers.size());
  std::int32_t page = 0;
  double running = 0;
  bool pageHasColumns = false;
  for (qsizetype c = 0; c < headers.size(); ++c) {
    const double width = headers[c].ColWidth;
    if (pageHasColumns && running + width > limit) {
      ++page;
      running = 0;
    }
    running += width;
    pageHasColumns = true;
    columnPage[c] = page;
    engine.setColHeaderPage(c, page);
  }
  const std::int32_t across = headers.isEmpty() ? 1 : page + 1;

  // Pages are numbered across first, then down.
  const std::int32_t rows = rowsPerPage(engine);
  std::int32_t last = headers.isEmpty() ? 0 : across - 1;
  const auto &cells = engine.cells();
  for (qsizetype i = 0; i < cells.size(); ++i) {
    const std::int32_t col = cells[i].CellCol;
    const std::int32_t columnGroup = col >= 0 && col < columnPage.size() ? columnPage[col] : 0;
    const std::int32_t p = columnGroup + (cells[i].CellRow / rows) * across;
    engine.setCellPage(i, p);
    last = std::max(last, p);
  }
  engine.PageCount = last + 1;
}

bool ReportPageSetup::PageSet(PreviewEngine &engine, MyPrintSet &dialog, db::Database &db) {
  CurrentPrinter &printer = dialog.printer();
  const QString key = windowKey(engine.Caption);
  ReportPageRow row;
  if (const std::optional<ReportPageRow> stored = readRow(db, key)) {
    row = *stored;
  } else {
    db.exec(QStringLiteral("INSERT INTO 页面设置 (所属窗体) VALUES (?)"), {key});
  }
  dialog.setLeftMargin(row.left);
  dialog.setRightMargin(row.right);
  dialog.setTopMargin(row.top);
  dialog.setBottomMargin(row.bottom);
  applyRow(printer, row);
  if (!dialog.ShowPageSet())
    return false;

  db.exec(QStringLiteral("UPDATE 页面设置 SET 纸张 = ?, 页高 = ?, 页宽 = ?, 打印机 = ?, 横向 = ?, "
                         "上 = ?, 下 = ?, 左 = ?, 右 = ? WHERE 所属窗体 = ?"),
          {QString::number(printer.PaperSize()), qint64(roundHalfEven(printer.sheetHeightTwips())),
           qint64(roundHalfEven(printer.sheetWidthTwips())), printer.DeviceName(), printer.Orientation() - 1,
           dialog.TopMargin(), dialog.BottomMargin(), dialog.LeftMargin(), dialog.RightMargin(), key});
  PrintSet(engine, printer, db);
  engine.PageNO = 0;
  return true;
}

bool ReportPageSetup::PageSet(PreviewEngine &engine, MyPrintSet &dialog) {
  return PageSet(engine, dialog, data::Session::current().db());
}

} // namespace tq
