/*
 * Drives the continuous bill print window the way a clerk does, against a test database, a
 * scripted PDF printer and a scripted message box. A test adds records, opens the window on them,
 * presses BtnPrint and then reads what came out: the engine's pages and texts, the dialog's
 * labels, or the words of the finished PDF. The window's two hooks, runProgress and showPreview,
 * must be set before the run. The first either shows the real progress dialog or steps the job in
 * a plain loop, the second stands in for the modal preview. The last tests go through the opener
 * or a neighbouring window to check records, rights, layout and printer choice.
 */
#include "../../print/pdf_words.h"
#include "continuous_fixture.h"

#include "bill/bill_commands.h"
#include "bill/bill_windows.h"
#include "bill/continuous/continuous_progress_dialog.h"
#include "bill/continuous/frm_bill_continuous_print.h"
#include "bill/frm_bill_bill_form.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/printing/paper_numbers.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "platform/ui/program_folder.h"
#include "print/preview/document_printer.h"
#include "print/preview/frm_preview.h"
#include "print/print_windows.h"
#include "print/settings/printer_schemes.h"
#include "support/grab.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace tq;
using namespace tq::bill;

namespace {

// Adds a second text box and a window factory to the shared fixture. The window takes over the
// fixture's print object, so a new window needs a fresh open() first.
class FrmContinuousPrintTest : public test::ContinuousFixture {
protected:
  void SetUp() override {
    ContinuousFixture::SetUp();
    // The second rectangle is the print box in millimetres. Later tests measure against it: 120
    // across and 50.5 down, beside the payee's box at 20 and 10.
    text(QStringLiteral("备注"), {20, 60, 300, 24}, {120, 50.5, 60, 8});
  }
  // Calls open() before moving print into the window, because the move leaves the fixture's own
  // pointer empty. The defaults mean no selected rows, which leaves the third range button
  // disabled.
  std::unique_ptr<FrmBill_ContinuousPrint> window(const QList<int> &selected = {}, bool preselect = false) {
    open();
    auto w = std::make_unique<FrmBill_ContinuousPrint>(std::move(print), selected, preselect);
    w->print().usePrinter(*printer);
    // Replaces the modal preview with a counter. Without this a run would stop in the preview's
    // event loop and the click on BtnPrint would not return.
    w->showPreview = [this] { ++previews; };
    return w;
  }
  // Runs that got as far as the preview. A refused run leaves it unchanged.
  int previews = 0;
};

TEST_F(FrmContinuousPrintTest, TheWindowOpensOnThePrinterThePaperAndEveryRecord) {
  addRecords({"甲", "乙", "丙"});
  auto w = window();
  w->show();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("连续套打 - 进账单"));
  EXPECT_EQ(w->LblPaper()->text(), QStringLiteral("进账单 - 200 mm X 80 mm"));
  EXPECT_EQ(w->CmbPrinter()->currentText(), QStringLiteral("Bills"));
  EXPECT_TRUE(w->RadioButton1(0)->isChecked());
  EXPECT_FALSE(w->DitEdit()->isEnabled());
  EXPECT_TRUE(w->RadioButton2(0)->isChecked());
  EXPECT_FALSE(w->PartBox()->isEnabled());
  EXPECT_FALSE(w->RadioButton2(2)->isEnabled()) << "no selected rows";
  EXPECT_EQ(w->FEdit()->text(), QStringLiteral("1"));
  EXPECT_EQ(w->LEdit()->text(), QStringLiteral("3"));
  test::grabWidget(w.get(), QStringLiteral("continuous_print_window"));

  // The second button of each group switches its own inputs on: the error value for the first
  // group, the from and to rows for the second. Going back to button 0 must switch the row inputs
  // off again.
  w->RadioButton1(1)->click();
  w->RadioButton2(1)->click();
  EXPECT_TRUE(w->DitEdit()->isEnabled());
  EXPECT_TRUE(w->PartBox()->isEnabled());
  w->RadioButton2(0)->click();
  EXPECT_FALSE(w->PartBox()->isEnabled());
}

// Uses 300 records so that a page is worth less than one percent. A skipped percentage is then the
// dialog's doing and not a result of too few pages.
TEST_F(FrmContinuousPrintTest, ALongRunShowsEveryPercentageOnTheWay) {
  QStringList payees;
  for (int i = 0; i < 300; ++i)
    payees << QStringLiteral("收款人%1").arg(i);
  addRecords(payees);
  auto w = window();
  w->show();
  QStringList shown, cut;
  // The bar, slow to paint, is painted a few times a second, not at every
  // percentage.
  struct PaintCount : QObject {
    // Declared outside runProgress so that the count outlives the dialog. The comparison adds 1
    // for a paint event and 0 otherwise, and returning false lets the bar handle the event as
    // usual.
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
      paints += e->type() == QEvent::Paint;
      return false;
    }
  } bar;
  QElapsedTimer run;
  w->runProgress = [&](ContinuousPrintJob &job) {
    ContinuousProgressDialog dialog(job, w.get());
    dialog.bar()->installEventFilter(&bar);
    QObject::connect(dialog.timer(), &QTimer::timeout, &dialog, [&] {
      QLabel *text = dialog.textLabel();
      // Notes a text only when it differs from the last one, so neighbours in the list are
      // distinct and positions can be compared with percentages. The empty check comes first
      // because back() needs an element.
      if (shown.isEmpty() || shown.back() != text->text())
        shown << text->text();
      // A larger font while it is open still shows each text whole.
      if (shown.size() == 2 && dialog.font().pointSizeF() < 20) {
        // Happens once, at the second text: after it the size is 24, which fails the test for less
        // than 20. The early return skips measuring on this tick, before the layout has taken up
        // the new font.
        QFont larger = dialog.font();
        larger.setPointSizeF(24);
        dialog.setFont(larger);
        return;
      }
      // Each text shows whole.
      if (text->width() < text->sizeHint().width() || text->height() < text->sizeHint().height())
        cut << text->text();
    });
    // Started just before the event loop, so building the dialog does not lengthen the time that
    // the paint limit is worked out from.
    run.start();
    dialog.exec();
    return dialog.JobIncomplete();
  };
  QTest::mouseClick(w->BtnPrint(), Qt::LeftButton);
  ASSERT_EQ(engine().PageCount, 300);
  // However many pages a turn of the dialog takes, no percentage is skipped.
  const qsizetype first = shown.indexOf(QStringLiteral("正在生成... 20%"));
  // indexOf gives -1 when the text never appeared, and the positions below would then mean
  // nothing, so the test stops here.
  ASSERT_GE(first, 0) << shown.join('|').toStdString();
  // Position follows percentage: 21 is looked up at first + 1 and 99 at first + 79. One skipped
  // text shifts all later ones, and value() yields an empty string past the end, so a short list
  // fails without crashing.
  for (int p = 21; p <= 99; ++p)
    EXPECT_EQ(shown.value(first + p - 20), QStringLiteral("正在生成... %1%").arg(p));
  EXPECT_TRUE(cut.isEmpty()) << cut.join('|').toStdString();
  // Allows one paint for every 40 ms plus four for opening and closing. A run of 2000 ms may paint
  // 2000 / 40 + 4 = 54 times, far fewer than one paint per page would give.
  EXPECT_LE(bar.paints, run.elapsed() / 40 + 4) << run.elapsed() << " ms";
}

// Every run's dialog shows the program folder's PreView.ico, the style's
// picture without it, and the new picture once the file is replaced.
TEST_F(FrmContinuousPrintTest, EachRunsDialogShowsTheProgramsPictureOrTheStyles) {
  addRecords({"Northwind"});
  test::TempFolder folder;
  // Resets the program folder however the test ends, including an early return from an ASSERT. It
  // is declared after the temporary folder, so it is destroyed first and the path is reset while
  // that folder object still exists.
  struct Restore {
    ~Restore() { ProgramFolder::setPath(QString()); }
  } restore;
  ProgramFolder::setPath(folder.path());
  auto w = window();
  w->show();
  QImage shown;
  w->runProgress = [&](ContinuousPrintJob &job) {
    ContinuousProgressDialog dialog(job, w.get());
    // Finds the picture by searching the labels for one that holds a pixmap, so the test does not
    // depend on the label's name. Labels with text alone have a null pixmap and are passed over.
    for (const QLabel *label : dialog.findChildren<QLabel *>())
      if (!label->pixmap().isNull())
        shown = label->pixmap().toImage();
    dialog.exec();
    return dialog.JobIncomplete();
  };
  const auto run = [&] {
    // Cleared before each run, so a dialog without a picture gives an empty image and not the one
    // left from the run before.
    shown = QImage();
    QTest::mouseClick(w->BtnPrint(), Qt::LeftButton);
    return shown;
  };
  const QImage style =
      QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32).toImage();
  EXPECT_EQ(run(), style);
  // Run twice without a picture file, to show that the style's icon is also used again on a later
  // run.
  EXPECT_EQ(run(), style);
  // Writes the picture under bin in the program folder and overwrites the one from the call
  // before. An ASSERT in here leaves only this lambda, so a failed write shows up in the pixel
  // checks as well.
  const auto picture = [&](QColor colour, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    // Named as the system spells it at times: found without regard to case.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("bin"))));
    ASSERT_TRUE(image.save(folder.file(QStringLiteral("bin/preview.ico")), "ICO"));
  };
  picture(Qt::red, 32);
  EXPECT_EQ(run().pixel(16, 16), QColor(Qt::red).rgb());
  // The second picture differs in colour and in size. Seeing blue proves that the file is read
  // again for the new run, and pixel 16, 16 lies inside the picture whether or not it is scaled to
  // 32.
  picture(Qt::blue, 48);
  EXPECT_EQ(run().pixel(16, 16), QColor(Qt::blue).rgb());
  EXPECT_EQ(previews, 4);
  w->reject();
}

TEST_F(FrmContinuousPrintTest, PreviewRunsTheJobInItsProgressDialogAndPrintsWhereTheTemplateSays) {
  addRecords({"Northwind", "Contoso", "Fabrikam"});
  // Gives each record a note built from its ID, N1 to N3, so that the words on a PDF page can be
  // matched to the record they came from.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"%1\" SET \"备注\" = 'N' || ID").arg(Table)));
  auto w = window();
  w->show();
  QStringList shown;
  int maxBar = 0;
  w->runProgress = [&](ContinuousPrintJob &job) {
    ContinuousProgressDialog dialog(job, w.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("生成连续套打"));
    // The dialog steps itself from its timer until the job ends.
    QObject::connect(dialog.timer(), &QTimer::timeout, &dialog, [&] {
      shown << dialog.textLabel()->text();
      maxBar = qMax(maxBar, dialog.bar()->value());
      // Takes the pictures on the third tick, while the job is still under way and the bar stands
      // between two moves.
      if (shown.size() == 3) {
        test::grabWidget(&dialog, QStringLiteral("continuous_print_progress"));
        // Between its moves the bar is still drawn whenever the dialog is
        // (uncovered, grabbed): not left out as a blank of one colour.
        const QImage shot = dialog.grab().toImage();
        // The bar's rectangle is in the dialog's coordinates, so it can be used directly on the
        // grabbed picture. A drawn bar has at least two colours, frame or fill against background,
        // while a blank has one.
        const QRect at = dialog.bar()->geometry();
        QSet<QRgb> colours;
        for (int y = at.top(); y <= at.bottom(); ++y)
          for (int x = at.left(); x <= at.right(); ++x)
            colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 1) << "the bar is missing from the dialog's picture";
      }
    });
    dialog.exec();
    return dialog.JobIncomplete();
  };
  QTest::mouseClick(w->BtnPrint(), Qt::LeftButton);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(maxBar, 80) << "the last of three pages starts at 80 percent";
  EXPECT_EQ(engine().PageCount, 3);
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();

  // A second job in the same window previews only its own pages.
  w->setRange(ContinuousPrintJob::Range::Part);
  // Rows count from 1 and both ends are included: 2 to 3 gives two pages, the first being Contoso.
  // Leftover pages from the first run would show here as a count above 2.
  w->FEdit()->setText(QStringLiteral("2"));
  w->LEdit()->setText(QStringLiteral("3"));
  QTest::mouseClick(w->BtnPrint(), Qt::LeftButton);
  EXPECT_EQ(previews, 2);
  EXPECT_EQ(engine().PageCount, 2);
  EXPECT_EQ(pageTexts(0).first(), QStringLiteral("Contoso"));

  // Printed from the preview: the preview's print command takes the scheme
  // the job stored.
  w->setRange(ContinuousPrintJob::Range::All);
  // Composes all three records again, because the engine still holds the two pages of the partial
  // run.
  QTest::mouseClick(w->BtnPrint(), Qt::LeftButton);
  // The stored scheme has to be filled into the engine before PrintDoc, which prints with the
  // settings it finds there.
  ASSERT_TRUE(PrinterSchemes(db()).fillPreview(engine(), T));
  ASSERT_TRUE(DocumentPrinter(engine(), *printer).PrintDoc());
  ASSERT_EQ(ui.printJobs().size(), 1u);
  const QString pdf = ui.printJobs().front().outputPath;
  // The scripted PDF printer is the program's own: its printable area.
  const std::unique_ptr<QPrinter> probe = printing::pdfDialogPrinter(ui.printJobs().front().setup);
  const QPointF origin = probe->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
  EXPECT_EQ(test::pdfPageCount(pdf), 3);
  const QList<test::PdfWord> words = test::pdfWords(pdf);
  const QStringList payees{"Northwind", "Contoso", "Fabrikam"};
  for (int page = 1; page <= 3; ++page) {
    // These point into the words list, which stays unchanged while they are used. Both must be
    // found on the same page, otherwise the differences below would mix two records.
    const test::PdfWord *payee = nullptr, *note = nullptr;
    for (const test::PdfWord &word : words) {
      if (word.page != page)
        continue;
      if (word.text == payees.at(page - 1))
        payee = &word;
      if (word.text == QStringLiteral("N%1").arg(page))
        note = &word;
    }
    ASSERT_TRUE(payee && note) << page;
    // Each page holds its own record, laid out as the template places it:
    // 100 mm across and 40.5 mm down between the two boxes.
    EXPECT_NEAR(note->left - payee->left, 100, 0.3) << page;
    EXPECT_NEAR(note->top - payee->top, 40.5, 0.3) << page;
    // Moved by 10 less the printer's measured left margin of the stored
    // scheme (29 mm), from the corner of the printable area.
    EXPECT_NEAR(payee->left, origin.x() + 20 + 10 - 29, 0.3) << page;
  }
  w->reject();
}

// The default scheme and the template say A4 in side feed, centred, as a
// single bill printed with it leaves them. 预览 in the run's window, then 打印 in the preview and
// 打印 in the settings dialog, which shows that sheet: the run prints on it
// in landscape, whatever the template's own size and shape.
TEST_F(FrmContinuousPrintTest, ThePreviewsPrintTakesThePaperAndOrientationTheSettingsShow) {
  // Registers the print windows so that the preview's print command can open the settings dialog.
  // Here showPreview is left alone and the real preview comes up.
  registerPrintWindows();
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"打印方案表\" (\"打印机名称\", \"默认\", \"纸张编号\", "
                                       "\"进纸方向\", \"进纸位置\", \"份数\", \"顶边距\", \"左边距\") "
                                       "VALUES ('Bills', -1, ?, '侧向', '居中', 1, 10, 10)"),
                        {printing::kPaperA4}));
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE \"票据模板表\" SET \"打印机名称\" = 'Bills', \"纸张大小\" = 'A4', "
                               "\"侧向\" = -1, \"进纸位置\" = '居中'")));
  addRecords({"Northwind", "Contoso"});
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"%1\" SET \"备注\" = 'N' || ID").arg(Table)));
  // One bill much smaller than the sheet and one that nearly fills it. Both fit on A4 in
  // landscape, 297 by 210 mm, so the sheet must come out the same for both.
  const QList<QSizeF> templates{{200, 80}, {280, 200}};
  for (const QSizeF &page : templates) {
    SCOPED_TRACE(page.width());
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"票据模板表\" SET \"页宽\" = ?, \"页高\" = ?"),
                          {page.width(), page.height()}));
    ui.clearRecords();
    // Read after clearRecords, so the check below counts exactly the one job that this pass adds,
    // whatever the clearing leaves in the list.
    const std::size_t jobsBefore = ui.printJobs().size();
    open();
    FrmBill_ContinuousPrint w(std::move(print), {}, false);
    w.print().usePrinter(*printer);
    w.show();
    // The modal windows are found as they come up: the preview, and over it
    // the settings dialog its 打印 opens.
    QString paperShown, directionShown;
    bool previewed = false;
    QTimer settingsPoll;
    settingsPoll.setInterval(10);
    // Runs inside the nested event loop of the settings dialog, since the code that opened it is
    // blocked until it closes. It reads the two boxes before pressing BtnOK, as the dialog may be
    // gone afterwards.
    QObject::connect(&settingsPoll, &QTimer::timeout, [&] {
      QWidget *m = QApplication::activeModalWidget();
      if (!m || m->objectName() != QStringLiteral("Frm票据打印_打印设置"))
        return;
      settingsPoll.stop();
      paperShown = m->findChild<QComboBox *>(QStringLiteral("CmbPaper"))->currentText();
      directionShown = m->findChild<QComboBox *>(QStringLiteral("CmbPath"))->currentText();
      m->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    });
    QTimer previewPoll;
    previewPoll.setInterval(10);
    QObject::connect(&previewPoll, &QTimer::timeout, [&] {
      auto *preview = qobject_cast<FrmPreview *>(QApplication::activeModalWidget());
      if (!preview)
        return;
      // Stopped before anything else, because the print command opens another modal loop in which
      // this timer would go on firing.
      previewPoll.stop();
      previewed = true;
      // Has to be running before the print command is given: that call does not return until the
      // settings dialog is answered, and this timer is what answers it.
      settingsPoll.start();
      preview->execute(QStringLiteral("打印"));
      preview->execute(QStringLiteral("退出"));
      // Closes the preview if the exit command left it open, so the click on BtnPrint can return.
      if (preview->isVisible())
        preview->reject();
    });
    previewPoll.start();
    QTest::mouseClick(w.BtnPrint(), Qt::LeftButton);
    // Stops both timers even if no window came up, so that neither can act on a window of the next
    // pass.
    previewPoll.stop();
    settingsPoll.stop();
    w.reject();
    ASSERT_TRUE(previewed);
    EXPECT_EQ(paperShown, QStringLiteral("A4"));
    EXPECT_EQ(directionShown, QStringLiteral("侧向"));
    ASSERT_EQ(ui.printJobs().size(), jobsBefore + 1);
    const QString pdf = ui.printJobs().back().outputPath;
    const QList<QSizeF> sizes = test::pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2);
    for (const QSizeF &s : sizes) {
      EXPECT_NEAR(s.width(), 297, 0.5);
      EXPECT_NEAR(s.height(), 210, 0.5);
    }
    // Each bill whole on its sheet: centred down the 210 mm side feed.
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    // Half of the height left over, cut to whole millimetres: (210 - 80) / 2 = 65 for the small
    // bill and (210 - 200) / 2 = 5 for the large one. The payee is then expected at 75 and 15 mm,
    // the note at 115.5 and 55.5 mm.
    const double down = std::trunc((210 - page.height()) / 2);
    for (int p = 1; p <= 2; ++p) {
      const test::PdfWord *payee = nullptr, *note = nullptr;
      for (const test::PdfWord &word : words) {
        if (word.page != p)
          continue;
        if (word.text == (p == 1 ? QStringLiteral("Northwind") : QStringLiteral("Contoso")))
          payee = &word;
        if (word.text == QStringLiteral("N%1").arg(p))
          note = &word;
      }
      ASSERT_TRUE(payee && note) << p;
      EXPECT_NEAR(note->left, 120, 1) << p;
      EXPECT_NEAR(payee->top, down + 10, 1.5) << p;
      EXPECT_NEAR(note->top, down + 50.5, 1.5) << p;
    }
  }
}

TEST_F(FrmContinuousPrintTest, ClosingTheWindowRemovesThePaperForm) {
  addRecords({"甲"});
  auto w = window();
  w->show();
  // Steps the job without a dialog until it reports something other than Running, then passes on
  // whether it was left incomplete, as the dialog's version does.
  w->runProgress = [](ContinuousPrintJob &job) {
    while (job.GenerateStep() == ContinuousPrintJob::Tick::Running) {
    }
    return job.JobIncomplete();
  };
  w->BtnPrint_Click();
  EXPECT_EQ(previews, 1);
  // Checked before closing as well, so that the 0 afterwards shows a form being removed and not
  // one that was never added. The window object survives reject(), so its print can still be
  // asked.
  EXPECT_GT(w->print().NumberPrt(T), 0);
  w->reject();
  EXPECT_EQ(w->print().NumberPrt(T), 0);
}

TEST_F(FrmContinuousPrintTest, TheOpenerTakesTheQueryWindowsRecordsAndSelection) {
  registerBillWindows();
  addRecords({"甲", "乙", "丙"});
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Template;
  r.window = FrmBill_ContinuousPrint::windowName();
  r.name = T;
  r.mode = QStringLiteral("票据查询");
  r.caption = QStringLiteral("连续套打 - ") + T;
  // The bound 1 leaves IDs 3 and 2, which is why the last row reads 2. The selection is one row of
  // that result, and the preselect flag makes the window start on the selected range.
  r.arguments = {
      {"recordSql", QStringLiteral("SELECT * FROM \"%1\" WHERE ID > ? ORDER BY ID DESC").arg(Table)},
      {"recordBindings", QVariantList{1}},
      {"selectedRows", QVariantList{1}},
      {"preselectSelected", true},
      {"currentRow", 0}};
  bool seen = false;
  // Queued before open(), which blocks while the window is modal, so the checks run inside that
  // window's event loop.
  QTimer::singleShot(0, [&] {
    auto *w = qobject_cast<FrmBill_ContinuousPrint *>(QApplication::activeModalWidget());
    ASSERT_TRUE(w);
    // An ASSERT in the lambda ends only the lambda. This flag lets the test body tell that the
    // window was really found.
    seen = true;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("连续套打 - 进账单"));
    EXPECT_EQ(w->LEdit()->text(), QStringLiteral("2"));
    EXPECT_TRUE(w->RadioButton2(2)->isChecked());
    test::grabWidget(w, QStringLiteral("continuous_print_selected"));
    w->reject();
  });
  EXPECT_TRUE(data::Opener::instance().open(r));
  EXPECT_TRUE(seen);

  // A statement that would write is refused before the window opens.
  r.arguments[QStringLiteral("recordSql")] = QStringLiteral("DELETE FROM \"%1\"").arg(Table);
  r.arguments[QStringLiteral("recordBindings")] = QVariantList{};
  // The answer is queued ahead of the call, since the refusal shows its message before open()
  // returns. The row count at the end proves that the DELETE never ran.
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(data::Opener::instance().open(r));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("连续套打只能读取记录。")});
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(Table)).toInt(), 3);
}

// A run prints bills: a user whose 票据打印 is unticked gets no window, and
// one whose right goes while the window is open composes and prints nothing.
TEST_F(FrmContinuousPrintTest, AUserWithoutTheBillPrintingRightPrintsNoRun) {
  registerBillWindows();
  addRecords({"甲", "乙"});
  const QString refused = QStringLiteral("用户\"系统管理员\"没有\"票据打印\"权限！");
  auto w = window();
  w->show();
  int runs = 0;
  w->runProgress = [&runs](ContinuousPrintJob &) {
    ++runs;
    return false;
  };
  // Takes the right away in the database while the window is already open, so the refusal can only
  // come from a check made when BtnPrint is pressed.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0")));
  ui.answer(MsgAnswer::Ok);
  QTest::mouseClick(w->BtnPrint(), Qt::LeftButton);
  EXPECT_EQ(ui.messageTexts(), QStringList{refused});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(previews, 0);
  w->reject();

  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Template;
  r.window = FrmBill_ContinuousPrint::windowName();
  r.name = T;
  r.mode = QStringLiteral("票据查询");
  r.arguments = {{"recordSql", QStringLiteral("SELECT * FROM \"%1\"").arg(Table)}};
  bool opened = false;
  // Looks for a window that should not be there and closes it if found, so a failure is reported
  // and the test does not hang in a modal loop.
  QTimer::singleShot(0, [&opened] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  // Drops the first refusal from the record, so that the message checked below is the opener's
  // own.
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(data::Opener::instance().open(r));
  QCoreApplication::processEvents(); // the timer, had no window run it
  EXPECT_FALSE(opened);
  EXPECT_EQ(ui.messageTexts(), QStringList{refused});
  EXPECT_TRUE(ui.printJobs().empty());
}

TEST_F(FrmContinuousPrintTest, TheOpenerPrintsTheWorkingSetsRowsAsTheyStand) {
  registerBillWindows();
  addRecords({"甲", "乙"});
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Template;
  r.window = FrmBill_ContinuousPrint::windowName();
  r.name = T;
  r.mode = QStringLiteral("票据查询");
  // Unsaved: 甲 deleted, 乙 edited, a new row added.
  r.arguments = {{"recordSql", QStringLiteral("SELECT * FROM \"%1\" ORDER BY ID").arg(Table)},
                 {"recordFields", QStringList{"ID", "收款人", "备注"}},
                 {"recordRows", QVariantList{QVariantList{2, "乙改", "x"}, QVariantList{QVariant(), "新行"}}},
                 {"selectedRows", QVariantList{1}}};
  // Collects the first text of each composed page: two from the run over all rows, then one from
  // the run over the selection.
  QStringList pages;
  QTimer::singleShot(0, [&] {
    auto *w = qobject_cast<FrmBill_ContinuousPrint *>(QApplication::activeModalWidget());
    ASSERT_TRUE(w);
    // The opener builds this window itself, so the printer and both hooks are set here, once it is
    // up and before the first run.
    w->print().usePrinter(*printer);
    w->showPreview = [] {};
    w->runProgress = [](ContinuousPrintJob &job) {
      while (job.GenerateStep() == ContinuousPrintJob::Tick::Running) {
      }
      return job.JobIncomplete();
    };
    EXPECT_EQ(w->LEdit()->text(), QStringLiteral("2"));
    w->BtnPrint_Click();
    pages << pageTexts(0).value(0) << pageTexts(1).value(0);
    // The selected row 1 counts from 0, so it means the second working row, 新行. That row has no ID
    // and fewer values than there are fields, and must print all the same.
    w->setRange(ContinuousPrintJob::Range::Selected);
    w->BtnPrint_Click();
    pages << pageTexts(0).value(0);
    w->reject();
  });
  EXPECT_TRUE(data::Opener::instance().open(r));
  EXPECT_EQ(pages, (QStringList{"乙改", "新行", "新行"}));
}

TEST_F(FrmContinuousPrintTest, AContinuousPageLaysTheBillOutAsTheBillFormPrintsItAlone) {
  registerBillWindows();
  data::Session::current().setUser(1, data::kAdministrator);
  // Returns a function that sets an element's print box and font. It captures the box by value
  // because it is called later, after the parameter is gone.
  const auto at = [](QRectF box) {
    return [box](data::TemplateElement &e) {
      e.printLeft = box.x();
      e.printTop = box.y();
      e.printWidth = box.width();
      e.printHeight = box.height();
      e.printFont =
          QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=11");
    };
  };
  const qint64 amount = addElement(T, QStringLiteral("金额"), QStringLiteral("金额明细"), {20, 100, 330, 40},
                                   at({20, 30, 66, 12}));
  setColumn(amount, QStringLiteral("p字符间隔"), 6);
  const qint64 date = addElement(T, QStringLiteral("日期"), QStringLiteral("日期"), {20, 150, 200, 24},
                                 [&](data::TemplateElement &e) {
                                   // Sets the box through the shared helper first and then adds
                                   // the two settings that only the date element needs.
                                   at({120, 20, 50, 6})(e);
                                   e.mt[5] = QStringLiteral("0");
                                   e.mt[6] = QStringLiteral("8");
                                 });
  setColumn(date, QStringLiteral("p字符间隔"), QStringLiteral("20,10,10"));
  addElement(T, QStringLiteral("用途"), QStringLiteral("下拉框"), {20, 200, 200, 24}, at({20, 60, 60, 8}));
  addElement(T, QStringLiteral("抬头"), QStringLiteral("标签"), {20, 230, 200, 24},
             [&](data::TemplateElement &e) {
               at({5, 2, 40, 6})(e);
               e.presetData = QStringLiteral("收款单位");
             });
  const qint64 account = addElement(T, QStringLiteral("账号"), QStringLiteral("间隔框"), {20, 260, 200, 24},
                                    at({100, 65, 40, 8}));
  setColumn(account, QStringLiteral("p字符间隔"), 5);
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"账号\" TEXT").arg(Table)));
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"金额\" REAL").arg(Table)));
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"日期\" DATETEXT").arg(Table)));
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"用途\" TEXT").arg(Table)));
  // In the same order as names below. The insert and the filling of the bill form both use this
  // list, so the two printouts start from equal data.
  const QVariantList values{QStringLiteral("Northwind"),  QStringLiteral("N1"),   1234.5,
                            QStringLiteral("2024-05-01"), QStringLiteral("货款"), QStringLiteral("6228")};
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1\" (\"收款人\", \"备注\", \"金额\", \"日期\", "
                                       "\"用途\", \"账号\") VALUES (?, ?, ?, ?, ?, ?)")
                            .arg(Table),
                        values));
  const QStringList names{"收款人", "备注", "金额", "日期", "用途", "账号"};
  struct Placed {
    QString name, text;
    float x, y, w, h, size;
    QString font;
    bool operator==(const Placed &) const = default;
  };
  // Copies the texts of the first page out of the engine in their stored order, so a result stays
  // comparable after the engine composes something else.
  const auto placed = [&] {
    QList<Placed> out;
    for (const TextRecord &r : engine().texts())
      if (r.PageNum == 0)
        out << Placed{r.CtlName, r.Text, r.X, r.y, r.Width, r.Height, r.FontSize, r.FontName};
    return out;
  };

  auto w = window();
  w->show();
  w->runProgress = [](ContinuousPrintJob &job) {
    while (job.GenerateStep() == ContinuousPrintJob::Tick::Running) {
    }
    return job.JobIncomplete();
  };
  w->BtnPrint_Click();
  ASSERT_EQ(previews, 1);
  // Taken before the bill form prints, because that printout puts its own texts into the engine.
  const QList<Placed> continuous = placed();
  w->reject();

  // The same record filled in the bill form and printed alone, on the
  // scheme the continuous run left as the default.
  ASSERT_TRUE(data::Opener::instance().open(
      data::OpenRequest::forTemplate(FrmBill_BillForm::windowName(), QStringLiteral("票据打印"), T)));
  ASSERT_EQ(FrmBill_BillForm::openWindows().size(), 1);
  FrmBill_BillForm *f = FrmBill_BillForm::openWindows().first();
  // Answers the settings dialog with yes without showing it, so the scheme stays as the continuous
  // run stored it.
  f->commands().seams().printSettings = [](const QString &) { return true; };
  for (int i = 0; i < names.size(); ++i)
    f->element(names.at(i))->setProperty("Value", values.at(i));
  f->commands().CommandBars_Execute(0, QStringLiteral("打印"));
  const QList<Placed> alone = placed();
  delete f;

  // Two empty lists would agree with each other, so an empty printout has to fail here. The equal
  // sizes checked next make the shared index in the loop valid.
  ASSERT_FALSE(alone.isEmpty());
  ASSERT_EQ(continuous.size(), alone.size());
  for (int i = 0; i < alone.size(); ++i) {
    const Placed &a = alone.at(i), &c = continuous.at(i);
    EXPECT_EQ(c.name, a.name);
    EXPECT_EQ(c.text, a.text) << a.name.toStdString();
    // Positions and sizes are floats and are compared to within a few units in the last place, so
    // both ways of printing must reach practically the same number.
    EXPECT_FLOAT_EQ(c.x, a.x) << a.name.toStdString() << " " << a.text.toStdString();
    EXPECT_FLOAT_EQ(c.y, a.y) << a.name.toStdString();
    EXPECT_FLOAT_EQ(c.w, a.w) << a.name.toStdString();
    EXPECT_FLOAT_EQ(c.h, a.h) << a.name.toStdString();
    EXPECT_EQ(c.size, a.size) << a.name.toStdString();
    EXPECT_EQ(c.font, a.font) << a.name.toStdString();
  }
}

TEST_F(FrmContinuousPrintTest, TheClerksPrinterAndErrorSurviveAMessageAndComeBackAfterThePreview) {
  ui.addPdfPrinter(QStringLiteral("Other"), folder.file(QStringLiteral("other.pdf")));
  addRecords({"甲", "乙"});
  auto w = window();
  w->show();
  QApplication::setActiveWindow(w.get());
  ASSERT_EQ(w->CmbPrinter()->currentText(), QStringLiteral("Bills"));
  // Picks the printer that is not the one first shown. If the window read its settings again too
  // early, it would fall back to Bills and the check below would notice.
  w->CmbPrinter()->setCurrentIndex(w->CmbPrinter()->findText(QStringLiteral("Other")));
  w->RadioButton1(1)->click();
  w->DitEdit()->setValue(2.5);

  // A refusal's message box takes the activation away and gives it back.
  w->FEdit()->setText(QStringLiteral("x"));
  ui.answer(MsgAnswer::Ok);
  w->BtnPrint_Click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("起始行须为数字！"));
  // Hands the activation to another window and back by hand, as a message box would. processEvents
  // then lets any delayed reaction of the window happen before the values are checked.
  QWidget box;
  box.show();
  QApplication::setActiveWindow(&box);
  QApplication::setActiveWindow(w.get());
  QApplication::processEvents();
  EXPECT_EQ(w->CmbPrinter()->currentText(), QStringLiteral("Other"));
  EXPECT_DOUBLE_EQ(w->DitEdit()->value(), 2.5);

  // The run stores the choice; back from the preview the window reads it
  // again, as it does whenever another window hands the activation back.
  w->FEdit()->setText(QStringLiteral("1"));
  w->runProgress = [](ContinuousPrintJob &job) {
    while (job.GenerateStep() == ContinuousPrintJob::Tick::Running) {
    }
    return job.JobIncomplete();
  };
  // Stands in for a preview in which the clerk changes the error value: it writes 4 to the scheme
  // of Other while the window still shows 2.5.
  w->showPreview = [&] {
    ++previews;
    ASSERT_TRUE(db().exec(
        QStringLiteral("UPDATE \"打印方案表\" SET \"连续纸误差\" = 4 WHERE \"打印机名称\" = 'Other'")));
  };
  w->BtnPrint_Click();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(w->CmbPrinter()->currentText(), QStringLiteral("Other"));
  // Seeing 4 proves two things: the run stored a scheme for Other, which the update could change,
  // and the window read it again after the preview.
  EXPECT_DOUBLE_EQ(w->DitEdit()->value(), 4);
  w->reject();
}

} // namespace
