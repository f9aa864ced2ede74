// Printing through the UI service's seams, with no printer installed: the
// scripted service's PDF printer stands in, and pdftotext reads the paper.
#include "platform/printing/pdf_printer.h"
#include "platform/printing/print_setup.h"
#include "platform/printing/printers.h"
#include "platform/ui/ui_service.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace tq {
namespace {

using printing::PrintSetup;

QString pdfText(const QString &path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!p.waitForFinished(20000))
    return QStringLiteral("<pdftotext did not finish>");
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints the pages the print dialog leaves chosen, one job per copy, as the
// report printing does.
void printPages(const QStringList &pages) {
  UiService &ui = UiService::instance();
  PrintSetup ask;
  ask.minPage = 1;
  ask.maxPage = int(pages.size());
  const auto chosen = ui.printDialog(ask);
  if (!chosen)
    return;
  const int from = chosen->fromPage > 0 ? chosen->fromPage : 1;
  const int to = chosen->toPage > 0 ? chosen->toPage : int(pages.size());
  for (int copy = 0; copy < chosen->copies; ++copy) {
    PrintSetup job = *chosen;
    job.copies = 1;
    std::unique_ptr<QPrinter> printer = ui.startPrintJob(job, QStringLiteral("报表"));
    ASSERT_TRUE(printer);
    QPainter painter(printer.get());
    ASSERT_TRUE(painter.isActive());
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 24));
    for (int p = from; p <= to; ++p) {
      if (p > from)
        printer->newPage();
      painter.drawText(QPointF(200, 400), pages[p - 1]);
    }
  }
}

TEST(PrintSeams, TwoPagesReachAPdfPrinterAndReadBack) {
  test::TempFolder folder;
  test::ScriptedUi ui;
  const QString pdf = folder.file(QStringLiteral("out.pdf"));
  ui.addPdfPrinter(QStringLiteral("PDF"), pdf);
  PrintSetup answer;
  answer.printer = QStringLiteral("PDF");
  answer.copies = 1;
  ui.answerPrint(answer);
  printPages({QStringLiteral("First page AAA"), QStringLiteral("Second page BBB")});

  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].kind, test::ScriptedUi::Kind::Print);
  EXPECT_EQ(ui.shown()[0].setup.maxPage, 2);
  ASSERT_EQ(ui.printJobs().size(), 1u);
  EXPECT_EQ(ui.printJobs()[0].setup.printer, QStringLiteral("PDF"));
  const QString text = pdfText(pdf);
  const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 2) << text.toStdString();
  EXPECT_TRUE(pages[0].contains(QStringLiteral("First page AAA"))) << text.toStdString();
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Second page BBB"))) << text.toStdString();
  EXPECT_FALSE(pages[0].contains(QStringLiteral("BBB")));
}

TEST(PrintSeams, CopiesAndPageRangeFromTheDialogAndCancel) {
  test::TempFolder folder;
  test::ScriptedUi ui;
  const QString pdf = folder.file(QStringLiteral("out.pdf"));
  ui.addPdfPrinter(QStringLiteral("PDF"), pdf);
  ui.confirmPrint([](PrintSetup &s) {
      s.printer = QStringLiteral("PDF");
      s.copies = 2;
      s.fromPage = 2;
      s.toPage = 3;
    }).answerPrint(std::nullopt);
  printPages(
      {QStringLiteral("P1"), QStringLiteral("P2 page"), QStringLiteral("P3 page"), QStringLiteral("P4")});
  printPages({QStringLiteral("never")}); // cancelled: nothing printed

  ASSERT_EQ(ui.printJobs().size(), 2u);
  for (const auto &job : ui.printJobs()) {
    const QString text = pdfText(job.outputPath);
    EXPECT_TRUE(text.contains(QStringLiteral("P2 page")) && text.contains(QStringLiteral("P3 page")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("P1")) || text.contains(QStringLiteral("P4")));
  }
  EXPECT_NE(ui.printJobs()[0].outputPath, ui.printJobs()[1].outputPath);
}

TEST(PrintSeams, PrintersPageSetupAndUnknownPrinter) {
  test::ScriptedUi ui;
  printing::PrinterInfo office;
  office.name = QStringLiteral("Office");
  office.paperSizes = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Envelope10)};
  ui.addPrinter(office);
  ui.addPdfPrinter(QStringLiteral("PDF"), QStringLiteral("/dev/null"), true);
  const QList<printing::PrinterInfo> list = UiService::instance().printers();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(printing::defaultPrinter(list)->name, QStringLiteral("PDF"));
  EXPECT_EQ(printing::findPrinter(list, QStringLiteral("Office"))->paperSizes.size(), 2);
  EXPECT_EQ(printing::findPrinter(list, QStringLiteral("office")), nullptr); // names match exactly

  PrintSetup chosen;
  chosen.paper = QPageSize(QPageSize::A5);
  chosen.orientation = QPageLayout::Landscape;
  chosen.marginsMm = QMarginsF(20, 15, 20, 15);
  ui.answerPageSetup(chosen);
  EXPECT_EQ(UiService::instance().pageSetupDialog(PrintSetup{}), chosen);

  EXPECT_EQ(UiService::instance().startPrintJob([] {
    PrintSetup s;
    s.printer = QStringLiteral("Missing");
    return s;
  }()),
            nullptr);
  EXPECT_TRUE(ui.printJobs().empty());
}

// Every machine has a printer: the PDF printer, after the installed ones and
// the default only when no other is installed. Dialogs open on it.
TEST(PdfPrinter, IsAlwaysListedLastAndTheDefaultOnlyWhenAlone) {
  const QList<printing::PrinterInfo> list = printing::installedPrinters();
  ASSERT_FALSE(list.isEmpty());
  const printing::PrinterInfo &pdf = list.back();
  EXPECT_EQ(pdf.name, QStringLiteral("PDF 文件"));
  EXPECT_EQ(pdf.isDefault, list.size() == 1);
  for (auto id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5, QPageSize::Letter})
    EXPECT_TRUE(std::any_of(pdf.paperSizes.begin(), pdf.paperSizes.end(), [&](const QPageSize &p) {
      return p.isEquivalentTo(QPageSize(id));
    })) << QPageSize(id).name().toStdString();

  PrintSetup setup;
  setup.printer = printing::kPdfPrinterName;
  setup.paper = QPageSize(QPageSize::A5);
  const std::unique_ptr<QPrinter> printer = printing::openInstalledPrinter(setup);
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
  EXPECT_TRUE(printer->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
  EXPECT_EQ(printing::readSetup(*printer, PrintSetup{}).printer, printing::kPdfPrinterName);
}

TEST(PdfPrinter, SuggestsTheDocumentsNameAndTheDayAsTheFileName) {
  struct Case {
    QString document;
    QString file;
  } cases[] = {
      {QStringLiteral("转账支票"), QStringLiteral("转账支票_20240517.pdf")},
      {QStringLiteral("a/b:c*?\"x\""), QStringLiteral("a_b_c___x__20240517.pdf")},
      {QStringLiteral("../up"), QStringLiteral("_._up_20240517.pdf")},
      {QString(), QStringLiteral("打印_20240517.pdf")},
  };
  for (const Case &c : cases) {
    const QString path = printing::suggestedPdfPath(c.document, QDate(2024, 5, 17));
    EXPECT_EQ(QFileInfo(path).fileName(), c.file) << c.document.toStdString();
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
  }
}

// HOME (and the configuration folder in it) in a folder of the test while
// it lives.
class HomeIn {
public:
  explicit HomeIn(const test::TempFolder &home)
      : oldHome_(qgetenv("HOME")), hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
        oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.file(QStringLiteral(".config"))));
  }
  ~HomeIn() {
    qputenv("HOME", oldHome_);
    if (hadConfig_)
      qputenv("XDG_CONFIG_HOME", oldConfig_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  HomeIn(const HomeIn &) = delete;
  HomeIn &operator=(const HomeIn &) = delete;

private:
  QByteArray oldHome_;
  bool hadConfig_;
  QByteArray oldConfig_;
};

// An account without a documents folder is offered its home folder: a
// dialog opened on a missing folder would show the program's.
TEST(PdfPrinter, OffersTheHomeFolderWhenThereIsNoDocumentsFolder) {
  test::TempFolder home;
  const HomeIn in(home);
  const auto folder = [] {
    return QFileInfo(printing::suggestedPdfPath(QStringLiteral("x"), QDate(2024, 5, 17))).absolutePath();
  };
  EXPECT_EQ(folder(), QDir(home.path()).absolutePath());
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
  EXPECT_EQ(folder(), QDir(home.path()).absoluteFilePath(QStringLiteral("Documents")));
}

// A bill printed to a file and then a run of the same template on the same
// day are offered different names: a hurried Yes replaces nothing.
TEST(PdfPrinter, OffersANameNotYetTaken) {
  test::TempFolder home;
  const HomeIn in(home);
  const auto offered = [] {
    return QFileInfo(printing::suggestedPdfPath(QStringLiteral("转账支票"), QDate(2024, 5, 17))).fileName();
  };
  EXPECT_EQ(offered(), QStringLiteral("转账支票_20240517.pdf"));
  home.write(QStringLiteral("转账支票_20240517.pdf"), "%PDF-1.4 bill");
  EXPECT_EQ(offered(), QStringLiteral("转账支票_20240517_2.pdf"));
  home.write(QStringLiteral("转账支票_20240517_2.pdf"), "%PDF-1.4 run");
  home.write(QStringLiteral("转账支票_20240517_4.pdf"), "%PDF-1.4 other");
  EXPECT_EQ(offered(), QStringLiteral("转账支票_20240517_3.pdf"));
  // Another day has its own names.
  EXPECT_EQ(QFileInfo(printing::suggestedPdfPath(QStringLiteral("转账支票"), QDate(2024, 5, 18))).fileName(),
            QStringLiteral("转账支票_20240518.pdf"));
}

QStringList hiddenFiles(const QString &folder) {
  return QDir(folder)
      .entryList(QDir::Files | QDir::Hidden | QDir::System)
      .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// A job writes beside the file it replaces and takes its place only when it
// has ended: a job stopped midway (killed) or never begun leaves the old
// file whole. Paper of whole points and of fractions (whose boxes are put right
// at the end) alike; what a killed job left goes with the next job.
TEST(PdfPrinter, AJobReplacesTheFileOnlyWhenItHasEnded) {
  test::TempFolder folder;
  const QString path = folder.write(QStringLiteral("票据.pdf"), QByteArrayLiteral("old file"));
  const QString killed = folder.write(QStringLiteral(".票据.pdf.0123456789abcdef0123456789abcdef.tmp"),
                                      QByteArrayLiteral("%PDF-1.4 cut short"));
  for (const auto id : {QPageSize::Letter, QPageSize::A4}) {
    SCOPED_TRACE(QPageSize::name(id).toStdString());
    ASSERT_TRUE(QFile::remove(path));
    folder.write(QStringLiteral("票据.pdf"), QByteArrayLiteral("old file"));
    PrintSetup setup;
    setup.paper = QPageSize(id);
    {
      // A job that never began: nothing replaced, nothing left.
      printing::PdfFilePrinter printer(setup, path, QStringLiteral("票据"));
    }
    EXPECT_EQ(test::fileBytes(path), QByteArrayLiteral("old file"));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_EQ(hiddenFiles(folder.path()), QStringList());
    {
      printing::PdfFilePrinter printer(setup, path, QStringLiteral("票据"));
      QPainter painter(&printer);
      painter.drawText(QPointF(100, 100), QStringLiteral("First page AAA"));
      printer.newPage();
      painter.drawText(QPointF(100, 100), QStringLiteral("Second page BBB"));
      // Killed here, the job would leave the old file.
      EXPECT_EQ(test::fileBytes(path), QByteArrayLiteral("old file"));
      EXPECT_EQ(hiddenFiles(folder.path()).size(), 1);
      painter.end();
    }
    EXPECT_EQ(hiddenFiles(folder.path()), QStringList());
    const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("First page AAA")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Second page BBB")));
  }
}

// The boxes of a long run's file are put right piece by piece: however the
// pieces fall (a seam inside a box, inside the table), the file comes out
// the same, each page's box exact and every object where the table says.
TEST(PdfPrinter, ExactBoxesComeOutTheSameWhateverPiecesTheFileIsReadIn) {
  test::TempFolder folder;
  const QString drawn = folder.file(QStringLiteral("drawn.pdf"));
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(drawn);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setPageSize(QPageSize(QSizeF(200, 80), QPageSize::Millimeter));
    QPainter painter(&printer);
    for (int page = 0; page < 40; ++page) {
      if (page > 0)
        printer.newPage();
      painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(page + 1));
    }
  }
  const QSizeF points = QSizeF(200, 80) * 72.0 / 25.4;
  QByteArray first;
  for (const qint64 chunk : {qint64(1) << 20, qint64(7), qint64(23), qint64(4096)}) {
    SCOPED_TRACE(chunk);
    const QString mended = folder.file(QStringLiteral("mended-%1.pdf").arg(chunk));
    ASSERT_TRUE(printing::writeExactPageSize(drawn, mended, points, chunk));
    const QByteArray pdf = test::fileBytes(mended);
    if (first.isEmpty())
      first = pdf;
    EXPECT_EQ(pdf, first);
    EXPECT_EQ(pdf.count("/MediaBox [0 0.228346 566.929134 227.000000]"), 40);
    // Every object the table names starts where it says.
    const qsizetype start = pdf.lastIndexOf("startxref");
    const qsizetype xref = pdf.mid(start + 10).split('\n').value(0).toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref"));
    const QList<QByteArray> lines = pdf.mid(xref, start - xref).split('\n');
    int objects = 0;
    for (qsizetype i = 2; i < lines.size(); ++i) {
      if (lines[i].size() < 18 || lines[i].at(17) != 'n')
        continue;
      ++objects;
      EXPECT_TRUE(pdf.mid(lines[i].left(10).toLongLong()).startsWith(QByteArray::number(i - 2) + " 0 obj"))
          << "object " << i - 2;
    }
    EXPECT_GT(objects, 40);
  }
  const QStringList pages =
      pdfText(folder.file(QStringLiteral("mended-7.pdf"))).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 40);
  EXPECT_TRUE(pages[39].contains(QStringLiteral("Page 40")));
}

} // namespace
} // namespace tq
