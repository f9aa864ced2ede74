/*
 * Drives bills, continuous runs and reports from a filled PreviewEngine through DocumentPrinter,
 * then reads the resulting PDF files back to check where the ink landed. A test sets the engine's
 * fields and draw records, queues the clerk's answers in ScriptedUi, calls PrintDoc, and inspects
 * the recorded jobs and messages. PrintDoc works on the caller's engine and leaves the margins and
 * the page number in it, so expectations look at the engine as well as the output. Printers have
 * to be added before CurrentPrinter is made, and answers queued before the call that uses them up.
 * Static helpers for placing a bill and testing its fit are also checked without a job.
 */
#include "bill_page_fixture.h"
#include "pdf_words.h"
#include "report_fixture.h"

#include "platform/printing/paper_forms.h"
#include "platform/printing/paper_numbers.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "platform/ui/units.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/report_page_setup.h"
#include "print/settings/calibration_sheet.h"
#include "print/settings/printer_schemes.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QPrinter>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::PdfWord;

// Upright feed takes its margins from the printer's calibration, side feed from the named position
// and the sheet height. The calibration values 14 and 29 are set in each case, yet leave no trace
// in the side feed results.
TEST(DocumentPrinter, BillIsPlacedByCalibrationInStraightFeedAndByFeedPositionInSideFeed) {
  struct Case {
    int orientation;
    QString position;
    float pageHeight, moveDown, moveRight;
    double printerHeight;
    float top, left;
  };
  // Upright, the margin is 10 less the calibration: 10 - 14 = -4 and 10 - 29 = -19, and moves of 2
  // and 3 give -2 and -16. In side feed the free height is 297 - 101.6 = 195.4: 靠左 takes all of
  // it, 195.4 + 2 = 197.4, 居中 takes the truncated half, 97 + 2 = 99, and 靠右 and 正向 take none,
  // leaving just the move of 2.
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
    // The height passed is that of the sheet as it is fed, and the results come back in the
    // engine's TopMargin and LeftMargin.
    DocumentPrinter::placeBill(engine, c.printerHeight);
    EXPECT_NEAR(engine.TopMargin, c.top, 1e-4);
    EXPECT_NEAR(engine.LeftMargin, c.left, 1e-4);
  }
}

// Two printers and an upright 210 x 101.6 mm bill with one text, which each test then alters. The
// bill names "Bills" while the current printer is "Office", so a job that went to the wrong one of
// them shows up in its setup.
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
    // The text box starts 50 mm from the left and 30 mm from the top; the position checks below
    // derive their expected numbers from these two.
    engine.DrawText(test::textRecord(QStringLiteral("Payee"), 50, 30, 80, 10));
  }

  // Where the printable area of a job's paper starts, mm from the corner.
  static QPointF printableOrigin(const printing::PrintSetup &setup) {
    // Builds a printer from the same setup as the job and asks Qt for its paint rectangle, so the
    // expected origin follows the page layout instead of being a constant here.
    return printing::pdfDialogPrinter(setup)->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
  }

  // Returns a value merely so that it can serve as a member initialiser, which lets it run between
  // the construction of two members.
  bool install() {
    ui.addPdfPrinter(QStringLiteral("Office"), folder.file(QStringLiteral("office.pdf")));
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")), false);
    return true;
  }

  test::ScriptedUi ui;
  test::TempFolder folder;
  // Members are initialised in the order they are declared: ui and folder must stand above this
  // line because install() uses them, and printer below it, or CurrentPrinter would be constructed
  // before a printer had been added.
  bool installed = install();
  CurrentPrinter printer; // made after the printers are installed
  PreviewEngine engine;
};

// An upright job is drawn from the corner of the printable area, not of the sheet, so that origin
// is subtracted before comparing with the calibrated position.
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
  // 50 - 19 = 31 mm and 30 - 4 = 26 mm, exactly.
  EXPECT_NEAR(words[0].left - origin.x(), 31, 0.05);
  // The 0.05 mm allowance covers rounding in the PDF and in reading it back; a shift by a whole
  // pixel of 15 twips, about 0.26 mm, would still fail.
  EXPECT_NEAR(words[0].top - origin.y(), 26, 0.05);
  // PrintDoc placed the bill itself: nothing in the test called placeBill, yet the margins are in
  // the caller's engine.
  EXPECT_FLOAT_EQ(engine.TopMargin, -4);
  EXPECT_FLOAT_EQ(engine.LeftMargin, -19);
}

// The bill's own printer, paper and orientation go into the job's setup, while the CurrentPrinter
// that other printing shares must read the same afterwards as before.
TEST_F(BillPrinting, OrientationAndPaperHoldForThisJobOnlyAndNeverChangeThePrinter) {
  engine.Orientation = 2;
  engine.PaperSize = 8; // A3
  engine.DeviceName = QStringLiteral("Office");
  // Fixes the starting paper at A4, so that the later check can tell an unchanged printer from one
  // left on the job's A3.
  ASSERT_TRUE(printer.setPaperSize(printing::kPaperA4));
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 1u);
  const printing::PrintSetup &job = ui.printJobs().front().setup;
  EXPECT_EQ(job.orientation, QPageLayout::Landscape);
  EXPECT_TRUE(job.paper.isEquivalentTo(QPageSize(QPageSize::A3)));
  EXPECT_EQ(printer.Orientation(), 1);
  EXPECT_EQ(printer.PaperSize(), printing::kPaperA4);
  // Side feed on A3 from the left: the landscape sheet is 297 high.
  EXPECT_NEAR(engine.TopMargin, 297 - 101.6, 1e-3);

  // A paper the printer does not offer prints on its default paper.
  engine.PaperSize = 70; // A6
  // Clears what the first job recorded; the same DocumentPrinter then prints again and picks up
  // the new PaperSize, because it refers to the engine and holds no snapshot of it.
  ui.clearRecords();
  ASSERT_TRUE(out.PrintDoc());
  EXPECT_TRUE(ui.printJobs().back().setup.paper.isEquivalentTo(QPageSize(QPageSize::A4)));
}

// For a single bill, Copies sets the number of jobs, each a one-page file. A continuous run
// instead puts its pages into one job, so five pages with one copy add one file and not five.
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
    // Record pages count from 0 while the PDF reader counts from 1, hence the p + 1 below.
    r.PageNum = p;
    doc.DrawText(r);
  }
  DocumentPrinter continuous(doc, printer);
  ASSERT_TRUE(continuous.PrintDoc());
  // Three jobs from the copies above plus one for the whole run.
  ASSERT_EQ(ui.printJobs().size(), 4u);
  const QList<PdfWord> words = test::pdfWords(ui.printJobs().back().outputPath);
  ASSERT_EQ(words.size(), 5);
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(words[p].page, p + 1);
    EXPECT_EQ(words[p].text, QStringLiteral("Page%1").arg(p));
  }
  // PageNO is left on the last page printed, counted from 0: 4 after five pages.
  EXPECT_EQ(doc.PageNO, 4);

  // Zero copies is a success with nothing to do: PrintDoc returns true and the job count stays at
  // 4.
  doc.Copies = 0;
  EXPECT_TRUE(continuous.PrintDoc());
  EXPECT_EQ(ui.printJobs().size(), 4u);
}

// Callers go by the return value to decide whether a bill counts as printed, so each failure must
// both return false and tell the clerk why.
TEST_F(BillPrinting, UnknownPrinterNoPrinterAndFailedJobAreToldAndCountAsNotPrinted) {
  DocumentPrinter out(engine, printer);
  engine.DeviceName = QStringLiteral("Gone");
  // The message box is answered from a queue, so its answer has to be there before PrintDoc opens
  // it.
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("Gone")));
  EXPECT_TRUE(ui.printJobs().empty());

  // A printer whose output cannot be written: the painter never starts.
  ui.addPdfPrinter(QStringLiteral("Broken"), folder.file(QStringLiteral("no/such/folder/x.pdf")), false);
  // This printer is known by name, so the lookup that stopped "Gone" passes and the failure comes
  // later, when painting is to begin on a path whose folders do not exist.
  engine.DeviceName = QStringLiteral("Broken");
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("打印失败")));
}

// Side feed leaves the calibration out: the text keeps its 50 mm from the left, and its top is 210
// - 101.6 + 30 = 138.4 mm. Both are measured from the corner of the sheet, so no printable origin
// is subtracted here.
TEST_F(BillPrinting, SideFeedFromTheLeftPutsTheBillOnTheLandscapeSheet) {
  engine.Orientation = 2;
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 1u);
  EXPECT_EQ(ui.printJobs().front().setup.orientation, QPageLayout::Landscape);
  // A4 lying on its side is 210 mm high: the bill's foot is at the sheet's.
  EXPECT_NEAR(engine.TopMargin, 210 - 101.6, 1e-3);
  const QList<PdfWord> words = test::pdfWords(ui.printJobs().front().outputPath);
  ASSERT_EQ(words.size(), 1);
  EXPECT_NEAR(words[0].top, 210 - 101.6 + 30, 0.05);
  EXPECT_NEAR(words[0].left, 50, 0.05);
}

// The check comes before any job is made: No ends the call with false and no output, and Yes
// prints the same bill unchanged.
TEST_F(BillPrinting, ABillReachingBeyondTheSheetPrintsOnlyWhenTheClerkSaysSo) {
  // A 230 mm cheque's last amount digit on A4 portrait, 210 mm wide.
  engine.PageWidth = 230;
  // The digit's box starts at 222 mm, already past the 210 mm sheet. The calibration shift of -19
  // would seem to bring it back to 203 mm, but that shift does not count in the check.
  engine.DrawText(test::textRecord(QStringLiteral("9"), 222, 30, 5, 10));
  DocumentPrinter out(engine, printer);
  ui.answer(MsgAnswer::No);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.printJobs().empty());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("票据超出纸张范围，超出部分将无法打印，是否继续？"));
  EXPECT_EQ(ui.lastMessage().buttons, MsgButtons::YesNo);
  // The same bill is asked about again, because a refusal or a consent is not remembered between
  // calls.
  ui.answer(MsgAnswer::Yes);
  EXPECT_TRUE(out.PrintDoc());
  EXPECT_EQ(ui.printJobs().size(), 1u);
}

// fitsSheet judges where ink falls on a 210 x 297 mm sheet, not where boxes end. A short text in a
// box reaching 230 mm fits, and a blank text fits anywhere, while a wrapped text whose box is on
// the sheet may not.
TEST(DocumentPrinterSheet, WhatReachesBeyondTheSheet) {
  struct Case {
    const char *what;
    // Each case draws a different kind of record, so it carries a function that fills a fresh
    // engine.
    std::function<void(PreviewEngine &)> add;
    bool fits;
  };
  // Declared ahead of the cases because the picture case captures it by reference and draws it
  // when the loop runs.
  QImage stamp(4, 4, QImage::Format_RGB32);
  stamp.fill(Qt::red);
  const Case cases[] = {
      {"text to the edge",
       [](PreviewEngine &e) { e.DrawText(test::textRecord(QStringLiteral("x"), 200, 287, 10, 10)); }, true},
      {"text past the right",
       [](PreviewEngine &e) { e.DrawText(test::textRecord(QStringLiteral("wide"), 205, 10, 10, 5)); }, false},
      {"a short text in a box past the edge",
       [](PreviewEngine &e) { e.DrawText(test::textRecord(QStringLiteral("x"), 200, 10, 30, 5)); }, true},
      {"text above the top",
       [](PreviewEngine &e) { e.DrawText(test::textRecord(QStringLiteral("x"), 10, -1, 10, 5)); }, false},
      {"an empty text past the edge",
       [](PreviewEngine &e) { e.DrawText(test::textRecord(QStringLiteral(" "), 205, 10, 10, 5)); }, true},
      // Boxes on the sheet whose lines are not: wrapped past the foot, and
      // a block at the foot of its box rising past the top.
      {"a text wrapped past the foot",
       [](PreviewEngine &e) {
         // The box ends at 290 mm, but the text is far wider than 20 mm and wraps into lines that
         // run below 297 mm.
         e.DrawText(test::textRecord(QStringLiteral("Payee of a rather long name"), 10, 285, 20, 5));
       },
       false},
      {"a text at the foot of its box rising past the top",
       [](PreviewEngine &e) {
         TextRecord r = test::textRecord(QStringLiteral("Payee of a rather long name"), 10, 1, 20, 5);
         // With the block set at the foot of its box, extra lines grow upwards: the box spans 1 to
         // 6 mm, so a few lines already pass the top edge at 0.
         r.AlignVertical = 1;
         e.DrawText(r);
       },
       false},
      {"picture past the foot",
       [&](PreviewEngine &e) { e.DrawPicture(stamp, 10, 290, 10, 10, 0, 0, QStringLiteral("p"), 0); }, false},
      {"line past the right",
       [](PreviewEngine &e) { e.DrawLine(10, 10, 215, 10, 0, 0, 1, false, 0, 0, QString(), 0); }, false},
      {"rectangle to the edge",
       [](PreviewEngine &e) { e.DrawLine(10, 10, 200, 287, 0, 0, 1, true, 0, 0, QString(), 0); }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PreviewEngine engine;
    engine.Orientation = 1;
    engine.PrintTop = 14;
    engine.PrintLeft = 29;
    // Gives a left margin of -19 mm. The case at 205 mm is still expected not to fit, which shows
    // that fitsSheet measures a record from its place on the bill and leaves the calibration out.
    DocumentPrinter::placeBill(engine, 297);
    c.add(engine);
    EXPECT_EQ(DocumentPrinter::fitsSheet(engine, QSizeF(210, 297)), c.fits);
  }
}

// What the paper check takes without a layout: a record said to stay in
// its box has one laid-out line, at its own size, inside that box, whatever
// its arrangement; the texts that wrap, break, space or overflow are left to
// the layout.
TEST(DocumentPrinterSheet, AnInkInItsBoxIsOneLaidOutLineInsideIt) {
  struct Case {
    const char *what;
    TextRecord r;
    bool stays;
  };
  // Takes the record by value, so every case starts from an untouched payee and differs from it by
  // just the change shown.
  const auto with = [](TextRecord r, auto change) {
    change(r);
    return r;
  };
  const TextRecord payee = test::textRecord(QStringLiteral("Payee1234"), 20, 10, 80, 8);
  const Case cases[] = {
      {"one line, top left", payee, true},
      {"right, at the foot, rows spaced",
       with(payee,
            [](TextRecord &r) {
              // The row spacing is harmless here because 1.5 still leaves the single line inside
              // the 8 mm box; the case below with 6 does not.
              r.AlignHorizontal = 1;
              r.AlignVertical = 1;
              r.RowSpace = 1.5f;
            }),
       true},
      {"centred both ways, shrunk",
       with(payee,
            [](TextRecord &r) {
              r.AlignHorizontal = 2;
              r.AlignVertical = 2;
              r.TextStyle = 1;
            }),
       true},
      {"wrapped and shrunk to the height", with(payee, [](TextRecord &r) { r.TextStyle = 2; }), true},
      {"too wide for its box", with(payee, [](TextRecord &r) { r.Width = 15; }), false},
      {"too tall for its box", with(payee, [](TextRecord &r) { r.Height = 3; }), false},
      {"rows spaced past the box", with(payee, [](TextRecord &r) { r.RowSpace = 6; }), false},
      {"spaced characters", with(payee, [](TextRecord &r) { r.ColSpace = 2; }), false},
      {"a hard break", with(payee, [](TextRecord &r) { r.Text = QStringLiteral("Payee\r\n1234"); }), false},
      {"an unknown alignment", with(payee, [](TextRecord &r) { r.AlignHorizontal = 5; }), false},
      {"a size shrinking never tries", with(payee, [](TextRecord &r) { r.FontSize = 0.5f; }), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MeasuringSurface surface;
    ASSERT_EQ(BillPageRenderer::inkStaysInBox(c.r, surface), c.stays);
    // A false answer means just that the shortcut cannot settle the matter. Such a text may still
    // lie within its box, so there is nothing to compare with the layout.
    if (!c.stays)
      continue;
    // A second surface keeps the font that the shortcut may have set on the first from reaching
    // the layout being checked.
    MeasuringSurface laid;
    const TextRecordLayout layout = BillPageRenderer::layoutTextOnPaper(c.r, laid, 1, 0, 0);
    ASSERT_EQ(layout.pieces.size(), 1);
    EXPECT_EQ(layout.pieces[0].text, c.r.Text);
    // The surface still holds the font the layout chose last, so an equal size proves that the
    // shrinking styles had nothing to shrink.
    EXPECT_EQ(laid.fontSize(), c.r.FontSize);
    const TextPiece &piece = layout.pieces[0];
    // Text widths come in twips and the piece's geometry in logical pixels, so the width is
    // converted before it is added to the left edge.
    const double width = laid.textWidth(piece.text) / kTwipsPerPixel;
    const double left = BillPageRenderer::inkLeft(piece, width);
    // Absorbs floating point rounding alone, for ink that touches the edge of its box exactly.
    constexpr double kEdge = 1e-9;
    EXPECT_GE(logicalToMm(left), c.r.X - kEdge);
    EXPECT_LE(logicalToMm(left + width), c.r.X + c.r.Width + kEdge);
    EXPECT_GE(logicalToMm(piece.box.top), c.r.y - kEdge);
    EXPECT_LE(logicalToMm(piece.box.bottom), c.r.y + c.r.Height + kEdge);
  }
}

// With no printer installed the program still prints: to a PDF file the
// clerk chooses, named after the template and the day.
TEST(DocumentPrinterToPdf, ThePdfPrinterWritesTheFileChosenAndACancelEndsQuietly) {
  // Covers the file box from choice to cancel: the proposed name, the suffix, the exact position
  // on the page, and then the calibration sheet printed through the same printer.
  test::ScriptedUi ui;
  test::TempFolder folder;
  ui.addPdfFilePrinter();
  ui.setToday(QDate(2024, 5, 17));
  CurrentPrinter printer;
  EXPECT_EQ(printer.DeviceName(), printing::kPdfPrinterName);
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("支票");
  engine.PageCount = 1;
  engine.DeviceName = printing::kPdfPrinterName;
  engine.PaperSize = printing::kPaperA4;
  engine.Orientation = 1;
  engine.Copies = 1;
  const PrinterScheme scheme = PrinterScheme::standard(printing::kPdfPrinterName);
  // The printer's standard scheme supplies the calibration, and with it the bill is not shifted:
  // text set at 50.3 and 30.7 mm is read back at the same place.
  engine.PrintTop = float(scheme.top);
  engine.PrintLeft = float(scheme.left);
  engine.DrawText(test::textRecord(QStringLiteral("Payee"), 50.3, 30.7, 80, 10));
  DocumentPrinter out(engine, printer);

  const QString pdf = folder.file(QStringLiteral("bill")); // the suffix is added
  ui.answerSaveFile(pdf);
  ASSERT_TRUE(out.PrintDoc());
  const test::ScriptedUi::Shown asked = ui.shown().back();
  EXPECT_EQ(asked.kind, test::ScriptedUi::Kind::SaveFile);
  // The proposed name joins the template part of the caption and the scripted day, 17 May 2024, as
  // 支票_20240517.pdf.
  EXPECT_TRUE(asked.initialPath.endsWith(QStringLiteral("/支票_20240517.pdf")))
      << asked.initialPath.toStdString();
  const QList<PdfWord> words = test::pdfWords(pdf + QStringLiteral(".pdf"));
  ASSERT_EQ(words.size(), 1);
  // A file has no unprintable border: the bill stands where it says.
  EXPECT_NEAR(words[0].left, 50.3, 0.05);
  EXPECT_NEAR(words[0].top, 30.7, 0.05);

  // An empty path stands for a cancelled file box. That counts as not printed, but the clerk chose
  // it, so no message follows and the job count stays at 1.
  ui.answerSaveFile(QString());
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(ui.printJobs().size(), 1u);

  // The calibration sheet: its lines lie exactly 10 mm from the sheet's edges.
  const QString sheet = folder.file(QStringLiteral("calibration.pdf"));
  ui.answerSaveFile(sheet);
  ASSERT_TRUE(CalibrationSheet::print(printing::kPdfPrinterName));
  QList<double> lefts;
  QList<double> tops;
  for (const test::PdfShape &s : test::pdfShapes(sheet)) {
    lefts << s.box.left();
    tops << s.box.top();
  }
  // Must hold before the minima are read, since min_element on an empty list gives an end iterator
  // that may not be dereferenced.
  ASSERT_EQ(lefts.size(), 2);
  EXPECT_NEAR(*std::min_element(lefts.begin(), lefts.end()), 10, 0.01);
  EXPECT_NEAR(*std::min_element(tops.begin(), tops.end()), 10, 0.01);
}

// A one-page bill for the PDF printer, portrait on A4.
void pdfBill(PreviewEngine &engine, int copies) {
  engine.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("支票");
  engine.PageCount = 1;
  engine.DeviceName = printing::kPdfPrinterName;
  engine.PaperSize = printing::kPaperA4;
  engine.Orientation = 1;
  engine.Copies = copies;
}

// Three copies to PDF files, the third file box cancelled: the two copies
// out make the bill printed, and the clerk is told how many went out.
TEST(DocumentPrinterToPdf, CopiesOutBeforeACancelCountAsPrintedAndAreTold) {
  test::ScriptedUi ui;
  test::TempFolder folder;
  ui.addPdfFilePrinter();
  CurrentPrinter printer;
  PreviewEngine engine;
  pdfBill(engine, 3);
  engine.DrawText(test::textRecord(QStringLiteral("Payee"), 50, 30, 80, 10));
  DocumentPrinter out(engine, printer);
  const QString first = folder.file(QStringLiteral("1.pdf")), second = folder.file(QStringLiteral("2.pdf"));
  // Answers are used in the order queued: two files, a cancelled box for the third copy, then Ok
  // for the message about the copies not printed. With two of three out, that message names 3, 2
  // and 1.
  ui.answerSaveFile(first).answerSaveFile(second).answerSaveFile(QString()).answer(MsgAnswer::Ok);
  EXPECT_TRUE(out.PrintDoc());
  EXPECT_TRUE(QFile::exists(first));
  EXPECT_TRUE(QFile::exists(second));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("共3份，已打印2份，其余1份没有打印。"));
  // The first file box cancelled: nothing went out, nothing to tell.
  ui.clearRecords();
  ui.answerSaveFile(QString());
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_TRUE(ui.messages().empty());
}

// A bill whose file the disk cut short is told as failed, counts as not
// printed, and the old file stays.
TEST(DocumentPrinterToPdf, ABillTheDiskCutShortIsToldAndNotPrinted) {
  test::ScriptedUi ui;
  // Caps what can be written at 8192 bytes while a FileSizeLimit is alive; the bill's text
  // includes Chinese characters, whose embedded font adds to the file.
  test::SmallDisk disk(8192);
  ui.addPdfFilePrinter();
  CurrentPrinter printer;
  PreviewEngine engine;
  pdfBill(engine, 1);
  engine.PrintTop = 10;
  engine.PrintLeft = 10;
  engine.DrawText(test::textRecord(QStringLiteral("Payee 收款人 一二三四五六七八九十"), 50, 30, 120, 10));
  const QByteArray old = QByteArrayLiteral("old file");
  const QString pdf = disk.file(QStringLiteral("支票.pdf"));
  {
    // The inner scope closes the file, so the old content is on the disk before printing starts.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(old), old.size());
  }
  DocumentPrinter out(engine, printer);
  ui.answerSaveFile(pdf);
  ui.answer(MsgAnswer::Ok);
  {
    // The limit covers PrintDoc alone and is lifted before the old file is read back.
    const test::SmallDisk::FileSizeLimit limit(disk);
    EXPECT_FALSE(out.PrintDoc());
  }
  const QString told = ui.lastMessage().text;
  EXPECT_TRUE(told.contains(QStringLiteral("打印失败")) && told.contains(QStringLiteral("没有完整写入")))
      << told.toStdString();
  QFile kept(pdf);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // Compares the content and not just the existence of the file, since a truncated new PDF would
  // also exist under this name.
  EXPECT_EQ(kept.readAll(), old);
}

TEST(DocumentPrinterToPdf, ContinuousPagesHaveTheTemplatesExactSize) {
  test::ScriptedUi ui;
  test::TempFolder folder;
  ui.addPdfFilePrinter();
  const printing::PrinterInfo pdfPrinter = printing::pdfPrinterInfo(true);
  // Form sizes are in thousandths of a millimetre, so 230000 x 80000 is 230 x 80 mm. The form must
  // be registered before its number can be looked up and given to the bill as PaperSize.
  ASSERT_EQ(printing::FormRegistry::instance().add(pdfPrinter, QStringLiteral("支票"), 230000, 80000),
            printing::FormRegistry::AddResult::Added);
  const int paper = printing::FormRegistry::instance().ofSize(230000, 80000)->number;
  CurrentPrinter printer;
  PreviewEngine doc;
  doc.Caption = PreviewEngine::kContinuousPrefix + QStringLiteral("支票");
  doc.DeviceName = printing::kPdfPrinterName;
  doc.PaperSize = paper;
  doc.Orientation = 1;
  doc.Copies = 1;
  // A calibration of 10 cancels out, 10 - 10 = 0, so the words are expected exactly where the
  // records put them.
  doc.PrintTop = 10;
  doc.PrintLeft = 10;
  doc.PageWidth = 230;
  doc.PageHeight = 80;
  doc.PageCount = 3;
  for (int p = 0; p < 3; ++p) {
    // Close to the right and lower edges of the form, where a page of the wrong size or a scaled
    // one would displace the text most.
    TextRecord r = test::textRecord(QStringLiteral("Page%1").arg(p), 200.4, 60.2, 25, 10);
    r.PageNum = p;
    doc.DrawText(r);
  }
  const QString pdf = folder.file(QStringLiteral("run.pdf"));
  ui.answerSaveFile(pdf);
  DocumentPrinter out(doc, printer);
  ASSERT_TRUE(out.PrintDoc());
  // The registry is shared by the whole process, so the form is taken out again to keep it from
  // later tests.
  printing::FormRegistry::instance().remove(QStringLiteral("支票"));
  // One file for the run, every page 230 x 80 mm, not 230.01 x 80.08.
  const QList<QSizeF> sizes = test::pdfPageSizes(pdf);
  ASSERT_EQ(sizes.size(), 3);
  for (const QSizeF &size : sizes) {
    // PDF sizes are in points of 1/72 inch. 230 mm is 651.97 points, and rounding to 652 would
    // give 230.01 mm, which this tolerance rejects; likewise 80 mm is 226.77 points and 227 would
    // give 80.08 mm.
    EXPECT_NEAR(size.width(), 230, 0.001);
    EXPECT_NEAR(size.height(), 80, 0.001);
  }
  const QList<PdfWord> words = test::pdfWords(pdf);
  ASSERT_EQ(words.size(), 3);
  for (const PdfWord &w : words) {
    EXPECT_NEAR(w.left, 200.4, 0.05);
    EXPECT_NEAR(w.top, 60.2, 0.05);
  }
  // The mended file reads cleanly.
  QProcess info;
  // Needs the pdfinfo program on the path. Its error output is checked too, because it can report
  // damage in a file and still exit with 0.
  info.start(QStringLiteral("pdfinfo"), {pdf});
  info.waitForFinished(20000);
  EXPECT_EQ(info.exitCode(), 0);
  EXPECT_TRUE(info.readAllStandardError().isEmpty());
}

// CurrentPrinter can be made with no printer in the system; the refusal comes from PrintDoc, as a
// message and a false return.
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

// A report goes through the print dialog, and its setup decides the job. The bill fields in the
// engine name another printer, landscape, A3 and three copies, and none of them may show in the
// output.
TEST_F(BillPrinting, ReportPrintsOnTheCurrentPrinterWithTheDialogsCopiesAndPagesNotTheBillSettings) {
  test::AccountSetFixture set;
  PreviewEngine report;
  test::fillReport(report, {1800, 3000}, 120, 300);
  ReportPageSetup::PrintSet(report, printer, set.db());
  // The dialog below asks for pages 2 to 3, so the pagination done by PrintSet has to yield at
  // least three.
  ASSERT_GE(report.PageCount, 3);
  // Left over from a bill prepared earlier in the same window.
  report.DeviceName = QStringLiteral("Bills");
  report.Orientation = 2;
  report.PaperSize = 8;
  report.Copies = 3;
  DocumentPrinter out(report, printer);
  // Stands in for the clerk editing the dialog. Its pages count from 1, so 2 to 3 makes two pages
  // in each of the two jobs, and PageNO, counting from 0, ends at 2.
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

// The screen has no feed to correct, so the margins are the template's 2 and 3 alone, and the
// calibration of 14 and 29 is ignored.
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
  // Made without a CurrentPrinter, as drawing a preview needs none.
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
