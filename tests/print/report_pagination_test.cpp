/*
 * Checks how a report's page set-up is read, stored and turned into page numbers. A test fills a
 * PreviewEngine, then either lets PrintSet take paper, orientation and margins from the 页面设置 row
 * and paginate, or sets the page figures by hand and calls paginate directly. PageSet puts a
 * dialog in front: a confirmed choice is stored and the report paginated again, a cancelled one
 * leaves the numbering alone. Results are read from the PageNum of headers and cells, the engine's
 * page fields, the printer and the stored row. The last test covers the mapping between paper
 * numbers and Qt page sizes.
 */
#include "report_fixture.h"

#include "platform/printing/paper_numbers.h"
#include "platform/ui/units.h"
#include "print/preview/current_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/report_page_setup.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"

#include <QPageSize>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::fillReport;

class ReportPagination : public ::testing::Test {
protected:
  // The printer is registered here so that it exists before a test body creates its
  // CurrentPrinter.
  ReportPagination() { ui.addPdfPrinter(QStringLiteral("PDF"), QStringLiteral("/dev/null")); }

  // Gives the row in the order of the SELECT list, and tests index it by that position: 0 is 横向, 2
  // to 5 are 上, 下, 左, 右, and 6 is 纸张. A failed query, a missing row and a duplicate row all come
  // back as an empty list, so check the size before indexing.
  QVariantList storedRow() {
    const auto rows = set.db().select(
        QStringLiteral(
            "SELECT 横向, 打印机, 上, 下, 左, 右, 纸张, 页宽, 页高 FROM 页面设置 WHERE 所属窗体 = ?"),
        {QStringLiteral("票据查询 - 发票")});
    return rows && rows->size() == 1 ? rows->values.front() : QVariantList();
  }

  // Pages of the cells of one column, in row order.
  static QList<std::int32_t> pagesOfColumn(const PreviewEngine &engine, int col) {
    // The index in the result is the row number, which holds as long as the engine keeps a
    // column's cells from top to bottom.
    QList<std::int32_t> out;
    for (const CellRecord &c : engine.cells())
      if (c.CellCol == col)
        out << c.PageNum;
    return out;
  }

  test::ScriptedUi ui;
  test::AccountSetFixture set;
};

TEST_F(ReportPagination, FirstReportOfAWindowStoresTenMillimetreMarginsAndLaysOutOnA4) {
  PreviewEngine engine;
  fillReport(engine, {5000, 5000, 5000}, 100);
  CurrentPrinter printer;
  // Orientation and page number start off the defaults on purpose. PrintSet must turn the printer
  // back to portrait, because the new row has 0 in 横向, but must leave PageNO at 3.
  printer.setOrientation(2);
  engine.PageNO = 3;
  ReportPageSetup::PrintSet(engine, printer, set.db());

  // The row holds the key and four margins of 10; the other columns keep their defaults.
  EXPECT_EQ(storedRow(), (QVariantList{0LL, QString(), 10.0, 10.0, 10.0, 10.0, 9LL, 0LL, 0LL}));
  EXPECT_EQ(engine.PageWidth, 210.0f);
  EXPECT_EQ(engine.PageHeight, 297.0f);
  EXPECT_EQ(engine.LeftMargin, 10.0f);
  EXPECT_EQ(engine.BottomMargin, 10.0f);
  EXPECT_EQ(printer.PaperSize(), 9);
  EXPECT_EQ(printer.Orientation(), 1);
  // The limit is the width between the margins less 2 mm: 210 - 10 - 10 - 2 = 188 mm, and 188 /
  // 25.4 * 1440 = 10658.27 twips.
  EXPECT_NEAR(ReportPageSetup::columnLimitTwips(engine), 10658.27, 0.01); // 188 mm
  // Down the page 40 mm go besides the margins: 297 - 20 - 40 = 237 mm. A row of 300 twips is
  // 5.2917 mm, so 44 whole rows fit, one of them the header.
  EXPECT_EQ(ReportPageSetup::rowsPerPage(engine), 43); // 237 / 5.2917 = 44.79, less the header

  // Columns 0 and 1 (10000 twips) share the first page across; column 2 opens the second.
  QList<std::int32_t> headerPages;
  for (const ColHeaderRecord &h : engine.colHeaders())
    headerPages << h.PageNum;
  EXPECT_EQ(headerPages, (QList<std::int32_t>{0, 0, 1}));
  // Across first, then down: rows 0-42 on pages 0 and 1, 43-85 on 2 and 3, 86-99 on 4 and 5.
  const QList<std::int32_t> left = pagesOfColumn(engine, 0);
  const QList<std::int32_t> right = pagesOfColumn(engine, 2);
  // These are the first and last rows of each block of 43, where an error of one in the row count
  // would show.
  for (int row : {0, 42, 43, 85, 86, 99}) {
    SCOPED_TRACE(row);
    // Each block of rows takes two pages, one for columns 0 and 1 and one for column 2. Row 85 is
    // in block 1, so its cells are on pages 2 and 3.
    const int block = row / 43;
    EXPECT_EQ(left[row], block * 2);
    EXPECT_EQ(pagesOfColumn(engine, 1)[row], block * 2);
    EXPECT_EQ(right[row], block * 2 + 1);
  }
  EXPECT_EQ(engine.PageCount, 6);
  EXPECT_EQ(engine.PageNO, 3); // left alone

  // A second run on the same records numbers them the same.
  const auto before = engine.cells();
  ReportPageSetup::PrintSet(engine, printer, set.db());
  ASSERT_EQ(engine.cells().size(), before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    ASSERT_EQ(engine.cells()[i].PageNum, before[i].PageNum) << i;
  EXPECT_EQ(engine.PageCount, 6);
  // The second run must find the stored row again instead of adding another for the same window.
  EXPECT_EQ(set.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 页面设置")).toInt(), 1);
}

// Sets the page figures by hand, so no stored row or printer takes part, and checks rowsPerPage
// together with the page count that paginate derives from it.
TEST_F(ReportPagination, RowsPerPageFollowTheRowHeightAndNeverDropBelowOne) {
  struct Case {
    float rowHeight;
    float top, bottom;
    std::int32_t rows;
  };
  // For 255 twips (4.498 mm) 237 mm hold 52 rows, 51 without the header. A zero height must not
  // end in a division by zero, and margins of 200 leave 297 - 400 - 40 = -143 mm; both give one
  // row.
  for (const Case &c : {Case{300, 10, 10, 43}, Case{255, 10, 10, 51}, Case{0, 10, 10, 1},
                        Case{300, 125, 125, 1}, // 7 mm left: room for the header row alone
                        Case{300, 200, 200, 1}}) {
    SCOPED_TRACE(c.rowHeight);
    SCOPED_TRACE(c.top);
    PreviewEngine engine;
    fillReport(engine, {1000}, 5, c.rowHeight);
    engine.PageWidth = 210;
    engine.PageHeight = 297;
    engine.LeftMargin = engine.RightMargin = 10;
    engine.TopMargin = c.top;
    engine.BottomMargin = c.bottom;
    EXPECT_EQ(ReportPageSetup::rowsPerPage(engine), c.rows);
    ReportPageSetup::paginate(engine);
    // The single column needs one page across, so five rows take five pages at one row a page and
    // one page otherwise.
    EXPECT_EQ(engine.PageCount, c.rows == 1 ? 5 : 1);
  }
  // 51 rows of 255 twips with their header row end within the usable height.
  EXPECT_LE(52 * twipsToMm(255), 237.0);
}

// A column moves to the next page when it would pass the limit, unless it is the first on its
// page. So a wide first column leaves no empty page before it, and nothing joins a page that a
// wide column has filled.
TEST_F(ReportPagination, ColumnsFillAPageUpToTheLimitAndAColumnWiderThanAPageGetsOneOfItsOwn) {
  // This is the same 188 mm that paper 210 mm wide leaves with margins of 10, so the first case
  // lands exactly on the boundary.
  const double limit = mmToTwips(188);
  struct Case {
    const char *what;
    QList<float> widths;
    QList<std::int32_t> pages;
  };
  const QList<Case> cases = {
      {"exactly the limit stays", {float(limit / 2), float(limit / 2), 100}, {0, 0, 1}},
      {"too wide alone", {20000}, {0}},
      {"too wide in the middle", {1000, 20000, 1000, 1000}, {0, 1, 2, 2}},
      {"too wide first", {20000, 30000, 500}, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PreviewEngine engine;
    fillReport(engine, c.widths, 3);
    engine.PageWidth = 210;
    engine.PageHeight = 297;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.BottomMargin = 10;
    ReportPageSetup::paginate(engine);
    QList<std::int32_t> pages;
    for (const ColHeaderRecord &h : engine.colHeaders())
      pages << h.PageNum;
    EXPECT_EQ(pages, c.pages);
    // Three rows fit on one page down, so the page count depends on the columns alone.
    EXPECT_EQ(engine.PageCount, c.pages.last() + 1);
  }
}

TEST_F(ReportPagination, AStoredRowGivesPaperOrientationAndMarginsEmptyValuesFallBackToTheDefaults) {
  struct Case {
    const char *what;
    // The left value is also stored as the right margin and the top value as the bottom one. They
    // are variants so that a case can store a number, a null or a text.
    QVariant landscape, paper, left, top;
    float width, height, leftMm, topMm;
    int orientation;
  };
  const QList<Case> cases = {
      {"landscape 1", 1, 9, 15, 12, 297, 210, 15, 12, 2},
      {"landscape True (-1)", -1, 9, 10, 10, 297, 210, 10, 10, 2},
      {"A3 portrait", 0, 8, 10, 10, 297, 420, 10, 10, 1},
      {"key only (empty values)", QVariant(), QVariant(), QVariant(), QVariant(), 210, 297, 10, 10, 1},
      {"blank texts", QString(), QStringLiteral(" "), QString(), QStringLiteral("x"), 210, 297, 10, 10, 1},
      {"paper the printer has not (Statement)", 0, 6, 10, 10, 210, 297, 10, 10, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's row has the same key and must go first, so that PrintSet finds this
    // case's values.
    set.db().exec(QStringLiteral("DELETE FROM 页面设置"));
    ASSERT_TRUE(set.db().exec(
        QStringLiteral(
            "INSERT INTO 页面设置 (所属窗体, 横向, 纸张, 左, 上, 右, 下) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("票据查询 - 发票"), c.landscape, c.paper, c.left, c.top, c.left, c.top}));
    PreviewEngine engine;
    fillReport(engine, {1000}, 3);
    CurrentPrinter printer;
    ReportPageSetup::PrintSet(engine, printer, set.db());
    EXPECT_EQ(engine.PageWidth, c.width);
    EXPECT_EQ(engine.PageHeight, c.height);
    EXPECT_EQ(engine.LeftMargin, c.leftMm);
    EXPECT_EQ(engine.RightMargin, c.leftMm);
    EXPECT_EQ(engine.TopMargin, c.topMm);
    EXPECT_EQ(printer.Orientation(), c.orientation);
  }
  // Landscape A4 with 10 mm margins leaves 150 mm of rows: 28 rows of 300 twips less the header.
  set.db().exec(QStringLiteral("UPDATE 页面设置 SET 横向 = 1, 纸张 = 9, 左 = 10, 右 = 10, 上 = 10, 下 = 10"));
  PreviewEngine engine;
  fillReport(engine, {1000}, 3);
  CurrentPrinter printer;
  ReportPageSetup::PrintSet(engine, printer, set.db());
  EXPECT_EQ(ReportPageSetup::rowsPerPage(engine), 27); // 150 / 5.2917 = 28.3
}

// The scripted answer is queued before PageSet runs, and the dialog takes it when it opens. What
// the dialog was opened with is read from ui.shown() afterwards.
TEST_F(ReportPagination, PageSetStoresTheConfirmedSetUpAndPaginatesAgainFromTheFirstPage) {
  PreviewEngine engine;
  fillReport(engine, {5000, 5000, 5000}, 100);
  CurrentPrinter printer;
  ReportPageSetup::PrintSet(engine, printer, set.db());
  engine.PageNO = 4;

  printing::PrintSetup choice = printer.setup();
  choice.orientation = QPageLayout::Landscape;
  choice.paper = QPageSize(QPageSize::A3);
  choice.marginsMm = QMarginsF(19.5, 12.3, 20.5, 8); // hundredths 1950, 1230, 2050, 800
  ui.answerPageSetup(choice);
  MyPrintSet dialog(printer);
  ASSERT_TRUE(ReportPageSetup::PageSet(engine, dialog, set.db()));
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].setup.marginsMm, QMarginsF(10, 10, 10, 10)); // opened on the stored row
  EXPECT_EQ(ui.shown()[0].setup.printer, QStringLiteral("PDF"));

  const QVariantList row = storedRow();
  ASSERT_EQ(row.size(), 9);
  EXPECT_EQ(row[0].toInt(), 1);
  EXPECT_EQ(row[1].toString(), QStringLiteral("PDF"));
  // Margins are stored in whole millimetres, with halves going to the even number: 12.3 becomes
  // 12, while 19.5 and 20.5 both become 20.
  EXPECT_EQ(row[2].toDouble(), 12); // 上
  EXPECT_EQ(row[3].toDouble(), 8);  // 下
  EXPECT_EQ(row[4].toDouble(), 20); // 左
  EXPECT_EQ(row[5].toDouble(), 20); // 右
  EXPECT_EQ(row[6].toInt(), 8);     // A3
  // The page size is stored in twips as the page lies: 420 / 25.4 * 1440 = 23811 wide and 297 mm =
  // 16838 high.
  EXPECT_EQ(row[7].toInt(), 23811); // 420 mm, landscape
  EXPECT_EQ(row[8].toInt(), 16838);

  EXPECT_EQ(engine.PageWidth, 420.0f);
  EXPECT_EQ(engine.PageHeight, 297.0f);
  EXPECT_EQ(engine.LeftMargin, 20.0f);
  EXPECT_EQ(engine.PageNO, 0);
  // 378 mm takes all three columns; 297 - 20 - 40 = 237 mm takes 43 rows.
  EXPECT_EQ(engine.colHeaders().last().PageNum, 0);
  EXPECT_EQ(engine.PageCount, 3);

  // Cancelled: nothing stored, pagination as it was.
  ui.answerPageSetup(std::nullopt);
  // Moved off the first page, so that a cancelled dialog that still reset the page number would be
  // noticed.
  engine.PageNO = 2;
  EXPECT_FALSE(ReportPageSetup::PageSet(engine, dialog, set.db()));
  EXPECT_EQ(storedRow(), row);
  EXPECT_EQ(engine.PageNO, 2);
  EXPECT_EQ(engine.PageCount, 3);
}

// PageSet creates the window's row before the dialog is answered, so cancelling leaves it behind
// with its key. The later PrintSet must treat that row like a new one.
TEST_F(ReportPagination, ACancelledFirstPageSetLeavesAKeyOnlyRowThatReadsAsTheDefaults) {
  PreviewEngine engine;
  fillReport(engine, {5000}, 10);
  CurrentPrinter printer;
  // The printer is on A3, yet the dialog must open on A4: the defaults of the row win over the
  // printer's current paper.
  printer.setPaperSize(8);
  ui.answerPageSetup(std::nullopt);
  MyPrintSet dialog(printer);
  EXPECT_FALSE(ReportPageSetup::PageSet(engine, dialog, set.db()));
  EXPECT_EQ(ui.shown()[0].setup.marginsMm, QMarginsF(10, 10, 10, 10));
  EXPECT_EQ(ui.shown()[0].setup.paper, QPageSize(QPageSize::A4));
  EXPECT_EQ(set.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 页面设置")).toInt(), 1);
  ReportPageSetup::PrintSet(engine, printer, set.db());
  EXPECT_EQ(engine.PageWidth, 210.0f);
  EXPECT_EQ(engine.TopMargin, 10.0f);
}

TEST(PaperNumbers, WindowsNumbersMapToQtSizesAndOtherSizesKeepAStableNumberOfTheirOwn) {
  EXPECT_EQ(printing::paperNumber(QPageSize(QPageSize::A4)), 9);
  EXPECT_EQ(printing::paperNumber(QPageSize(QPageSize::A3)), 8);
  EXPECT_EQ(printing::paperNumber(QPageSize(QPageSize::Letter)), 1);
  EXPECT_EQ(printing::paperOfNumber(9), QPageSize(QPageSize::A4));
  EXPECT_EQ(printing::paperOfNumber(11), QPageSize(QPageSize::A5));
  // ISO B5 has no Windows number (13 is the JIS size).
  const int b5 = printing::paperNumber(QPageSize(QPageSize::B5));
  EXPECT_GE(b5, 256);
  // A size without a Windows number gets the base plus its Qt id, so the id can be recovered by
  // subtraction.
  EXPECT_EQ(b5, printing::kQtOnlyPaperBase + int(QPageSize::B5));
  EXPECT_EQ(printing::paperOfNumber(b5), QPageSize(QPageSize::B5));
  EXPECT_EQ(printing::paperOfNumber(13), QPageSize(QPageSize::JisB5));
  EXPECT_EQ(printing::paperNumber(QPageSize(QSizeF(100, 50), QPageSize::Millimeter)), printing::kUserPaper);
  for (int unknown : {0, -1, 256, 999, 5000})
    EXPECT_FALSE(printing::paperOfNumber(unknown).isValid()) << unknown;
  // Every standard size comes back from its number.
  for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
    // Custom names no fixed size, so there is nothing to come back to.
    if (id == QPageSize::Custom)
      continue;
    const QPageSize size{QPageSize::PageSizeId(id)};
    // Compares the dimensions and not the ids, so a number may come back as another id of the same
    // size.
    EXPECT_TRUE(printing::paperOfNumber(printing::paperNumber(size)).isEquivalentTo(size)) << id;
  }
}

} // namespace
} // namespace tq
