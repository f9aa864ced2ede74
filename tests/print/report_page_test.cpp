/*
 * Checks the report from page layout to finished output. A PreviewEngine is filled with headers
 * and cells, ReportPageSetup splits it into pages, and ReportPageRenderer draws the page that
 * PageNO selects, so layout must come before drawing. Header merging, cell wrapping and operator
 * placement are tested as plain calculations first. The fixture tests then render whole pages,
 * either to a PDF whose words are read back with their positions in millimetres, or to an image
 * whose dark pixels are measured. Grid sizes are in twips and paper sizes in millimetres, so
 * expected values convert between the two.
 */
#include "report_fixture.h"

#include "data/session.h"
#include "platform/ui/units.h"
#include "print/preview/bill_page_renderer.h"
#include "print/preview/current_printer.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/report_page_renderer.h"
#include "print/preview/report_page_setup.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::fillReport;

// An A4 page with 10 mm margins, paginated.
void layOut(PreviewEngine &engine) {
  // Size and margins must be set before paginate, which splits the rows and columns to fit them.
  engine.PageWidth = 210;
  engine.PageHeight = 297;
  engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.BottomMargin = 10;
  ReportPageSetup::paginate(engine);
}

double tw(double mm) {
  return mmToTwips(mm);
}

TEST(ReportPage, EqualAdjacentHeadersOfOnePageShareOneCellAPairSplitByAPageBreakShowsItsTextOnTheRight) {
  // The grid begins 1 mm inside the 10 mm left margin, and the header band begins 30 mm down the
  // page. Expected cells are given in twips from that left edge.
  const double x0 = tw(11);
  struct Case {
    const char *what;
    QList<float> widths;
    QStringList headers;
    std::int32_t page;
    QList<ReportHeaderCell> cells;
  };
  const double y0 = tw(30);
  const double y1 = y0 + 300;
  const auto cell = [&](double left, double right, const char *text) {
    return ReportHeaderCell{QRectF(QPointF(x0 + left, y0), QPointF(x0 + right, y1)), QString::fromUtf8(text)};
  };
  // A merged cell spans the sum of its columns: in the first case 1000 to 1000 + 2000 + 1500 =
  // 4500. In the split cases the three columns take 12000 twips, about 212 mm, more than an A4
  // page is wide, so the last one moves to a second page across. Pages run across before they run
  // down: 0 and 1 share the first rows, 2 and 3 the next, which makes page 3 the right part of the
  // second block. The left part keeps its cell but leaves it blank.
  const QList<Case> cases = {
      {"a pair",
       {1000, 2000, 1500, 500},
       {"日期", "金额", "金额", "备注"},
       0,
       {cell(0, 1000, "日期"), cell(1000, 4500, "金额"), cell(4500, 5000, "备注")}},
      {"a run of three is one cell",
       {1000, 2000, 1500, 500, 800},
       {"日期", "金额", "金额", "金额", "备注"},
       0,
       {cell(0, 1000, "日期"), cell(1000, 5000, "金额"), cell(5000, 5800, "备注")}},
      {"two runs side by side",
       {1000, 1000, 1000, 1000},
       {"借", "借", "贷", "贷"},
       0,
       {cell(0, 2000, "借"), cell(2000, 4000, "贷")}},
      {"split pair, left part",
       {6000, 3000, 3000},
       {"摘要", "金额", "金额"},
       0,
       {cell(0, 6000, "摘要"), cell(6000, 9000, "")}},
      {"split pair, right part", {6000, 3000, 3000}, {"摘要", "金额", "金额"}, 1, {cell(0, 3000, "金额")}},
      {"split pair, right part, next row block",
       {6000, 3000, 3000},
       {"摘要", "金额", "金额"},
       3,
       {cell(0, 3000, "金额")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PreviewEngine engine;
    // Sixty rows are more than one page holds, which is what gives the last case its page 3.
    fillReport(engine, c.widths, 60, 300, c.headers);
    layOut(engine);
    engine.PageNO = c.page;
    EXPECT_EQ(ReportPageRenderer::headerCells(engine), c.cells);
  }
}

TEST(ReportPage, CellTextBreaksAtAnyCharacterAndShrinksInQuarterPointsUntilItsLinesFitTheRow) {
  MeasuringSurface surface;
  // Short text: one line at 9 pt.
  ReportCellLines lines = ReportPageRenderer::cellLines(QStringLiteral("现金"), 1500, 300, 1, surface);
  EXPECT_EQ(lines.lines, QStringList{QStringLiteral("现金")});
  EXPECT_EQ(lines.fontSize, 9);
  // A CR LF pair ends a line and is not shown; two 9-pt lines do not fit 300 twips, so it shrinks.
  lines = ReportPageRenderer::cellLines(QStringLiteral("一二\r\n三四"), 1500, 300, 1, surface);
  EXPECT_EQ(lines.lines, (QStringList{QStringLiteral("一二"), QStringLiteral("三四")}));
  EXPECT_LT(lines.fontSize, 9);
  // The height is measured at the size the cellLines call left on the surface, as nothing sets it
  // in between. 300 twips are 15 pt, so each of the two lines may be at most 7.5 pt high.
  EXPECT_LE(2 * surface.textHeight(QStringLiteral("H")), 300);
  // One quarter-point step larger must already be too tall; otherwise the search shrank further
  // than it needed to.
  surface.setFontSize(lines.fontSize + 0.25);
  EXPECT_GT(2 * surface.textHeight(QStringLiteral("H")), 300); // the first size that fits
  // In a tall row the same text keeps 9 pt.
  EXPECT_EQ(ReportPageRenderer::cellLines(QStringLiteral("一二\r\n三四"), 1500, 600, 1, surface).fontSize, 9);
  // A long text breaks within the column's width less 60 twips; words are not kept together.
  const QString longText = QStringLiteral("Cheque payment for office supplies and rent");
  lines = ReportPageRenderer::cellLines(longText, 1200, 900, 1, surface);
  EXPECT_GT(lines.lines.size(), 1);
  // Joining without a separator must give back the original, so no character, not even a space at
  // a break, may be dropped or added.
  EXPECT_EQ(lines.lines.join(QString()), longText);
  // Widths depend on the font size, so the surface is set to the size the lines were broken at.
  // The limit is 1200 - 60 = 1140 twips.
  surface.setFontSize(lines.fontSize);
  for (const QString &line : lines.lines)
    EXPECT_LE(surface.textWidth(line), 1140) << line.toStdString();
  // A column of 60 twips or less shows nothing.
  EXPECT_TRUE(ReportPageRenderer::cellLines(QStringLiteral("x"), 60, 300, 1, surface).lines.isEmpty());
  // Zoom scales the width, the row and the size alike.
  lines = ReportPageRenderer::cellLines(QStringLiteral("现金"), 1500, 300, 0.5, surface);
  EXPECT_EQ(lines.fontSize, 4.5);
}

// Pages count from 1 here but from 0 in PageNO, so page 3 is PageNO 2. An empty PdfWord has page
// 0, which matches no real page.
struct PdfWord {
  int page; // from 1
  QString text;
  double left, top, right; // mm
};

// Runs pdftotext, which writes the words with their boxes to standard output, and turns points
// into millimetres: 72 points become 25.4 mm. Words are split at spaces, so a printed text with a
// space in it comes back as separate entries. If the tool cannot be started the list is empty, and
// the callers' searches then fail.
QList<PdfWord> pdfWords(const QString &pdf) {
  QProcess run;
  run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  run.waitForFinished(30000);
  const QString html = QString::fromUtf8(run.readAllStandardOutput());
  // The pattern matches either the start of a page or a whole word, in document order, so counting
  // page tags gives the page of each word that follows.
  static const QRegularExpression word(QString::fromLatin1(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
  QList<PdfWord> out;
  int page = 0;
  const double mmPerPoint = 25.4 / 72;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QLatin1String("<page"))) {
      ++page;
      continue;
    }
    out.append({page, m.captured(4), m.captured(1).toDouble() * mmPerPoint,
                m.captured(2).toDouble() * mmPerPoint, m.captured(3).toDouble() * mmPerPoint});
  }
  return out;
}

// The session is shared by the whole process, so its company and user are saved in members, which
// are initialized before the constructor body overwrites them, and put back by the destructor. The
// clock is fixed to make the printed date and time predictable.
class ReportOnPaper : public ::testing::Test {
protected:
  ReportOnPaper() {
    session.setCompany(QStringLiteral("华东贸易公司"));
    session.setUser(7, QStringLiteral("张三"));
    ui.setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    ui.addPdfPrinter(QStringLiteral("PDF"), folder.file(QStringLiteral("report.pdf")));
    // 日期, 摘要 and the two 金额 columns share the first page across; 备注 takes the second.
    fillReport(engine, {1800, 3000, 2000, 2000, 5000}, 100, 300,
               {QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("金额"),
                QStringLiteral("金额"), QStringLiteral("备注")});
  }
  ~ReportOnPaper() override {
    session.setCompany(company);
    session.setUser(userId, userName);
  }

  data::Session &session = data::Session::current();
  const QString company = session.company();
  const QString userName = session.userName();
  const qint64 userId = session.userId();
  test::ScriptedUi ui;
  test::TempFolder folder;
  test::AccountSetFixture set;
  PreviewEngine engine;
};

TEST_F(ReportOnPaper, EveryPageRepeatsTitleCompanyLineAndItsHeadersWithItsRowsFrameAndFooter) {
  CurrentPrinter printer;
  ReportPageSetup::PrintSet(engine, printer, set.db());
  // Four columns take 8800 twips; the fifth would bring them to 13800, about 243 mm, so there are
  // two pages across. At 43 rows a page, 100 rows need three blocks of 43, 43 and 14, and 3 * 2 =
  // 6.
  ASSERT_EQ(engine.PageCount, 6);
  {
    printing::PrintSetup job = printer.setup();
    job.fullPage = true; // measured from the paper's corner
    std::unique_ptr<QPrinter> paper = ui.startPrintJob(job, QStringLiteral("报表"));
    ASSERT_TRUE(paper);
    // The painter is declared after the printer, so it is destroyed, and thereby ended, first.
    // Both are gone at the closing brace, which completes the PDF before it is read below.
    QPainter painter(paper.get());
    BillPageRenderer::useLogicalUnits(painter);
    MeasuringSurface surface(paper.get());
    // PageNO itself is the loop variable because the renderer takes the page to draw from the
    // engine. A print job starts on its first page, so newPage is needed from the second one on.
    for (engine.PageNO = 0; engine.PageNO < engine.PageCount; ++engine.PageNO) {
      if (engine.PageNO > 0)
        paper->newPage();
      ReportPageRenderer::RenderReportPage(engine, painter, surface);
    }
  }
  const QString pdf = ui.printJobs().front().outputPath;
  if (const QString dir = qEnvironmentVariable("TQ_GRAB_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
    QFile::copy(pdf, QDir(dir).filePath(QStringLiteral("report_100_rows.pdf")));
  const QList<PdfWord> words = pdfWords(pdf);
  const auto on = [&](int page, const QString &text) {
    QList<PdfWord> out;
    for (const PdfWord &w : words)
      if (w.page == page && w.text == text)
        out << w;
    return out;
  };
  // Returns an empty word after a failure, so the remaining checks still run. ASSERT macros cannot
  // be used here, as they return without a value.
  const auto one = [&](int page, const QString &text) {
    const QList<PdfWord> found = on(page, text);
    if (found.size() != 1) {
      ADD_FAILURE() << "page " << page << ": " << found.size() << " times " << text.toStdString();
      return PdfWord{};
    }
    return found.front();
  };
  constexpr double kTolerance = 0.3;
  // 300 twips are about 5.29 mm, the height of the header band and of each row.
  const double rowMm = twipsToMm(300);

  for (int page = 1; page <= 6; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(one(page, QStringLiteral("发票查询")).page, page);
    EXPECT_NEAR(one(page, QStringLiteral("单位名称：华东贸易公司")).left, 10, kTolerance);
    EXPECT_EQ(on(page, QStringLiteral("账户：基本户")).size(), 1);
    EXPECT_NEAR(one(page, QStringLiteral("第%1页").arg(page)).right, 200, kTolerance);
    EXPECT_NEAR(one(page, ReportPageRenderer::kBrand).right, 200, kTolerance);
    EXPECT_EQ(on(page, QStringLiteral("操作员：张三")).size(), 1);
    EXPECT_EQ(on(page, QStringLiteral("打印时间：2026-03-05")).size(), 1);
    EXPECT_EQ(on(page, QStringLiteral("14:07:09")).size(), 1);
  }
  // The first page across: three header cells, 金额 once, centred over both of its columns.
  const PdfWord amount = one(1, QStringLiteral("金额"));
  // The two columns span 4800 to 8800 twips, so their centre is at 6800 twips, about 119.9 mm from
  // the grid's edge and 130.9 mm from the paper's.
  const double amountCentre = 11 + twipsToMm(1800 + 3000 + 2000);
  EXPECT_NEAR((amount.left + amount.right) / 2, amountCentre, kTolerance);
  EXPECT_EQ(on(1, QStringLiteral("备注")).size(), 0);
  EXPECT_EQ(on(2, QStringLiteral("备注")).size(), 1);
  EXPECT_EQ(on(2, QStringLiteral("金额")).size(), 0);
  // Rows: 0-42 on pages 1 and 2, 43-85 on 3 and 4, 86-99 on 5 and 6, each page its own columns.
  EXPECT_EQ(on(1, QStringLiteral("r0c3")).size(), 1);
  EXPECT_EQ(on(1, QStringLiteral("r42c0")).size(), 1);
  EXPECT_EQ(on(2, QStringLiteral("r42c4")).size(), 1);
  EXPECT_EQ(on(2, QStringLiteral("r42c0")).size(), 0);
  EXPECT_EQ(on(3, QStringLiteral("r43c2")).size(), 1);
  EXPECT_EQ(on(4, QStringLiteral("r85c4")).size(), 1);
  EXPECT_EQ(on(6, QStringLiteral("r99c4")).size(), 1);
  // Row 0 lies in the row below the header band, left-aligned 30 twips inside its cell.
  const PdfWord first = one(1, QStringLiteral("r0c0"));
  EXPECT_NEAR(first.left, 11 + twipsToMm(30), kTolerance);
  EXPECT_GT(first.top, 30 + rowMm);
  EXPECT_LT(first.top, 30 + 2 * rowMm);
  // The footer lies 2 mm below the page's last row: 43 rows on a full page, 14 on the last.
  EXPECT_NEAR(one(1, ReportPageRenderer::kBrand).top, 32 + 44 * rowMm, kTolerance);
  EXPECT_NEAR(one(6, ReportPageRenderer::kBrand).top, 32 + 15 * rowMm, kTolerance);
}

TEST(ReportPage, TheOperatorKeepsClearOfTheTimeAndTheBrand) {
  struct Case {
    const char *what;
    double timeRight, centredLeft, width, brandLeft;
    QPointF at;
  } cases[] = {
      {"room enough: centred", 100, 200, 50, 400, {200, 1000}},
      {"the time reaches the centre: after the time", 195, 150, 50, 400, {205, 1000}},
      {"the brand reaches the centre: before the brand", 100, 300, 50, 320, {260, 1000}},
      {"no room between: centred below", 200, 150, 100, 280, {150, 1200}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(
        ReportPageRenderer::operatorPlace(c.timeRight, c.centredLeft, c.width, c.brandLeft, 1000, 10, 200),
        c.at)
        << c.what;
}

// The footer's three texts stay apart on narrow paper; where they fit, the
// operator is centred over the usable width.
TEST_F(ReportOnPaper, TheFootersTextsKeepApartOnNarrowPaper) {
  struct Paper {
    QPageSize::PageSizeId id;
    float width, height, margin;
    bool centred;
  };
  // The scripted interface keeps its jobs in a list, so the second paper's output is at index 1,
  // not at the front.
  int job = 0;
  for (const Paper &paper :
       {Paper{QPageSize::A5, 148, 210, 25, false}, Paper{QPageSize::A4, 210, 297, 10, true}}) {
    SCOPED_TRACE(paper.width);
    engine.PageWidth = paper.width;
    engine.PageHeight = paper.height;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.BottomMargin = paper.margin;
    // The fixture's report is laid out afresh for each paper; one page is drawn, because the
    // footer is what matters here.
    ReportPageSetup::paginate(engine);
    engine.PageNO = 0;
    printing::PrintSetup setup;
    setup.printer = QStringLiteral("PDF");
    setup.paper = QPageSize(paper.id);
    setup.fullPage = true;
    {
      std::unique_ptr<QPrinter> sheet = ui.startPrintJob(setup, QStringLiteral("报表"));
      ASSERT_TRUE(sheet);
      QPainter painter(sheet.get());
      BillPageRenderer::useLogicalUnits(painter);
      MeasuringSurface surface(sheet.get());
      ReportPageRenderer::RenderReportPage(engine, painter, surface);
    }
    const QList<PdfWord> words = pdfWords(ui.printJobs().at(std::size_t(job++)).outputPath);
    const auto word = [&](const QString &text) {
      for (const PdfWord &w : words)
        if (w.text == text)
          return w;
      ADD_FAILURE() << "no " << text.toStdString();
      return PdfWord{};
    };
    const PdfWord time = word(QStringLiteral("14:07:09"));
    const PdfWord op = word(QStringLiteral("操作员：张三"));
    const PdfWord brand = word(ReportPageRenderer::kBrand);
    // Beside the time and the brand, or on a line of its own below them.
    if (std::abs(op.top - time.top) < 0.5) {
      EXPECT_GT(op.left, time.right + 1);
      EXPECT_LT(op.right, brand.left - 1);
    } else {
      EXPECT_GT(op.top, time.top + 2.5);
    }
    if (paper.centred) {
      // Both side margins are equal, so the centre of the usable width is also that of the paper,
      // 105 mm on A4.
      EXPECT_NEAR((op.left + op.right) / 2, paper.width / 2, 0.3);
      EXPECT_NEAR(op.top, brand.top, 0.1);
    }
  }
}

TEST_F(ReportOnPaper, APageAsThePreviewShowsIt) {
  CurrentPrinter printer;
  ReportPageSetup::PrintSet(engine, printer, set.db());
  for (const double zoom : {1.0, 0.5}) {
    SCOPED_TRACE(zoom);
    engine.ZoomScale = float(zoom);
    engine.PageNO = 0;
    QImage picture = BillPageRenderer::newPreviewPicture(engine.PageWidth, engine.PageHeight, zoom);
    {
      QPainter painter(&picture);
      BillPageRenderer::useLogicalUnits(painter);
      MeasuringSurface surface(&picture);
      ReportPageRenderer::RenderReportPage(engine, painter, surface);
    }
    // The frame runs 0.5 mm outside the grid: from 10.5 mm at the left, 0.5 mm above the header band.
    QRect ink;
    // Collects the bounding box of the dark pixels. Those above 28 mm are skipped to keep the
    // title and company line out, which leaves the frame as the topmost and leftmost ink.
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qGray(picture.pixel(x, y)) < 128 && y > mmToLogical(28) * zoom)
          ink |= QRect(x, y, 1, 1);
    EXPECT_NEAR(ink.left(), mmToLogical(10.5) * zoom, 1.5);
    EXPECT_NEAR(ink.top(), mmToLogical(29.5) * zoom, 1.5);
    if (const QString dir = qEnvironmentVariable("TQ_GRAB_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
      picture.save(QDir(dir).filePath(QStringLiteral("report_page_%1.png").arg(int(zoom * 100))));
  }
}

TEST_F(ReportOnPaper, CellsAlignBreakAndShrinkWithinTheirRows) {
  PreviewEngine small;
  small.Caption = test::kReportCaption;
  small.BeginReport(QStringLiteral("现金日记账"), 3, 300, QString());
  for (const char *h : {"摘要", "金额", "金额", "金额", "方向"})
    small.DrawColHeader(QString::fromUtf8(h), 1600, 0);
  const QStringList texts = {QStringLiteral("支付办公用品及房租水电费"), QStringLiteral("上月\r\n结转"),
                             QStringLiteral("1,250.00"), QStringLiteral("借"), QString()};
  // Row 0 holds the texts under test and the others plain digits. The fourth argument sets the
  // alignment: 0 is left, 1 right for column 2, and 2 centred for column 3.
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 3; ++r)
      small.DrawCell(r == 0 ? texts[c] : QStringLiteral("%1").arg(r), r, c, c == 2 ? 1 : c == 3 ? 2 : 0, 0);
  layOut(small);
  const double z = 2;
  small.ZoomScale = float(z);
  // A height of 60 mm is enough: the header and three rows end at about 30 + 4 * 5.29 = 51.2 mm.
  QImage picture = BillPageRenderer::newPreviewPicture(small.PageWidth, 60, z);
  {
    QPainter painter(&picture);
    BillPageRenderer::useLogicalUnits(painter);
    MeasuringSurface surface(&picture);
    ReportPageRenderer::RenderReportPage(small, painter, surface);
  }
  // Ink of the first data row inside a column, away from its rectangle.
  const double rowTop = (tw(30) + 300) * z / 15;
  // The scan stays a pixel or two inside the cell so that its border is not taken for text. A cell
  // without text gives a null rectangle.
  const auto inkIn = [&](int col) {
    const double left = (tw(11) + 1600 * col) * z / 15;
    QRect ink;
    for (int y = int(rowTop) + 2; y < int(rowTop + 300 * z / 15) - 1; ++y)
      for (int x = int(left) + 2; x < int(left + 1600 * z / 15) - 1; ++x)
        if (qGray(picture.pixel(x, y)) < 160)
          ink |= QRect(x, y, 1, 1);
    return ink;
  };
  const double cellLeft2 = (tw(11) + 3200) * z / 15;
  // QRect::right() is the index of the last pixel, so 1 is added to get the edge. The 30-twip
  // inset is 4 pixels at this zoom.
  EXPECT_NEAR(inkIn(2).right() + 1, cellLeft2 + (1600 - 30) * z / 15, 2); // right-aligned
  const double centre3 = (tw(11) + 4800 + 800) * z / 15;
  EXPECT_NEAR((inkIn(3).left() + inkIn(3).right() + 1) / 2.0, centre3, 2); // centred
  EXPECT_NEAR(inkIn(0).left(), (tw(11) + 30) * z / 15, 2);                 // left-aligned
  EXPECT_TRUE(inkIn(4).isNull());                        // an empty cell: its rectangle alone
  EXPECT_GT(inkIn(1).height(), inkIn(3).height() * 1.5); // two lines
  if (const QString dir = qEnvironmentVariable("TQ_GRAB_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
    picture.save(QDir(dir).filePath(QStringLiteral("report_cells_200.png")));
}

} // namespace
} // namespace tq
