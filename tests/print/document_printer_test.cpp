#include "bill_page_fixture.h"
#include "pdf_words.h"
#include "report_fixture.h"

#include "platform/printing/paper_numbers.h"
#include "platform/printing/printers.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/report_page_setup.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::PdfWord;

TEST(DocumentPrinter, BillIsPlacedByCalibrationInStraightFeedAndByFeedPositionInSideFeed) {
  struct Case {
    int orientation;
    QString position;
    float pageHeight, moveDown, moveRight;
    double printerHeight;
    float top, left;
  };
  const Case cases[] = {
      {1, QString(), 101.6f, 0, 0, 297, -4, -19},
      {1, QString(), 101.6f, 2, 3, 297, -2, -16}, // the template's offsets add
      {2, QStringLiteral("靠左"), 101.6f, 2, 3, 297, 197.4f, 3},
      {2, QStringLiteral("居中"), 101.6f, 2, 3, 297, 99, 3}, // 195.4 -> 195, halved 97
      {2, QStringLiteral("靠右"), 101.6f, 2, 3, 297, 2, 3},
      {2, QStringLiteral("正向"), 101.6f, 2, 3, 297, 2, 3},
      {2, QStringLiteral("居中"), 300.4f, 0, 0, 297, -1, 0}, // -3.4 -> -3, halved toward zero
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.position.toStdString() + " " + std::to_string(c.orientation));
    PreviewEngine engine;
    engine.Orientation = c.orientation;
    engine.PaperPosition = c.position;
    engine.PageHeight = c.pageHeight;
    engine.MoveDown = c.moveDown;
    engine.MoveRight = c.moveRight;
    engine.PrintTop = 14;
    engine.PrintLeft = 29;
    DocumentPrinter::placeBill(engine, c.printerHeight);
    EXPECT_NEAR(engine.TopMargin, c.top, 1e-4);
    EXPECT_NEAR(engine.LeftMargin, c.left, 1e-4);
  }
}

class BillPrinting : public ::testing::Test {
protected:
  BillPrinting() {
    engine.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("支票");
    engine.PageCount = 1;
    engine.PageWidth = 210;
    engine.PageHeight = 101.6f;
    engine.DeviceName = QStringLiteral("Bills");
    engine.PaperSize = printing::kPaperA4;
    engine.Orientation = 1;
    engine.PaperPosition = QStringLiteral("靠左");
    engine.Copies = 1;
    engine.PrintTop = 14;
    engine.PrintLeft = 29;
    engine.DrawText(test::textRecord(QStringLiteral("Payee"), 50, 30, 80, 10));
  }

  // Where the printable area of a job's paper starts, mm from the corner.
  static QPointF printableOrigin(const printing::PrintSetup &setup) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printing::applySetup(printer, setup);
    return printer.pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
  }

  bool install() {
    ui.addPdfPrinter(QStringLiteral("Office"), folder.file(QStringLiteral("office.pdf")));
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")), false);
    return true;
  }

  test::ScriptedUi ui;
  test::TempFolder folder;
  bool installed = install();
  CurrentPrinter printer; // made after the printers are installed
  PreviewEngine engine;
};

TEST_F(BillPrinting, TextLandsWhereTheCalibrationPutsItFromThePrintableOrigin) {
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 1u);
  const auto &job = ui.printJobs().front();
  EXPECT_EQ(job.setup.printer, QStringLiteral("Bills"));
  EXPECT_FALSE(job.setup.fullPage);
  const QPointF origin = printableOrigin(job.setup);
  const QList<PdfWord> words = test::pdfWords(job.outputPath);
  ASSERT_EQ(words.size(), 1);
  // 50 - 19 = 31 mm and 30 - 4 = 26 mm through the text layout's 56.7
  // twips per millimetre and whole 1/96-inch units: 117 and 98 units.
  EXPECT_NEAR(words[0].left - origin.x(), 30.96, 0.05);
  EXPECT_NEAR(words[0].top - origin.y(), 25.93, 0.05);
  EXPECT_FLOAT_EQ(engine.TopMargin, -4);
  EXPECT_FLOAT_EQ(engine.LeftMargin, -19);
}

TEST_F(BillPrinting, OrientationAndPaperHoldForThisJobOnlyAndNeverChangeThePrinter) {
  engine.Orientation = 2;
  engine.PaperSize = 8; // A3
  engine.DeviceName = QStringLiteral("Office");
  ASSERT_TRUE(printer.setPaperSize(printing::kPaperA4));
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 1u);
  const printing::PrintSetup &job = ui.printJobs().front().setup;
  EXPECT_EQ(job.orientation, QPageLayout::Landscape);
  EXPECT_TRUE(job.paper.isEquivalentTo(QPageSize(QPageSize::A3)));
  EXPECT_EQ(printer.Orientation(), 1);
  EXPECT_EQ(printer.PaperSize(), printing::kPaperA4);
  // Side feed on A3 from the left: 420 - 101.6.
  EXPECT_NEAR(engine.TopMargin, 420 - 101.6, 1e-3);

  // A paper the printer does not offer prints on its default paper.
  engine.PaperSize = 70; // A6
  ui.clearRecords();
  ASSERT_TRUE(out.PrintDoc());
  EXPECT_TRUE(ui.printJobs().back().setup.paper.isEquivalentTo(QPageSize(QPageSize::A4)));
}

TEST_F(BillPrinting, CopiesAreSeparateJobsAndContinuousModePrintsEveryPageInOneJob) {
  engine.Copies = 3;
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 3u);
  for (const auto &job : ui.printJobs())
    EXPECT_EQ(test::pdfPageCount(job.outputPath), 1) << job.outputPath.toStdString();

  PreviewEngine doc;
  doc.Caption = PreviewEngine::kContinuousPrefix + QStringLiteral("支票");
  doc.DeviceName = QStringLiteral("Office");
  doc.PaperSize = printing::kPaperA4;
  doc.Orientation = 1;
  doc.Copies = 1;
  doc.PageCount = 5;
  for (int p = 0; p < 5; ++p) {
    TextRecord r = test::textRecord(QStringLiteral("Page%1").arg(p), 50, 30, 80, 10);
    r.PageNum = p;
    doc.DrawText(r);
  }
  DocumentPrinter continuous(doc, printer);
  ASSERT_TRUE(continuous.PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 4u);
  const QList<PdfWord> words = test::pdfWords(ui.printJobs().back().outputPath);
  ASSERT_EQ(words.size(), 5);
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(words[p].page, p + 1);
    EXPECT_EQ(words[p].text, QStringLiteral("Page%1").arg(p));
  }
  EXPECT_EQ(doc.PageNO, 4);

  doc.Copies = 0;
  EXPECT_TRUE(continuous.PrintDoc());
  EXPECT_EQ(ui.printJobs().size(), 4u);
}

TEST_F(BillPrinting, UnknownPrinterNoPrinterAndFailedJobAreToldAndCountAsNotPrinted) {
  DocumentPrinter out(engine, printer);
  engine.DeviceName = QStringLiteral("Gone");
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("Gone")));
  EXPECT_TRUE(ui.printJobs().empty());

  // A printer whose output cannot be written: the painter never starts.
  ui.addPdfPrinter(QStringLiteral("Broken"), folder.file(QStringLiteral("no/such/folder/x.pdf")), false);
  engine.DeviceName = QStringLiteral("Broken");
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("打印失败")));
}

TEST(DocumentPrinterWithoutPrinters, BillPrintingSaysNoPrinterIsInstalled) {
  test::ScriptedUi ui;
  CurrentPrinter printer;
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("支票");
  engine.Copies = 1;
  DocumentPrinter out(engine, printer);
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("没有安装打印机")));
}

TEST_F(BillPrinting, ReportPrintsOnTheCurrentPrinterWithTheDialogsCopiesAndPagesNotTheBillSettings) {
  test::AccountSetFixture set;
  PreviewEngine report;
  test::fillReport(report, {1800, 3000}, 120, 300);
  ReportPageSetup::PrintSet(report, printer, set.db());
  ASSERT_GE(report.PageCount, 3);
  // Left over from a bill prepared earlier in the same window.
  report.DeviceName = QStringLiteral("Bills");
  report.Orientation = 2;
  report.PaperSize = 8;
  report.Copies = 3;
  DocumentPrinter out(report, printer);
  ui.confirmPrint([](printing::PrintSetup &s) {
    s.copies = 2;
    s.fromPage = 2;
    s.toPage = 3;
  });
  ASSERT_TRUE(out.PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 2u);
  for (const auto &job : ui.printJobs()) {
    EXPECT_EQ(job.setup.printer, QStringLiteral("Office"));
    EXPECT_EQ(job.setup.orientation, QPageLayout::Portrait);
    EXPECT_TRUE(job.setup.paper.isEquivalentTo(QPageSize(QPageSize::A4)));
    EXPECT_EQ(test::pdfPageCount(job.outputPath), 2);
  }
  EXPECT_EQ(report.PageNO, 2);
  EXPECT_EQ(ui.shown().front().setup.maxPage, report.PageCount);

  // Cancelled: nothing prints, nothing is said.
  ui.answerPrint(std::nullopt);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_EQ(ui.printJobs().size(), 2u);
  EXPECT_TRUE(ui.messages().empty());
}

TEST(DocumentPreview, ShowsThePageAtItsZoomWithTheTemplatesOffsetsOnly) {
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("支票");
  engine.PageWidth = 210;
  engine.PageHeight = 297;
  engine.ZoomScale = 0.5;
  engine.PrintTop = 14;
  engine.PrintLeft = 29;
  engine.MoveDown = 2;
  engine.MoveRight = 3;
  engine.DrawText(test::textRecord(QStringLiteral("Payee"), 50, 30, 80, 10));
  DocumentPrinter out(engine);
  const QImage page = out.DrawPreview();
  // 210 x 297 mm at half size: about 5953 x 8419 twips.
  EXPECT_NEAR(page.width() * 15.0, 5953, 15);
  EXPECT_NEAR(page.height() * 15.0, 8419, 15);
  EXPECT_FLOAT_EQ(engine.TopMargin, 2);
  EXPECT_FLOAT_EQ(engine.LeftMargin, 3);
  EXPECT_EQ(out.zoomText(), QStringLiteral("显示比例:50%"));
  EXPECT_EQ(DocumentPrinter::zoomText(1), QStringLiteral("显示比例:100%"));
}

} // namespace
} // namespace tq
