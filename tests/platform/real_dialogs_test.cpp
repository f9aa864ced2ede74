// The real dialog service, driven the way a user would: a timer finds the
// modal box, grabs it and presses a button.
#include "platform/printing/pdf_printer.h"
#include "platform/ui/page_setup_dialog.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/ui_service.h"
#include "support/cups_scheduler.h"
#include "support/grab.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace tq {
namespace {

// Puts the real service in place for one test (tests run with a scripted
// one that refuses unexpected dialogs).
struct RealService {
  UiService *previous = UiService::setInstance(nullptr);
  ~RealService() { UiService::setInstance(previous); }
};

// Runs fn on the modal widget once it is up.
void whenModal(std::function<void(QWidget *)> fn) {
  auto *timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (QWidget *w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      fn(w);
    }
  });
  timer->start(10);
}

QPushButton *buttonWithText(QWidget *w, const QString &text) {
  for (QPushButton *b : w->findChildren<QPushButton *>())
    if (b->text() == text)
      return b;
  return nullptr;
}

TEST(RealUiService, MessageBoxShowsTextIconAndAnswersTheButton) {
  const RealService real;
  QStringList captions;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  whenModal([&](QWidget *w) {
    auto *box = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(box, nullptr);
    test::grabWidget(box, QStringLiteral("real_message_box"));
    icon = box->icon();
    title = box->windowTitle();
    for (QAbstractButton *b : box->buttons())
      captions << b->text();
    buttonWithText(box, QStringLiteral("否(&N)"))->click();
  });
  const MsgAnswer a = UiService::instance().messageBox(QStringLiteral("确定要删除模板\"支票\"吗？"),
                                                       MsgButtons::YesNoCancel, MsgIcon::Question);
  EXPECT_EQ(a, MsgAnswer::No);
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_FALSE(title.isEmpty());
  captions.sort();
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("取消(&C)"), QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

  // Escape on a Yes/No box is No; on an OK box it is OK.
  whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(UiService::instance().messageBox(QStringLiteral("?"), MsgButtons::YesNo, MsgIcon::Question),
            MsgAnswer::No);
  whenModal([](QWidget *w) { qobject_cast<QMessageBox *>(w)->reject(); });
  EXPECT_EQ(UiService::instance().messageBox(QStringLiteral("!"), MsgButtons::Ok, MsgIcon::Exclamation),
            MsgAnswer::Ok);
}

TEST(RealUiService, MaskedInputBoxHidesTheTextAndCancelGivesNothing) {
  const RealService real;
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  whenModal([&](QWidget *w) {
    auto *edit = w->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    echo = edit->echoMode();
    edit->setText(QStringLiteral("46093827c"));
    test::grabWidget(w, QStringLiteral("real_input_box"));
    w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(
      UiService::instance().inputBox(QStringLiteral("输入导出密码："), QStringLiteral("导出密码"), {}, true),
      QStringLiteral("46093827c"));
  EXPECT_EQ(echo, QLineEdit::Password);

  whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
  EXPECT_EQ(UiService::instance().inputBox(QStringLiteral("名称"), {}, QStringLiteral("x")), std::nullopt);
}

// Texts from data and scripts show as written: markup is neither rendered nor
// followed to local files.
TEST(RealUiService, MessageAndInputBoxesShowMarkupAsPlainText) {
  const RealService real;
  const QString hostile = QStringLiteral("<img src='/etc/passwd'><b>粗</b>");
  auto labelsShowingHostile = [&](QWidget *w) {
    QList<Qt::TextFormat> formats;
    for (QLabel *l : w->findChildren<QLabel *>())
      if (l->text() == hostile)
        formats << l->textFormat();
    return formats;
  };
  QList<Qt::TextFormat> boxFormats, inputFormats;
  whenModal([&](QWidget *w) {
    boxFormats = labelsShowingHostile(w);
    test::grabWidget(w, QStringLiteral("real_message_box_markup"));
    qobject_cast<QMessageBox *>(w)->reject();
  });
  UiService::instance().messageBox(hostile, MsgButtons::Ok, MsgIcon::Exclamation);
  EXPECT_EQ(boxFormats, QList<Qt::TextFormat>{Qt::PlainText});

  whenModal([&](QWidget *w) {
    inputFormats = labelsShowingHostile(w);
    qobject_cast<QDialog *>(w)->reject();
  });
  UiService::instance().inputBox(hostile);
  EXPECT_EQ(inputFormats, QList<Qt::TextFormat>{Qt::PlainText});
}

// A box raised in one child window of the workspace leaves that window in
// front when it goes, also when the widget that had the focus went away
// meanwhile (an editor the box's activation closed) or after the answer
// (the element 确定 deleted), before the desktop activated the main window
// again.
TEST(RealUiService, AMessageBoxGivesTheFrontBackToTheWindowThatRaisedIt) {
  const RealService real;
  enum Closes { Never, WhileAsked, AfterTheAnswer };
  for (const Closes editorCloses : {Never, WhileAsked, AfterTheAnswer}) {
    SCOPED_TRACE(int(editorCloses));
    QMainWindow main;
    QWidget other; // the desktop's own window, say
    other.resize(100, 100);
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(640, 480);
    auto *page = new QLineEdit; // the main page, with the focus before
    area->addSubWindow(page)->show();
    auto *designer = new QWidget;
    QPointer<QLineEdit> editor = new QLineEdit(designer);
    QMdiSubWindow *front = area->addSubWindow(designer);
    front->show();
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    page->setFocus();
    area->setActiveSubWindow(front);
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(area->activeSubWindow(), front);
    whenModal([&](QWidget *w) {
      if (editorCloses == WhileAsked)
        delete editor;
      qobject_cast<QMessageBox *>(w)->buttons().front()->click();
    });
    UiService::instance().messageBox(QStringLiteral("需输入12位数字"));
    // The desktop hands the activation back some time after the box went.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    if (editorCloses == AfterTheAnswer)
      delete editor;
    QApplication::processEvents();
    // The main window comes back as the desktop activates it again.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), front);
    EXPECT_TRUE(front->isAncestorOf(QApplication::focusWidget()));
    if (editorCloses == Never) {
      EXPECT_EQ(QApplication::focusWidget(), editor);
    }
  }
}

// A modal dialog asks for a file, then tells the outcome: the box opens on
// that dialog, also when the desktop has handed the activation back to the
// main window once the file dialog went.
TEST(RealUiService, ABoxAfterAFileDialogOpensOnTheDialogThatAsked) {
  const RealService real;
  QMainWindow main;
  main.resize(900, 700);
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QDialog asking(&main);
  asking.resize(200, 120);
  QWidget *boxParent = nullptr;
  QTimer::singleShot(0, &asking, [&] {
    whenModal([](QWidget *files) { qobject_cast<QDialog *>(files)->reject(); });
    UiService::instance().saveFileName(QStringLiteral("备份"), QStringLiteral("账套备份(*.B17)|*.B17"),
                                       QString());
    main.activateWindow();
    QApplication::processEvents();
    whenModal([&](QWidget *w) {
      boxParent = w->parentWidget();
      qobject_cast<QMessageBox *>(w)->buttons().front()->click();
    });
    UiService::instance().messageBox(QStringLiteral("备份成功！"));
    asking.accept();
  });
  asking.exec();
  EXPECT_EQ(boxParent, &asking);
}

// The real print and page set-up dialogs open on the set-up asked for and
// return what they were left with (no printer need be installed).
TEST(RealUiService, PrintAndPageSetUpDialogsReturnTheirSetUp) {
  const RealService real;
  printing::PrintSetup ask;
  ask.maxPage = 3;
  ask.paper = QPageSize(QPageSize::A5);
  ask.orientation = QPageLayout::Landscape;
  whenModal([](QWidget *w) {
    test::grabWidget(w, QStringLiteral("real_page_setup_dialog"));
    qobject_cast<QDialog *>(w)->accept();
  });
  const auto setup = UiService::instance().pageSetupDialog(ask);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->orientation, QPageLayout::Landscape);
  EXPECT_TRUE(setup->paper.isEquivalentTo(QPageSize(QPageSize::A5)));

  whenModal([](QWidget *w) {
    test::grabWidget(w, QStringLiteral("real_print_dialog"));
    qobject_cast<QDialog *>(w)->reject();
  });
  EXPECT_EQ(UiService::instance().printDialog(ask), std::nullopt);
}

// With a print queue as the default printer, the page set-up and print
// dialogs accepted unchanged give back the paper and orientation they were
// opened on: every paper the queue offers, and a paper form of our own.
TEST(RealUiService, DialogsOnAPrintQueueGiveBackThePaperTheyOpenedOn) {
  test::CupsScheduler cups;
  if (!cups.started())
    GTEST_SKIP() << "no print system of the test's own could start: " << cups.why().toStdString();
  ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"), QMarginsF(5, 5, 5, 5))) << cups.why().toStdString();
  const RealService real;
  const QPageSize form(QSizeF(210, 101.6), QPageSize::Millimeter, QStringLiteral("转账支票"));
  for (const QPageSize &paper : {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5), QPageSize(QPageSize::B5),
                                 QPageSize(QPageSize::Letter), form}) {
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
      SCOPED_TRACE(paper.name().toStdString() + (orientation == QPageLayout::Landscape ? " landscape" : ""));
      printing::PrintSetup ask;
      ask.paper = paper;
      ask.orientation = orientation;
      ask.maxPage = 2;
      QString shown;
      QPageSize shownPaper;
      bool landscapeShown = false;
      whenModal([&](QWidget *w) {
        if (auto *dialog = qobject_cast<PageSetupDialog *>(w)) {
          shown = dialog->paperBox()->currentText();
          shownPaper = dialog->setup().paper;
          landscapeShown = dialog->landscape()->isChecked();
        }
        test::grabWidget(w, QStringLiteral("queue_page_setup_dialog"));
        qobject_cast<QDialog *>(w)->accept();
      });
      const auto setUp = UiService::instance().pageSetupDialog(ask);
      ASSERT_TRUE(setUp);
      EXPECT_TRUE(shownPaper.isEquivalentTo(paper)) << shown.toStdString();
      if (paper.id() == QPageSize::Custom) {
        EXPECT_EQ(shown, paper.name());
      }
      EXPECT_EQ(landscapeShown, orientation == QPageLayout::Landscape);
      EXPECT_TRUE(setUp->paper.isEquivalentTo(paper)) << setUp->paper.name().toStdString();
      EXPECT_EQ(setUp->orientation, orientation);

      whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->accept(); });
      const auto chosen = UiService::instance().printDialog(ask);
      ASSERT_TRUE(chosen);
      EXPECT_TRUE(chosen->paper.isEquivalentTo(paper)) << chosen->paper.name().toStdString();
      EXPECT_EQ(chosen->orientation, orientation);
    }
  }
  // What the clerk changes comes back.
  whenModal([](QWidget *w) {
    auto *dialog = qobject_cast<PageSetupDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->paperBox()->setCurrentIndex(dialog->paperBox()->findText(QStringLiteral("A5")));
    dialog->landscape()->setChecked(true);
    dialog->margin(1)->setValue(12.5);
    dialog->accept();
  });
  printing::PrintSetup ask;
  ask.paper = QPageSize(QPageSize::A4);
  const auto changed = UiService::instance().pageSetupDialog(ask);
  ASSERT_TRUE(changed);
  EXPECT_TRUE(changed->paper.isEquivalentTo(QPageSize(QPageSize::A5)));
  EXPECT_EQ(changed->orientation, QPageLayout::Landscape);
  EXPECT_DOUBLE_EQ(changed->marginsMm.top(), 12.5);
}

// A margin typed with full-width digits, as an input method types them, is
// the number it shows.
TEST(PageSetupDialogTest, AMarginTypedInFullWidthDigitsIsTaken) {
  printing::PrinterInfo printer;
  printer.name = QStringLiteral("P");
  printer.paperSizes = {QPageSize(QPageSize::A4)};
  printing::PrintSetup initial;
  initial.paper = QPageSize(QPageSize::A4);
  const QList<std::pair<QString, double>> cases{
      {QStringLiteral("１５"), 15}, {QStringLiteral("１２．５"), 12.5}, {QStringLiteral("８"), 8}};
  for (const auto &[typed, mm] : cases) {
    PageSetupDialog dialog(printer, initial);
    dialog.show();
    QDoubleSpinBox *left = dialog.margin(0);
    left->setFocus();
    left->selectAll();
    for (const QChar c : typed) // as an input method sends them, one by one
      QTest::sendKeyEvent(QTest::Click, left, Qt::Key_unknown, QString(c), Qt::NoModifier);
    left->interpretText();
    EXPECT_DOUBLE_EQ(dialog.setup().marginsMm.left(), mm) << typed.toStdString();
  }
}

// On a machine with no printer installed the PDF printer prints: the print
// dialog opens on it and keeps it, and a job asks where its file goes.
TEST(RealUiService, ThePdfPrinterTakesPrintDialogsAndWritesTheFileChosen) {
  const RealService real;
  test::TempFolder folder;
  printing::PrintSetup ask;
  ask.printer = printing::kPdfPrinterName;
  ask.maxPage = 2;
  whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->accept(); });
  const auto chosen = UiService::instance().printDialog(ask);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->printer, printing::kPdfPrinterName);

  QString offered;
  const QString pdf = folder.file(QStringLiteral("报表.pdf"));
  whenModal([&](QWidget *w) {
    auto *dialog = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(pdf);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  std::unique_ptr<QPrinter> job = UiService::instance().startPrintJob(*chosen, QStringLiteral("月报"));
  ASSERT_TRUE(job);
  EXPECT_EQ(offered,
            QStringLiteral("月报_%1.pdf").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
  {
    QPainter painter(job.get());
    ASSERT_TRUE(painter.isActive());
    painter.drawText(QPointF(100, 100), QStringLiteral("PDF"));
  }
  job.reset();
  EXPECT_GT(QFileInfo(pdf).size(), 0);

  whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
  EXPECT_EQ(UiService::instance().startPrintJob(*chosen, QStringLiteral("月报")), nullptr);
}

// The print dialog offers every printer the service lists, the PDF printer
// last, even where the print system has printers of its own; the page range
// and the copies come back, paper and orientation stay as asked.
TEST(RealUiService, ThePrintDialogOffersThePrintersAndThePdfPrinter) {
  const RealService real;
  QStringList listed;
  for (const printing::PrinterInfo &p : UiService::instance().printers())
    listed << p.name;
  ASSERT_EQ(listed.last(), printing::kPdfPrinterName);
  printing::PrintSetup ask;
  ask.printer = QStringLiteral("no such printer");
  ask.minPage = 1;
  ask.maxPage = 5;
  ask.paper = QPageSize(QPageSize::A5);
  ask.orientation = QPageLayout::Landscape;
  QStringList offered;
  QString openedOn;
  whenModal([&](QWidget *w) {
    auto *dialog = qobject_cast<PrintDialog *>(w);
    if (!dialog) {
      ADD_FAILURE() << "not the program's print dialog: " << w->metaObject()->className();
      qobject_cast<QDialog *>(w)->reject();
      return;
    }
    test::grabWidget(dialog, QStringLiteral("real_print_dialog_printers"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印"));
    for (int i = 0; i < dialog->printerBox()->count(); ++i)
      offered << dialog->printerBox()->itemText(i);
    openedOn = dialog->printerBox()->currentText();
    dialog->printerBox()->setCurrentIndex(dialog->printerBox()->count() - 1);
    dialog->pageRange()->setChecked(true);
    dialog->toPage()->setValue(4);
    dialog->fromPage()->setValue(2);
    dialog->copies()->setValue(3);
    buttonWithText(dialog, QStringLiteral("确  定"))->click();
  });
  const auto chosen = UiService::instance().printDialog(ask);
  EXPECT_EQ(offered, listed);
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  const printing::PrinterInfo *defaultOne = printing::defaultPrinter(printers);
  ASSERT_TRUE(defaultOne);
  EXPECT_EQ(openedOn, defaultOne->name) << "an unknown printer opens on the default one";
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->printer, printing::kPdfPrinterName);
  EXPECT_EQ(chosen->fromPage, 2);
  EXPECT_EQ(chosen->toPage, 4);
  EXPECT_EQ(chosen->copies, 3);
  EXPECT_TRUE(chosen->paper.isEquivalentTo(QPageSize(QPageSize::A5)));
  EXPECT_EQ(chosen->orientation, QPageLayout::Landscape);
}

TEST(RealUiService, OpenFileNamesTakesSeveralFilesInTheDialogsOrder) {
  const RealService real;
  test::TempFolder folder;
  const QString a = folder.write(QStringLiteral("甲.T17"), "a");
  const QString b = folder.write(QStringLiteral("乙.T17"), "b");
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QStringList filters;
  whenModal([&](QWidget *w) {
    auto *dialog = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    mode = dialog->fileMode();
    filters = dialog->nameFilters();
    QTest::qWait(200);
    test::grabWidget(dialog, QStringLiteral("real_open_file_names"));
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("\"乙.T17\" \"甲.T17\""));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const QStringList chosen = UiService::instance().openFileNames(
      QStringLiteral("选择模板文件"),
      QStringLiteral("Quorvex2017模板文件(*.T17)|*.T17|Quorvex2015-2016模板文件(*.T16;*.T15)|*.T16;*.T15"),
      folder.path());
  EXPECT_EQ(mode, QFileDialog::ExistingFiles);
  EXPECT_EQ(filters.size(), 2);
  EXPECT_EQ(chosen, (QStringList{b, a}));
}

TEST(PlainToolTip, ShowsTheTextExactly) {
  const QString texts[] = {QStringLiteral("<img src='/etc/passwd'>"),
                           QStringLiteral("a & b <i>c</i>\n第二行"), QStringLiteral("plain")};
  for (const QString &t : texts) {
    const QString tip = plainToolTip(t);
    EXPECT_TRUE(Qt::mightBeRichText(tip)) << tip.toStdString(); // so Qt does not guess on the raw text
    QTextDocument doc;
    doc.setHtml(tip);
    EXPECT_EQ(doc.toPlainText(), t) << tip.toStdString();
  }
  QTextDocument doc;
  doc.setHtml(plainToolTip(QStringLiteral("<u>标题</u>"), QStringLiteral("<img src=x>")));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("<u>标题</u>\n<img src=x>"));
  EXPECT_EQ(plainToolTip(QString()), QString());
}

TEST(RealUiService, StartsProgramsWithArgumentListsOnly) {
  const RealService real;
  UiService &s = UiService::instance();
  EXPECT_TRUE(s.startProgram(QStringLiteral("/bin/true"), {QStringLiteral("a b; touch /tmp/never")}));
  EXPECT_FALSE(s.startProgram(QStringLiteral("/nonexistent/program")));
  EXPECT_FALSE(s.startProgram(QString()));
  EXPECT_FALSE(s.openDocument(QStringLiteral("javascript:alert(1)")));
}

TEST(FontSubstitution, TemplateFontNamesReachInstalledFonts) {
  struct Case {
    const char16_t *asked;
    const char *expected;
  } cases[] = {
      {u"宋体", "AR PL UMing CN"},         {u"仿宋", "AR PL UMing CN"},
      {u"SimSun", "AR PL UMing CN"},       {u"黑体", "WenQuanYi Zen Hei"},
      {u"微软雅黑", "WenQuanYi Zen Hei"},  {u"Microsoft YaHei", "WenQuanYi Zen Hei"},
      {u"楷体", "AR PL UKai CN"},          {u"KaiTi", "AR PL UKai CN"},
      {u"Arial", "Liberation Sans"},       {u"Times New Roman", "Liberation Serif"},
      {u"Courier New", "Liberation Mono"},
  };
  for (const Case &c : cases) {
    const QString expected = QString::fromLatin1(c.expected);
    if (!QFontDatabase::families().contains(expected))
      GTEST_SKIP() << c.expected << " is not installed";
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf16(c.asked))).family(), expected) << c.expected;
  }
}

} // namespace
} // namespace tq
