// Bills printed through a real print system: a CUPS scheduler of the
// test's own, with queues whose jobs land as PDF files.
#include "bill_page_fixture.h"
#include "pdf_words.h"

#include "platform/printing/paper_numbers.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/settings/calibration_sheet.h"
#include "support/cups_scheduler.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tq {
namespace {

using test::PdfWord;

const QString kBeyondPaper = QStringLiteral("票据超出纸张范围，超出部分将无法打印，是否继续？");
constexpr double kBorder = 28 * 25.4 / 72; // mm

class QueuePrinting : public ::testing::Test {
protected:
  void SetUp() override {
    if (!cups.started())
      GTEST_SKIP() << "no print system of the test's own could start: " << cups.why().toStdString();
    // An office printer with an unprintable border of 28 points, the
    // default one, and one without.
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"), QMarginsF(kBorder, kBorder, kBorder, kBorder)))
        << cups.why().toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Borderless"), QMarginsF(), false)) << cups.why().toStdString();
    ui.useInstalledPrinters();
    printer.emplace();
    bill.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("支票");
    bill.PageCount = 1;
    bill.PageWidth = 210;
    bill.PageHeight = 101.6f;
    bill.DeviceName = QStringLiteral("Office");
    bill.PaperSize = printing::kPaperA4;
    bill.Orientation = 1;
    bill.PaperPosition = QStringLiteral("靠左");
    bill.Copies = 1;
    // As measured on the calibration sheet, whose lines lie 10 mm inside
    // where the printer's drawing starts.
    printing::PrintSetup a4;
    a4.printer = QStringLiteral("Office");
    a4.paper = QPageSize(QPageSize::A4);
    const QMarginsF border = printing::printableMarginsMm(a4);
    ASSERT_NEAR(border.top(), kBorder, 0.01);
    bill.PrintTop = float(10 + border.top());
    bill.PrintLeft = float(10 + border.left());
    bill.DrawText(test::textRecord(QStringLiteral("Payee"), 50, 30, 80, 10));
  }

  // A continuous run of pages, one text each.
  void makeRun(int pages) {
    run.Caption = PreviewEngine::kContinuousPrefix + QStringLiteral("支票");
    run.DeviceName = QStringLiteral("Office");
    run.PaperSize = printing::kPaperA4;
    run.Orientation = 1;
    run.Copies = 1;
    run.PrintTop = bill.PrintTop;
    run.PrintLeft = bill.PrintLeft;
    run.PageCount = pages;
    for (int p = 0; p < pages; ++p) {
      TextRecord r = test::textRecord(QStringLiteral("Page%1").arg(p), 50, 30, 80, 10);
      r.PageNum = p;
      run.DrawText(r);
    }
  }

  // Acts on the print progress once it shows, during the printing.
  void whenProgressShows(std::function<void(QProgressDialog &)> act) {
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<QProgressDialog *>(w);
            progress && progress->objectName() == QStringLiteral("printProgress") && progress->isVisible()) {
          timer->stop();
          timer->deleteLater();
          act(*progress);
          return;
        }
    });
    timer->start(1);
  }

  test::CupsScheduler cups;
  test::ScriptedUi ui;
  test::TempFolder folder;
  std::optional<CurrentPrinter> printer;
  PreviewEngine bill;
  PreviewEngine run;
};

// A bill the queue takes lands where the calibration puts it from the
// printable corner; one the queue refuses is told with the print system's
// reason, counts as not printed and leaves no job.
TEST_F(QueuePrinting, ABillTheQueueRefusesIsToldAndNotPrinted) {
  DocumentPrinter out(bill, *printer);
  ASSERT_TRUE(out.PrintDoc());
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(cups.waitUntilDone(QStringLiteral("Office"))) << cups.why().toStdString();
  EXPECT_EQ(cups.jobsOf(QStringLiteral("Office")).size(), 1);
  const QList<PdfWord> words = test::pdfWords(cups.outputOf(QStringLiteral("Office")));
  ASSERT_EQ(words.size(), 1);
  EXPECT_NEAR(words[0].left, 50, 0.05);
  EXPECT_NEAR(words[0].top, 30, 0.05);

  ASSERT_TRUE(cups.run(QStringLiteral("cupsreject"),
                       {QStringLiteral("-r"), QStringLiteral("纸盒已取出"), QStringLiteral("Office")}))
      << cups.why().toStdString();
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  const QString told = ui.lastMessage().text;
  EXPECT_TRUE(told.contains(QStringLiteral("打印失败"))) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("纸盒已取出"))) << told.toStdString();
  EXPECT_EQ(cups.jobsOf(QStringLiteral("Office")).size(), 1);
}

// What befalls the print system while a run is written is told when the
// run is handed over, in the clerk's words with what to do, and the run
// counts as not printed.
TEST_F(QueuePrinting, ARunThePrintSystemDidNotTakeIsToldWhyAndWhatToDo) {
  struct Case {
    const char *what;
    std::function<void(test::CupsScheduler &)> befall;
    QString told;
  };
  const auto lp = [](const QStringList &args) {
    return [args](test::CupsScheduler &cups) {
      ASSERT_TRUE(cups.run(args.first(), args.mid(1))) << cups.why().toStdString();
    };
  };
  const QString office = QStringLiteral("打印机“Office”打印失败：");
  const Case cases[] = {
      {"the scheduler stopped", [](test::CupsScheduler &cups) { cups.stop(); },
       office +
           QStringLiteral(
               "连接不上打印服务（CUPS），它可能没有运行，请启动打印服务或请系统管理员检查后重新打印。")},
      {"the queue removed", lp({QStringLiteral("lpadmin"), QStringLiteral("-x"), QStringLiteral("Office")}),
       office + QStringLiteral("打印系统中已没有这台打印机，请在打印设置中重新选择打印机后重新打印。")},
      {"the queue rejecting jobs", lp({QStringLiteral("cupsreject"), QStringLiteral("Office")}),
       office + QStringLiteral("打印机不接受新的打印作业，请在打印机管理中让它接受作业后重新打印。")},
      {"this user denied the queue",
       lp({QStringLiteral("lpadmin"), QStringLiteral("-p"), QStringLiteral("Office"), QStringLiteral("-u"),
           QStringLiteral("deny:root,%1").arg(qEnvironmentVariable("USER"))}),
       office + QStringLiteral("没有在这台打印机上打印的权限，请系统管理员允许后重新打印。")},
  };
  makeRun(40);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test::CupsScheduler own;
    ASSERT_TRUE(own.started()) << own.why().toStdString();
    ASSERT_TRUE(own.addQueue(QStringLiteral("Office"))) << own.why().toStdString();
    DocumentPrinter out(run, *printer);
    out.progressDelayMs = 0;
    whenProgressShows([&](QProgressDialog &) { c.befall(own); });
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(out.PrintDoc());
    EXPECT_EQ(ui.lastMessage().text.toStdString(), c.told.toStdString());
  }
}

// A print system that went down while the bill was on screen is told as
// such, not as a printer that is not installed.
TEST_F(QueuePrinting, APrintSystemDownIsToldAsSuch) {
  cups.stop();
  DocumentPrinter out(bill, *printer);
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_EQ(
      ui.lastMessage().text.toStdString(),
      "打印机“Office”打印失败：连接不上打印服务（CUPS），它可能没有运行，请启动打印服务或请系统管理员检查后"
      "重新打印。");
}

// A job the scheduler will not take for its size (its limit, or no room on
// its spool disk: both answer HTTP 413) is told with both causes.
TEST_F(QueuePrinting, AJobTheSchedulerHasNoRoomForIsToldAsTooLargeOrADiskFull) {
  // A scheduler of its own takes the office queue's place for this job.
  test::CupsScheduler small("MaxRequestSize 2k");
  ASSERT_TRUE(small.started()) << small.why().toStdString();
  ASSERT_TRUE(small.addQueue(QStringLiteral("Office"))) << small.why().toStdString();
  DocumentPrinter out(bill, *printer);
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(out.PrintDoc());
  EXPECT_EQ(
      ui.lastMessage().text.toStdString(),
      "打印机“Office”打印失败：打印服务拒收了这个作业：作业超过了打印服务允许的大小，或打印服务所在的磁盘"
      "已满，请分几次打印或腾出磁盘空间后重新打印。");
}

// A long run shows the pages written of all and may be cancelled: told,
// nothing handed to the queue, and the PDF printer's old file stays whole.
TEST_F(QueuePrinting, ALongRunShowsItsProgressAndACancelPrintsNothing) {
  makeRun(40);
  const QString pdf = folder.write(QStringLiteral("连续.pdf"), QByteArrayLiteral("old file"));
  for (const QString &name : {QStringLiteral("Office"), printing::kPdfPrinterName}) {
    SCOPED_TRACE(name.toStdString());
    run.DeviceName = name;
    DocumentPrinter out(run, *printer);
    out.progressDelayMs = 0;
    QString shown;
    whenProgressShows([&shown](QProgressDialog &progress) {
      shown = progress.labelText();
      progress.cancel();
    });
    if (printing::isPdfPrinter(name))
      ui.answerSaveFile(pdf);
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(out.PrintDoc());
    EXPECT_TRUE(shown.contains(QStringLiteral("共 40 页"))) << shown.toStdString();
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("打印已取消，没有打印任何内容。"));
  }
  EXPECT_TRUE(cups.jobsOf(QStringLiteral("Office")).isEmpty());
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArrayLiteral("old file"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("连续.pdf")});
}

// Side feed from the left puts the bill's foot at the sheet's, counted from
// the printable corner: on a printer with a border the foot lies past the
// sheet, and the clerk is asked; the ink lands where the check said.
TEST_F(QueuePrinting, SideFeedOnAPrinterWithABorderIsCheckedFromThePrintableArea) {
  bill.Orientation = 2;
  // Its foot 4 mm above the bill's: on the sheet of a printer without a
  // border, not with the office printer's 28 points.
  bill.DrawText(test::textRecord(QStringLiteral("Logo"), 20, 92, 40, 5.6f));
  {
    bill.DeviceName = QStringLiteral("Borderless");
    DocumentPrinter out(bill, *printer);
    ASSERT_TRUE(out.PrintDoc());
    EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
  }
  bill.DeviceName = QStringLiteral("Office");
  DocumentPrinter out(bill, *printer);
  ui.answer(MsgAnswer::Yes);
  ASSERT_TRUE(out.PrintDoc());
  EXPECT_EQ(ui.lastMessage().text, kBeyondPaper);
  ASSERT_TRUE(cups.waitUntilDone(QStringLiteral("Office"))) << cups.why().toStdString();
  // The logo fell off the sheet, as the check said.
  const QList<PdfWord> words = test::pdfWords(cups.outputOf(QStringLiteral("Office")));
  ASSERT_EQ(words.size(), 1);
  EXPECT_EQ(words[0].text, QStringLiteral("Payee"));
  // The border, the feed (210 - 101.6) and the text's own place.
  EXPECT_NEAR(words[0].top, kBorder + 210 - 101.6 + 30, 0.05);
  EXPECT_NEAR(words[0].left, kBorder + 50, 0.05);
}

// Side feed on a printer whose border differs on every edge, narrower than
// Qt's 10 points on the left: the turned sheet's printable corner is the
// portrait border turned with it (the portrait foot becomes the left edge,
// the portrait left edge the top), and every feed places the bill from
// there, not from the portrait margins Qt keeps.
TEST_F(QueuePrinting, SideFeedPlacesFromTheTurnedSheetsPrintableCorner) {
  constexpr double kLeft = 3, kTop = 5, kRight = 7, kFoot = 12;
  ASSERT_TRUE(cups.addQueue(QStringLiteral("Uneven"), QMarginsF(kLeft, kTop, kRight, kFoot), false))
      << cups.why().toStdString();
  bill.DeviceName = QStringLiteral("Uneven");
  bill.Orientation = 2;
  bill.MoveRight = 1.5f;
  bill.MoveDown = 2;
  struct Feed {
    const char *position;
    double offset; // the sheet's 210 mm less the bill's 101.6
  };
  for (const Feed &feed : {Feed{"靠左", 108.4}, Feed{"居中", 54}, Feed{"靠右", 0}}) {
    SCOPED_TRACE(feed.position);
    bill.PaperPosition = QString::fromUtf8(feed.position);
    DocumentPrinter out(bill, *printer);
    ASSERT_TRUE(out.PrintDoc());
    EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(cups.waitUntilDone(QStringLiteral("Uneven"))) << cups.why().toStdString();
    const QString job = cups.outputOf(QStringLiteral("Uneven"));
    const QList<QSizeF> sheets = test::pdfPageSizes(job);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_NEAR(sheets[0].width(), 297, 0.1);
    EXPECT_NEAR(sheets[0].height(), 210, 0.1);
    const QList<PdfWord> words = test::pdfWords(job);
    ASSERT_EQ(words.size(), 1);
    EXPECT_NEAR(words[0].left, kFoot + 1.5 + 50, 0.05);
    EXPECT_NEAR(words[0].top, kLeft + 2 + feed.offset + 30, 0.05);
    QFile::remove(job);
  }
}

// The calibration sheet's lines are measured with a ruler and typed in as
// the bill's margins: on a printer whose border is not a whole number of
// points the sheet must start where the bill starts, or every bill lands
// off by what Qt rounds the border to (3 mm drawn from 9 points).
TEST_F(QueuePrinting, ABillCalibratedOnTheSheetLandsWhereItsRecordsSay) {
  struct Border {
    const char *name;
    QMarginsF mm;
  };
  for (const Border &b : {Border{"Thin", QMarginsF(3, 3, 3, 3)}, Border{"Uneven", QMarginsF(3, 5, 7, 12)}}) {
    SCOPED_TRACE(b.name);
    const QString queue = QString::fromLatin1(b.name);
    ASSERT_TRUE(cups.addQueue(queue, b.mm, false)) << cups.why().toStdString();
    ASSERT_TRUE(CalibrationSheet::print(queue));
    ASSERT_TRUE(cups.waitUntilDone(queue)) << cups.why().toStdString();
    // The vertical line's distance from the paper's left edge and the
    // horizontal one's from the top, as the ruler reads them.
    std::optional<double> left, top;
    for (const test::PdfShape &shape : test::pdfShapes(cups.outputOf(queue))) {
      if (shape.box.width() < 0.01 && shape.box.height() > 10)
        left = shape.box.left();
      if (shape.box.height() < 0.01 && shape.box.width() > 10)
        top = shape.box.top();
    }
    ASSERT_TRUE(left && top);
    EXPECT_NEAR(*left, b.mm.left() + 10, 0.02);
    EXPECT_NEAR(*top, b.mm.top() + 10, 0.02);

    bill.DeviceName = queue;
    bill.PrintLeft = float(*left);
    bill.PrintTop = float(*top);
    DocumentPrinter out(bill, *printer);
    ASSERT_TRUE(out.PrintDoc());
    EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(cups.waitUntilDone(queue)) << cups.why().toStdString();
    const QList<PdfWord> words = test::pdfWords(cups.outputOf(queue));
    ASSERT_EQ(words.size(), 1);
    EXPECT_NEAR(words[0].left, 50, 0.02);
    EXPECT_NEAR(words[0].top, 30, 0.02);
  }
}

} // namespace
} // namespace tq
