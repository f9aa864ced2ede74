/*
 * Tests how print settings are loaded, edited, refused and stored, and what bill printing then
 * reads back from the database. Load takes in the printer list, Activate fills the boxes for the
 * template that Caption names, and ok or apply stores them, so a test puts its rows and caption in
 * place before it activates. A scripted user interface supplies the printers and the answers to
 * messages; an answer is queued before the call that shows the message. Tests with ordinary
 * printers share one fixture, while those about a stopped print system or no printer at all build
 * their own objects, because the fixture always installs two printers.
 */
#include "pdf_words.h"

#include "platform/printing/paper_forms.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/calibration_sheet.h"
#include "print/settings/print_offset.h"
#include "print/settings/print_settings.h"
#include "support/account_set_fixture.h"
#include "support/cups_scheduler.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

namespace tq {
namespace {

// Gives each test a fresh account set with one template, 支票, and no scheme row. The settings are
// loaded but not yet activated, so a test can still add rows before it calls Activate.
class PrintSettingsTest : public ::testing::Test {
protected:
  // Returns a value only so that it can initialise a member and thereby run in the middle of
  // construction. Office, added with true, is the printer the tests then find as the current one.
  bool install() {
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")), false);
    ui.addPdfPrinter(QStringLiteral("Office"), folder.file(QStringLiteral("office.pdf")), true);
    return true;
  }

  // The body runs after all members are built, so the printers are already there when Load reads
  // them. A printer added later needs another Load.
  PrintSettingsTest() {
    addTemplate(QStringLiteral("支票"));
    settings.Caption = PrintSettings::kCaptionPrefix + QStringLiteral("支票");
    settings.Load();
  }

  // Stores sideways as -1 or 0, the way the tables here keep their flags. ASSERT_TRUE needs a
  // function returning void and leaves only this helper, so a failed insert marks the test as
  // failed but does not stop its caller.
  void addTemplate(const QString &name, const QString &printer = {}, bool sideways = false,
                   const QString &position = QStringLiteral("靠左")) {
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据模板名称, 打印机名称, 侧向, 进纸位置) "
                                         "VALUES (?, ?, ?, ?)"),
                          {name, printer, sideways ? -1 : 0, position}));
  }
  // Uses paper 8 (A3), so a row made here can be told from the standard scheme, which has paper 9
  // (A4). Columns not named in the insert get the table's own defaults.
  void addScheme(const QString &printer, bool isDefault, const QString &direction = QStringLiteral("正向"),
                 double top = 14) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 打印方案表 (打印机名称, 默认, 纸张编号, 进纸方向, 顶边距) "
                                 "VALUES (?, ?, 8, ?, ?)"),
                  {printer, isDefault ? -1 : 0, direction, top}));
  }
  // Tests address these columns by position, for example 1 for the default flag, 5 for the copies,
  // 7 for the top margin and 9 for the continuous printing error. A column added in the middle
  // would shift them. The order by ID keeps row numbers predictable.
  db::Rows schemeRows() {
    return *db().select(
        QStringLiteral("SELECT 打印机名称, 默认, 纸张编号, 进纸方向, 进纸位置, 份数, 档板位置, "
                       "顶边距, 左边距, 连续纸误差 FROM 打印方案表 ORDER BY ID"));
  }
  db::Database &db() { return set.db(); }

  test::ScriptedUi ui;
  test::TempFolder folder;
  // Members are initialised in the order they are declared. This one has to stay below ui and
  // folder, which install() uses, and above printer and settings, so that the printers exist
  // before either is built.
  bool installed = install();
  test::AccountSetFixture set;
  CurrentPrinter printer;
  // Takes the database and the current printer in its constructor, so set and printer must be
  // declared above it.
  PrintSettings settings{set.db(), printer};
};

TEST_F(PrintSettingsTest, APrinterUsedTheFirstTimeShowsTheStandardSchemeAndPrintStoresItAsTheOneDefault) {
  settings.Activate();
  EXPECT_EQ(settings.printerName(), QStringLiteral("Office")); // the current printer
  EXPECT_EQ(settings.paperText, QStringLiteral("A4"));
  // Guards the index in the next line: a negative value would mean that no paper is selected.
  ASSERT_GE(settings.paper, 0);
  EXPECT_EQ(settings.papers[settings.paper].number, 9);
  EXPECT_EQ(settings.direction, QStringLiteral("正向"));
  EXPECT_EQ(settings.position, QStringLiteral("靠左"));
  EXPECT_EQ(settings.copies, QStringLiteral("1"));
  EXPECT_EQ(settings.baffle, QStringLiteral("10"));
  EXPECT_EQ(settings.top, QStringLiteral("14"));
  EXPECT_EQ(settings.left, QStringLiteral("29"));
  EXPECT_TRUE(settings.calibrationGroupEnabled);
  EXPECT_FALSE(settings.positionEnabled);
  EXPECT_FALSE(settings.calibrationUnlocked);

  // Until here nothing is in the scheme table; ok() writes the values shown above as a row for
  // Office and flags it as the default with -1.
  ASSERT_TRUE(settings.ok());
  EXPECT_TRUE(settings.DialogResult);
  const db::Rows rows = schemeRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.values[0], (QVariantList{QStringLiteral("Office"), -1, 9, QStringLiteral("正向"),
                                          QStringLiteral("靠左"), 1, 10.0, 14.0, 29.0, 0.0}));
  const auto t = *db().select(
      QStringLiteral(
          "SELECT 打印机名称, 纸张大小, 进纸位置, 侧向, 右移, 下移 FROM 票据模板表 WHERE 票据模板名称 = ?"),
      {QStringLiteral("支票")});
  EXPECT_EQ(t.values[0], (QVariantList{QStringLiteral("Office"), QStringLiteral("A4"), QStringLiteral("靠左"),
                                       0, 0.0, 0.0}));

  // What bill printing then hands the preview.
  PreviewEngine engine;
  // Reads back what ok() stored, through the path bill printing uses: paper 9 and one copy come
  // from the scheme, and the forward feed 正向 arrives as orientation 1.
  ASSERT_TRUE(PrinterSchemes(db()).fillPreview(engine, QStringLiteral("支票")));
  EXPECT_EQ(engine.DeviceName, QStringLiteral("Office"));
  EXPECT_EQ(engine.PaperSize, 9);
  EXPECT_EQ(engine.Orientation, 1);
  EXPECT_EQ(engine.Copies, 1);
  EXPECT_EQ(engine.PrintTop, 14);
  EXPECT_EQ(engine.PrintLeft, 29);

  // Cancel after an earlier 打印 ends with False.
  settings.Activate();
  // DialogResult was True from the ok() above, so this shows that an earlier success does not
  // linger.
  settings.cancel();
  EXPECT_FALSE(settings.DialogResult);
}

// Beside another printer, the PDF printer chosen the first time shows and
// stores its own standard calibration, not another printer's.
// With the print system down only the PDF printer is left: the clerk is
// told why before choosing, once and not at every print, and not asked to
// print again, as the PDF printer prints. Told afresh once the print system
// came back and went down again.
TEST(PrintSettingsWithoutPrintSystem, OnlyThePdfPrinterLeftIsExplainedOnce) {
  // The queue can only be added while the scheduler runs. It is stopped before Load, so the
  // settings find a print system that is down and list the PDF printer alone.
  test::CupsScheduler cups;
  if (!cups.started())
    GTEST_SKIP() << cups.why().toStdString();
  ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"))) << cups.why().toStdString();
  cups.stop();
  test::ScriptedUi ui;
  ui.useInstalledPrinters();
  test::AccountSetFixture set;
  CurrentPrinter printer;
  PrintSettings settings{set.db(), printer};
  settings.Caption = PrintSettings::kCaptionPrefix + QStringLiteral("支票");
  settings.Load();
  ASSERT_EQ(settings.printers, QStringList{printing::kPdfPrinterName});
  const std::string told = "连接不上打印服务（CUPS），它可能没有运行，现在只能打印到“PDF 文件”。"
                           "要用打印机打印，请启动打印服务或请系统管理员检查。";
  // One answer for one message: the three activations that follow, up to the return of the print
  // system, must stay silent.
  ui.answer(MsgAnswer::Ok);
  settings.Activate();
  EXPECT_EQ(ui.messageTexts().join(u'|').toStdString(), told);
  settings.Activate();
  // A second settings object stays silent too, so the memory of having told the clerk must outlive
  // a single PrintSettings.
  PrintSettings again{set.db(), printer};
  again.Caption = settings.Caption;
  again.Load();
  again.Activate();
  EXPECT_EQ(ui.messageTexts().join(u'|').toStdString(), told);

  test::CupsScheduler back;
  if (!back.started())
    GTEST_SKIP() << back.why().toStdString();
  ASSERT_TRUE(back.addQueue(QStringLiteral("Office"))) << back.why().toStdString();
  // Loading while a scheduler answers shows no message but ends the silence: the next failure,
  // after back.stop() and another Load, is told again, which makes two messages in all.
  again.Load();
  again.Activate();
  EXPECT_EQ(ui.messageTexts().join(u'|').toStdString(), told);
  back.stop();
  again.Load();
  ui.answer(MsgAnswer::Ok);
  again.Activate();
  EXPECT_EQ(ui.messageTexts().join(u'|').toStdString(), told + "|" + told);
}

TEST_F(PrintSettingsTest, ThePdfPrinterChosenTheFirstTimeShowsAndStoresItsOwnCalibration) {
  // The fixture's constructor has already loaded the printer list, so Load has to run again before
  // the PDF printer can be found in it.
  ui.addPdfFilePrinter();
  settings.Load();
  settings.Activate();
  EXPECT_EQ(settings.printerName(), QStringLiteral("Office"));
  settings.pickPrinter(int(settings.printers.indexOf(printing::kPdfPrinterName)));
  // Office would show 14 and 29 here; picking the printer replaces both margins with the PDF
  // printer's 10 and 10.
  EXPECT_EQ(settings.top, QStringLiteral("10"));
  EXPECT_EQ(settings.left, QStringLiteral("10"));
  ASSERT_TRUE(settings.ok());
  const db::Rows rows = schemeRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.values[0], (QVariantList{printing::kPdfPrinterName, -1, 9, QStringLiteral("正向"),
                                          QStringLiteral("靠左"), 1, 10.0, 10.0, 10.0, 0.0}));
}

TEST_F(PrintSettingsTest, ApplyLeavesThePrinterOneRowAndTheOnlyDefaultFlag) {
  addScheme(QStringLiteral("Bills"), true);
  addScheme(QStringLiteral("Office"), false, QStringLiteral("正向"), 12);
  // Office now has two rows, and two rows carry the default flag. The margin 99 would give away a
  // read of the wrong Office row.
  addScheme(QStringLiteral("Office"), true, QStringLiteral("侧向"), 99);
  // Only the first Office row has the margin 12, so the error of 0.3 sits on the row that is
  // expected to survive.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 打印方案表 SET 连续纸误差 = 0.3 WHERE 顶边距 = 12")));
  settings.Activate();
  settings.pickPrinter(int(settings.printers.indexOf(QStringLiteral("Office"))));
  EXPECT_EQ(settings.top, QStringLiteral("12")); // the printer's first row
  settings.editBox(PrintSettings::Box::Top, QStringLiteral("13.5"));
  ASSERT_TRUE(settings.apply());
  EXPECT_FALSE(settings.applyEnabled);
  const db::Rows rows = schemeRows();
  // Three rows became two: the second Office row is gone, and Bills keeps its row but loses the
  // flag, going from -1 to 0.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.value(0, 0), QStringLiteral("Bills"));
  EXPECT_EQ(rows.value(0, 1), 0);
  EXPECT_EQ(rows.value(1, 0), QStringLiteral("Office"));
  EXPECT_EQ(rows.value(1, 1), -1);
  EXPECT_EQ(rows.value(1, 7), 13.5);
  EXPECT_EQ(rows.value(1, 9), 0.3); // continuous printing's error is kept
}

TEST_F(PrintSettingsTest, BillPrintingGetsTheStandardSchemeOnlyWhenNoRowIsTheDefault) {
  PrinterSchemes schemes(db());
  ASSERT_TRUE(schemes.ensureDefault(QStringLiteral("Office")));
  // Bills has no row of its own, but the Office row already holds the default flag, so this call
  // succeeds without adding anything.
  ASSERT_TRUE(schemes.ensureDefault(QStringLiteral("Bills")));
  const db::Rows rows = schemeRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.values[0], (QVariantList{QStringLiteral("Office"), -1, 9, QStringLiteral("正向"),
                                          QStringLiteral("靠左"), 1, 10.0, 14.0, 29.0, 0.0}));
}

TEST_F(PrintSettingsTest, NonNumericBoxesAreRefusedAndNothingIsStored) {
  settings.Activate();
  struct Case {
    PrintSettings::Box box;
    QString text;
    QString message;
  };
  // Copies must be a whole number above 0, so 1.5 is refused there. The offsets and margins may
  // have fractions, but an empty box, a decimal comma or a doubled sign is refused.
  const Case cases[] = {
      {PrintSettings::Box::Copies, QStringLiteral("two"), QStringLiteral("份数必须是大于0的整数！")},
      {PrintSettings::Box::Copies, QStringLiteral("1.5"), QStringLiteral("份数必须是大于0的整数！")},
      {PrintSettings::Box::MoveRight, QString(), QStringLiteral("向右调整必须是数字！")},
      {PrintSettings::Box::MoveDown, QStringLiteral("1,5"), QStringLiteral("向下调整必须是数字！")},
      {PrintSettings::Box::Top, QStringLiteral("x"), QStringLiteral("顶边距必须是数字！")},
      {PrintSettings::Box::Left, QStringLiteral("--1"), QStringLiteral("左边距必须是数字！")}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Refills the boxes from the stored values, so the bad text of the previous case is gone and
    // each case has exactly one wrong box.
    settings.Activate();
    settings.editBox(c.box, c.text);
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(settings.ok());
    EXPECT_EQ(ui.lastMessage().text, c.message);
    EXPECT_FALSE(settings.DialogResult);
    // The boxes are checked before anything is written; a refusal must not leave a half-stored
    // scheme.
    EXPECT_EQ(schemeRows().size(), 0);
  }
  // The offset buttons refuse a box without a number and step whole millimetres.
  settings.Activate();
  settings.editBox(PrintSettings::Box::MoveRight, QStringLiteral("abc"));
  ui.answer(MsgAnswer::Ok);
  settings.stepMoveRight(1);
  EXPECT_EQ(settings.moveRight, QStringLiteral("abc"));
  // A step adds one to the number as it stands and keeps its fraction: 1.5 becomes 2.5, not 2 or
  // 3. The untouched downward offset goes below zero, to -1.
  settings.editBox(PrintSettings::Box::MoveRight, QStringLiteral("1.5"));
  settings.stepMoveRight(1);
  EXPECT_EQ(settings.moveRight, QStringLiteral("2.5"));
  settings.stepMoveDown(-1);
  EXPECT_EQ(settings.moveDown, QStringLiteral("-1"));
}

// The offsets typed with an input method's full-width digits and signs read
// as the numbers they show, in the settings and in the preview's nudge box.
TEST_F(PrintSettingsTest, FullWidthOffsetsReadAsTheirNumbers) {
  settings.Activate();
  settings.editBox(PrintSettings::Box::MoveRight, QStringLiteral("１．５"));
  settings.editBox(PrintSettings::Box::MoveDown, QStringLiteral("－２"));
  settings.editBox(PrintSettings::Box::Copies, QStringLiteral("３"));
  ASSERT_TRUE(settings.ok()) << ui.messageTexts().join('|').toStdString();
  const auto t = *db().select(QStringLiteral("SELECT 右移, 下移 FROM 票据模板表 WHERE 票据模板名称 = ?"),
                              {QStringLiteral("支票")});
  // Compared as numbers, so the full-width text must have been converted before it was stored.
  // Both values are exact in binary, which makes the plain comparison sound.
  EXPECT_EQ(t.values[0], (QVariantList{1.5, -2.0}));
  EXPECT_EQ(schemeRows().value(0, 5).toInt(), 3);

  PrintOffset offset;
  offset.Activate();
  offset.topText = QStringLiteral("１２");
  offset.leftText = QStringLiteral("－３．５");
  ASSERT_TRUE(offset.ok());
  EXPECT_EQ(offset.TopValue, 12);
  EXPECT_EQ(offset.LeftValue, -3.5);
}

TEST_F(PrintSettingsTest, DirectionBaffleAndLockEnableWhatTheyGovern) {
  settings.Activate();
  // Cleared by hand, so that the check further down can show that picking a direction sets it
  // again.
  settings.applyEnabled = false;
  settings.pickDirection(QStringLiteral("侧向"));
  EXPECT_FALSE(settings.calibrationGroupEnabled);
  EXPECT_TRUE(settings.positionEnabled);
  EXPECT_TRUE(settings.applyEnabled);
  settings.pickDirection(QStringLiteral("正向"));
  EXPECT_TRUE(settings.calibrationGroupEnabled);
  EXPECT_FALSE(settings.positionEnabled);

  // The baffle starts at 10, so the first pick of 15 is a change and warns. The second pick
  // changes nothing and must not warn, hence the single answer.
  ui.answer(MsgAnswer::Ok);
  settings.pickBaffle(QStringLiteral("15"));
  settings.pickBaffle(QStringLiteral("15"));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("档板位置已改变，请重新校准！")});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);

  // A change of the copies alone leaves 应用 as it was.
  settings.applyEnabled = false;
  settings.editBox(PrintSettings::Box::Copies, QStringLiteral("2"));
  EXPECT_FALSE(settings.applyEnabled);

  settings.pressLock();
  EXPECT_TRUE(settings.calibrationUnlocked);
  settings.pressLock();
  EXPECT_FALSE(settings.calibrationUnlocked);
}

TEST_F(PrintSettingsTest, TemplatesOwnFeedAndPrinterWinOverTheScheme) {
  // No printer on the template: the one default scheme's printer is chosen.
  addScheme(QStringLiteral("Bills"), true, QStringLiteral("正向"));
  settings.Activate();
  EXPECT_EQ(settings.printerName(), QStringLiteral("Bills"));
  EXPECT_EQ(settings.paperText, QStringLiteral("A4")); // the template's empty paper falls back
  // A known number gives its paper's name without touching paperText. An unknown one such as 4242
  // gives A4 as the fallback and leaves the selected paper alone.
  EXPECT_EQ(settings.PaperName(8), QStringLiteral("A3"));
  EXPECT_EQ(settings.paperText, QStringLiteral("A4"));
  EXPECT_EQ(settings.PaperName(4242), QStringLiteral("A4"));
  EXPECT_EQ(settings.papers[settings.paper].name, QStringLiteral("A3")); // left as it was

  // Office has no scheme row and Bills still holds the default, so the printer, the side feed and
  // the position below can only come from this template.
  addTemplate(QStringLiteral("汇票"), QStringLiteral("Office"), true, QStringLiteral("居中"));
  settings.Caption = PrintSettings::kCaptionPrefix + QStringLiteral("汇票");
  settings.Activate();
  EXPECT_EQ(settings.printerName(), QStringLiteral("Office"));
  EXPECT_EQ(settings.direction, QStringLiteral("侧向"));
  EXPECT_EQ(settings.position, QStringLiteral("居中"));
  EXPECT_TRUE(settings.positionEnabled);

  // A printer that is gone gives way to the current printer.
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE 票据模板表 SET 打印机名称 = 'Gone' WHERE 票据模板名称 = '汇票'")));
  // Bills still has the default scheme, yet the current printer is taken: the default scheme
  // decides only when the template names no printer, not when the named one is missing.
  settings.Activate();
  EXPECT_EQ(settings.printerName(), QStringLiteral("Office"));
}

TEST_F(PrintSettingsTest, CalibrationSheetShowsItsTextsAndLinesTenMillimetresIntoThePrintableArea) {
  settings.Activate();
  // The question comes before any output, so Cancel must leave the job list empty.
  ui.answer(MsgAnswer::Cancel);
  EXPECT_FALSE(settings.printCalibration());
  EXPECT_TRUE(ui.printJobs().empty());

  // The first answer accepts the question, the second closes the closing hint about measuring the
  // lines with a ruler.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  ASSERT_TRUE(settings.printCalibration());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("利用直尺测量校准线，将校准值填入顶边距和左边距。"));
  ASSERT_EQ(ui.printJobs().size(), 1u);
  const auto &job = ui.printJobs().front();
  EXPECT_EQ(job.setup.printer, QStringLiteral("Office"));
  const QString pdf = job.outputPath;
  // Keeps a copy of the sheet for viewing when TQ_GRAB_DIR is set. QFile::copy does not overwrite,
  // so a copy from an earlier run stays as it is.
  if (const QString dir = qEnvironmentVariable("TQ_GRAB_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
    QFile::copy(pdf, QDir(dir).filePath(QStringLiteral("calibration_sheet.pdf")));

  // The sheet is laid out from the corner of the printable area, while words and pixels are found
  // from the corner of the page. This offset links the two and is taken from the job's own setup.
  const QPointF origin =
      printing::pdfDialogPrinter(job.setup)->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();

  const QList<test::PdfWord> words = test::pdfWords(pdf);
  ASSERT_EQ(words.size(), 2);
  EXPECT_EQ(words[0].text, CalibrationSheet::kTopText);
  EXPECT_EQ(words[1].text, CalibrationSheet::kLeftText);
  // The expected place works out to about 28.2 mm across and 11.0 mm down from the printable
  // corner.
  EXPECT_NEAR(words[0].left - origin.x(), 1600 / 56.6929, 0.2);
  EXPECT_NEAR(words[0].top - origin.y(), 624 / 56.6929, 0.2);
  EXPECT_NEAR(words[1].left - origin.x(), 10, 0.2);

  // The lines, on the sheet rendered at 254 dots per inch (10 dots per mm).
  QProcess run;
  // Has no suffix because pdftoppm adds .png itself; with -singlefile it adds no page number
  // either, so the image is loaded from sheet.png.
  const QString png = folder.file(QStringLiteral("sheet"));
  run.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, png});
  ASSERT_TRUE(run.waitForFinished(30000));
  const QImage sheet(png + QStringLiteral(".png"));
  ASSERT_FALSE(sheet.isNull());
  // Takes millimetres from the printable corner and looks one pixel to either side, as a thin line
  // may be rounded to a neighbouring column. With the origin at 0, dark(10, 25) tests pixels 99 to
  // 101 in row 250.
  const auto dark = [&](double xMm, double yMm) {
    const int x = qRound((origin.x() + xMm) * 10), y = qRound((origin.y() + yMm) * 10);
    for (int dx = -1; dx <= 1; ++dx)
      if (qGray(sheet.pixel(x + dx, y)) < 128)
        return true;
    return false;
  };
  // The samples lie just inside 20 and 40 mm, so each line must cover that stretch. The points at
  // 45 mm show that it ends before there, and (15, 25) that the space between the lines is blank.
  for (double along : {20.5, 25.0, 39.5}) {
    EXPECT_TRUE(dark(10, along)) << "left line at " << along; // vertical, x = 10 mm
    EXPECT_TRUE(dark(along, 10)) << "top line at " << along;  // horizontal, y = 10 mm
  }
  EXPECT_FALSE(dark(10, 45));
  EXPECT_FALSE(dark(45, 10));
  EXPECT_FALSE(dark(15, 25));
}

TEST(PrintSettingsWithoutPrinters, SaysSoAndAppliesNothing) {
  test::ScriptedUi ui;
  test::AccountSetFixture set;
  CurrentPrinter printer;
  PrintSettings settings(set.db(), printer);
  settings.Caption = PrintSettings::kCaptionPrefix + QStringLiteral("支票");
  settings.Load();
  // Activate and ok() each show the message, so two answers are needed.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  settings.Activate();
  EXPECT_FALSE(settings.ok());
  EXPECT_EQ(ui.messageTexts(), (QStringList{QStringLiteral("没有安装打印机，请先安装打印机。"),
                                            QStringLiteral("没有安装打印机，请先安装打印机。")}));
  // Without a printer no standard scheme may be stored either, since its row would have no printer
  // to belong to.
  EXPECT_EQ(set.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 打印方案表")).toInt(), 0);
}

} // namespace
} // namespace tq
