#include "bill/bill_commands.h"
#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/links/association_scheme.h"
#include "data/check_limit.h"
#include "platform/ui/settings.h"
#include "support/account_set_fixture.h"
#include "support/fake_opener.h"
#include "support/grab.h"
#include "support/temp_folder.h"
#include "support/template_rows_fixture.h"

#include <QAction>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

using namespace tq;
using namespace tq::bill;

namespace {

const QString T = QStringLiteral("转账单");

// Records the template procedures and the record steps the commands run,
// in one list with the seams' steps.
class RecordingForm : public FrmBill_BillForm {
public:
  using FrmBill_BillForm::FrmBill_BillForm;
  bool MyCode(const QString &procedure, const QString &script) override {
    if (procedure == QStringLiteral("ScriptCode"))
      return FrmBill_BillForm::MyCode(procedure, script);
    log << procedure;
    return cancel.contains(procedure);
  }
  void NewNote() override { log << QStringLiteral("NewNote"); }
  void AfterPrintSave() override { log << QStringLiteral("AfterPrintSave"); }
  void reloadRows() override {
    log << QStringLiteral("reload");
    FrmBill_BillForm::reloadRows();
  }
  QStringList log;
  QStringList cancel;
};

class BillCommandsTest : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    registerBillWindows();
    data::Session::current().setUser(1, data::kAdministrator);
    addTemplate(T, 180, 80);
    addElement(T, QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(20, 20, 160, 24));
  }
  void TearDown() override {
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
  qint64 addButton(const QString &name, const QString &caption, const QString &onBar, int tab,
                   const QString &code = {}) {
    return addElement(T, name, QStringLiteral("按钮"), QRect(300, 20 + tab * 30, 60, 24),
                      [&](data::TemplateElement &e) {
                        e.mt[0] = onBar;
                        e.presetData = caption;
                        e.tab = tab;
                        e.code = code;
                      });
  }
  RecordingForm *openForm() {
    auto *form = new RecordingForm(T);
    EXPECT_TRUE(form->Load());
    form->resize(900, 420);
    form->MyShow();
    return form;
  }
  // Fakes for every step that leaves the window; each logs its name.
  struct Answers {
    bool settings = true, drawn = true, printed = true;
    BillCommands::PreviewAnswer preview;
  };
  void fake(RecordingForm *f, const Answers &a) {
    BillCommands::Seams &s = f->commands().seams();
    s.printSettings = [f, a](const QString &caption) {
      f->log << QStringLiteral("settings:") + caption;
      return a.settings;
    };
    s.ensureDefaultScheme = [f] { f->log << QStringLiteral("scheme"); };
    s.drawPrt = [f, a] {
      f->log << QStringLiteral("draw");
      return a.drawn;
    };
    s.printDoc = [f, a] {
      f->log << QStringLiteral("printDoc");
      return a.printed;
    };
    s.showPreview = [f, a] {
      f->log << QStringLiteral("preview");
      return a.preview;
    };
  }
  static QStringList captions(QToolBar *bar) {
    QStringList out;
    for (QAction *a : bar->actions())
      if (!a->isSeparator())
        out << a->text();
    return out;
  }
};

} // namespace

// 系统 in its order with its ids, sizes and first states; the custom bar
// holds the marked buttons by TAB with ids from 999, each after the first
// starting a group.
TEST_F(BillCommandsTest, BarsCarryTheCommandsAndTheMarkedButtons) {
  QImage icon(32, 32, QImage::Format_RGB32);
  icon.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  icon.save(&buffer, "PNG");
  addButton(QStringLiteral("按钮C"), QStringLiteral("核对"), QStringLiteral("1"), 3);
  const qint64 a = addButton(QStringLiteral("按钮A"), QStringLiteral("取数"), QStringLiteral("1"), 1);
  addButton(QStringLiteral("按钮X"), QStringLiteral("不上栏"), QStringLiteral("0"), 0);
  addButton(QStringLiteral("按钮B"), QStringLiteral("清空"), QStringLiteral("1"), 2);
  setColumn(a, QStringLiteral("MImage"), png);
  RecordingForm *f = openForm();
  BillCommands &c = f->commands();

  EXPECT_EQ(captions(c.systemBar()),
            (QStringList{"保存", "打印", "预览", "页面", "最前", "上一", "下一", "最后", "新开票", "票据查询",
                         "资料表", "保存资料", "设置关联", "生成票据", "退出"}));
  const QList<int> ids{102, 101, 108, 112, 103, 104, 105, 106, 110, 116, 109, 111, 115, 107, 113};
  EXPECT_EQ(c.bars()->action(112)->isVisible(), false);
  for (int id : {103, 104, 105, 106, 111, 107})
    EXPECT_FALSE(c.bars()->action(id)->isEnabled()) << id;
  for (int id : {102, 101, 108, 110, 116, 109, 115, 113})
    EXPECT_TRUE(c.bars()->action(id)->isEnabled()) << id;
  for (int id : ids)
    ASSERT_TRUE(c.bars()->action(id)) << id;
  const auto buttonSize = [&](int id) {
    for (QAction *act : c.bars()->actions(id))
      if (QWidget *w = c.systemBar()->widgetForAction(act))
        return w->size();
    return QSize();
  };
  EXPECT_EQ(buttonSize(101), QSize(68, 56));
  EXPECT_EQ(buttonSize(107), QSize(76, 56));
  // The menu item and the button go together.
  EXPECT_EQ(c.bars()->actions(103).size(), 2);
  f->setCommandEnabled(QStringLiteral("最前"), true);
  for (QAction *act : c.bars()->actions(103))
    EXPECT_TRUE(act->isEnabled());

  EXPECT_EQ(c.customButtons(), (QStringList{"按钮A", "按钮B", "按钮C"}));
  EXPECT_EQ(captions(c.customBar()), (QStringList{"取数", "清空", "核对"}));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(c.bars()->action(999 + i)) << i;
  EXPECT_FALSE(c.bars()->action(999)->icon().isNull());
  EXPECT_TRUE(c.bars()->action(1000)->icon().isNull());
  const QList<QAction *> custom = c.customBar()->actions();
  EXPECT_EQ(std::count_if(custom.begin(), custom.end(), [](QAction *a) { return a->isSeparator(); }), 2);
  EXPECT_FALSE(c.customBar()->actions().first()->isSeparator());
  EXPECT_TRUE(c.customBar()->isVisibleTo(f));
  // On the row of 系统, to its right, in a window wide enough for both.
  f->resize(1500, 420);
  EXPECT_EQ(c.customBar()->x(), c.systemBar()->geometry().right() + 1);
  EXPECT_LE(c.systemBar()->width(), 15 * 68 + 8 + 5 * 16) << "no room wasted between the groups";
  EXPECT_EQ(c.customBar()->geometry().center().y(), c.systemBar()->geometry().center().y());
  f->log.clear();
  test::grabWidget(f, QStringLiteral("bill_form_command_bars"));
}

TEST_F(BillCommandsTest, WithoutMarkedButtonsNoCustomBarShows) {
  addButton(QStringLiteral("按钮X"), QStringLiteral("不上栏"), QStringLiteral("0"), 0);
  RecordingForm *f = openForm();
  EXPECT_TRUE(f->commands().customButtons().isEmpty());
  const QToolBar *custom = f->commands().customBar();
  EXPECT_TRUE(!custom || !custom->isVisibleTo(f));
  // Nor is one built to stay hidden: 系统 is the window's only toolbar.
  EXPECT_EQ(f->findChildren<QToolBar *>().size(), 1);
}

// The menus and both bars caption in 9 points in the window's own face,
// whatever size the program's font has.
TEST_F(BillCommandsTest, BarsCaptionInNinePoints) {
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSize(14);
  QApplication::setFont(large);
  addButton(QStringLiteral("按钮A"), QStringLiteral("取数"), QStringLiteral("1"), 1);
  RecordingForm *f = openForm();
  BillCommands &c = f->commands();
  for (QWidget *bar : {static_cast<QWidget *>(f->findChild<QMenuBar *>()),
                       static_cast<QWidget *>(c.systemBar()), static_cast<QWidget *>(c.customBar())}) {
    ASSERT_TRUE(bar);
    QList<QWidget *> parts = bar->findChildren<QWidget *>();
    parts << bar;
    for (QWidget *w : parts) {
      if (w->isWindow() || w->window() != f)
        continue; // the menus' pop-ups take the program's font
      EXPECT_EQ(w->font().pointSize(), 9) << w->metaObject()->className();
      EXPECT_EQ(w->font().family(), f->font().family()) << w->metaObject()->className();
    }
  }
  QApplication::setFont(before);
}

// Each caption runs its steps in order; a refusal or a cancel ends it. A
// print job that failed saves nothing after it.
TEST_F(BillCommandsTest, CaptionsRunTheirStepsInOrder) {
  using A = Answers;
  const auto previewing = [](bool printed, bool modified) {
    A a;
    a.preview = {printed, modified};
    return a;
  };
  const QString settings = QStringLiteral("settings:页面设置 - ") + T;
  struct Case {
    const char *caption;
    A answers;
    QStringList cancel;
    QStringList expected;
  };
  const QList<Case> cases{
      {"打印", A{}, {}, {settings, "BeforePrint", "draw", "printDoc", "AfterPrint", "AfterPrintSave"}},
      {"打印", A{false, true, true, {}}, {}, {settings}},
      {"打印", A{}, {"BeforePrint"}, {settings, "BeforePrint"}},
      {"打印", A{true, false, true, {}}, {}, {settings, "BeforePrint", "draw"}},
      {"打印", A{true, true, false, {}}, {}, {settings, "BeforePrint", "draw", "printDoc"}},
      {"打印", A{}, {"AfterPrint"}, {settings, "BeforePrint", "draw", "printDoc", "AfterPrint"}},
      {"预览", previewing(false, false), {}, {"scheme", "reload", "BeforePrint", "draw", "preview"}},
      {"预览", previewing(false, true), {}, {"scheme", "reload", "BeforePrint", "draw", "preview", "reload"}},
      {"预览",
       previewing(true, false),
       {},
       {"scheme", "reload", "BeforePrint", "draw", "preview", "AfterPrint", "AfterPrintSave"}},
      {"预览", previewing(true, false), {"BeforePrint"}, {"scheme", "reload", "BeforePrint"}},
      {"新开票", A{}, {}, {"BeforeCreateNew", "NewNote", "AfterCreateNew"}},
      {"新开票", A{}, {"BeforeCreateNew"}, {"BeforeCreateNew"}},
      {"生成票据", A{}, {}, {}},
      // Disabled in a bill that shows no record of the query window.
      {"最前", A{}, {}, {}},
      {"保存资料", A{}, {}, {}},
  };
  RecordingForm *f = openForm();
  for (const Case &c : cases) {
    const QString caption = QString::fromUtf8(c.caption);
    fake(f, c.answers);
    f->cancel = c.cancel;
    f->log.clear();
    f->commands().CommandBars_Execute(0, caption);
    EXPECT_EQ(f->log, c.expected) << caption.toStdString() << " " << c.cancel.join(',').toStdString();
  }
}

// 票据打印 taken away in another copy while the settings dialog is open: the
// right is read again as the job starts, and no bill goes to the printer.
TEST_F(BillCommandsTest, PrintReadsTheRightAgainAfterTheSettingsDialog) {
  RecordingForm *f = openForm();
  fake(f, Answers{});
  f->commands().seams().printSettings = [this, f](const QString &) {
    f->log << QStringLiteral("settings");
    db::Database other;
    EXPECT_TRUE(other.open(db().path(), test::accountSetPassword()));
    EXPECT_TRUE(other.exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0 WHERE ID = 1")));
    return true;
  };
  ui.answer(MsgAnswer::Ok);
  f->log.clear();
  f->commands().CommandBars_Execute(0, QStringLiteral("打印"));
  EXPECT_EQ(f->log, (QStringList{"settings", "BeforePrint", "draw"}));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("用户\"系统管理员\"没有\"票据打印\"权限！")});
}

// 票据打印 taken away in another copy while the "打印到 PDF 文件" name dialog
// is open: Enter there writes no file, and the bill is not taken as printed.
// With the right kept the bill prints to the file named.
TEST_F(BillCommandsTest, PrintReadsTheRightAgainOnceThePdfFileIsNamed) {
  ui.addPdfFilePrinter();
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 打印方案表")));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 打印方案表 (打印机名称, 默认, 纸张编号, 进纸方向, 份数) "
                                       "VALUES ('PDF 文件', -1, 9, '正向', 1)")));
  const test::TempFolder folder;
  RecordingForm *f = openForm();
  const BillCommands::Seams real = f->commands().seams();
  fake(f, Answers{});
  f->commands().seams().drawPrt = real.drawPrt;
  f->commands().seams().printDoc = real.printDoc;
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken);
    const QString pdf = folder.file(QStringLiteral("bill-%1.pdf").arg(int(taken)));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = -1 WHERE ID = 1")));
    ui.clearRecords();
    ui.answerSaveFile(pdf, [&] {
      db::Database other;
      EXPECT_TRUE(other.open(db().path(), test::accountSetPassword()));
      if (taken)
        EXPECT_TRUE(other.exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0 WHERE ID = 1")));
    });
    if (taken)
      ui.answer(MsgAnswer::Ok);
    f->log.clear();
    f->commands().CommandBars_Execute(0, QStringLiteral("打印"));
    EXPECT_EQ(ui.messageTexts(), taken
                                     ? QStringList{QStringLiteral("用户\"系统管理员\"没有\"票据打印\"权限！")}
                                     : QStringList{});
    EXPECT_EQ(f->log.contains(QStringLiteral("AfterPrintSave")), !taken);
    EXPECT_EQ(QFile::exists(pdf), !taken);
  }
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "a file of a refused job was left";
}

// An associated template named like a command opens its bill rather than
// running the command; the calculator is the configured command line,
// started without a shell; 资料表 with no focused element preselects nothing.
TEST_F(BillCommandsTest, EntriesCalculatorAndDataTables) {
  addTemplate(QStringLiteral("保存"), 180, 80);
  addElement(QStringLiteral("保存"), QStringLiteral("金额"), QStringLiteral("编辑框"),
             QRect(20, 20, 160, 24));
  AssociationScheme scheme(db(), T);
  ASSERT_TRUE(scheme.replace(QStringLiteral("保存"), {{QStringLiteral("金额"), QStringLiteral("金额")}}));
  RecordingForm *f = openForm();
  ASSERT_EQ(f->relationMenu().size(), 1);
  const QList<QAction *> entries = f->commands().bars()->popupActions(107);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_TRUE(f->commands().bars()->action(107)->isEnabled());
  f->cancel << QStringLiteral("BeforeCreatNewNote");
  entries.first()->trigger();
  EXPECT_EQ(f->log.filter(QStringLiteral("Before")), QStringList{"BeforeCreatNewNote"});
  EXPECT_TRUE(ui.messageTexts().isEmpty()); // no "保存成功！"

  Settings settings = Settings::current();
  const Settings saved = settings;
  settings.calculator = QStringLiteral("\"my calc\" --mode \"x; rm -rf /\"");
  Settings::setCurrent(settings);
  f->commands().CommandBars_Execute(0, QStringLiteral("计算器"));
  Settings::setCurrent(saved);
  ASSERT_EQ(ui.startedPrograms().size(), 1u);
  EXPECT_EQ(ui.startedPrograms().front().program, QStringLiteral("my calc"));
  EXPECT_EQ(ui.startedPrograms().front().args, (QStringList{"--mode", "x; rm -rf /"}));
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  // A calculator that cannot be started, or none set, is reported by name.
  const QList<std::pair<QString, QString>> failing{
      {QStringLiteral("no-such-calc -x"), QStringLiteral("无法启动计算器程序\"no-such-calc\"！")},
      {QString(), QStringLiteral("没有设置计算器程序（Settings.ini 的 [Programs] Calculator）！")}};
  ui.setStartResult(false);
  for (const auto &[line, message] : failing) {
    settings.calculator = line;
    Settings::setCurrent(settings);
    ui.answer(MsgAnswer::Ok);
    f->commands().CommandBars_Execute(0, QStringLiteral("计算器"));
    Settings::setCurrent(saved);
    ASSERT_FALSE(ui.messageTexts().isEmpty()) << line.toStdString();
    EXPECT_EQ(ui.messageTexts().last(), message);
  }
  ui.setStartResult(true);

  test::FakeOpener opener;
  f->commands().CommandBars_Execute(0, QStringLiteral("资料表"));
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(opener.requests().first().window, QStringLiteral("Frm票据打印_资料表"));
  EXPECT_EQ(opener.requests().first().arguments.value(QStringLiteral("SelTab")).toString(), QString());
  EXPECT_FALSE(opener.requests().first().arguments.value(QStringLiteral("RowNoEdit")).toBool());
  f->commands().CommandBars_Execute(0, QStringLiteral("票据查询"));
  ASSERT_EQ(opener.requests().size(), 2);
  EXPECT_EQ(opener.requests().last().caption, QStringLiteral("票据查询 - ") + T);
}

// A custom button runs its row's code as ScriptCode; one without code does
// nothing.
TEST_F(BillCommandsTest, CustomButtonsRunTheirCode) {
  addButton(QStringLiteral("按钮A"), QStringLiteral("空"), QStringLiteral("1"), 1);
  addButton(QStringLiteral("按钮B"), QStringLiteral("改名"), QStringLiteral("1"), 2,
            QStringLiteral("My.Caption = \"按过\""));
  RecordingForm *f = openForm();
  const QString before = f->windowTitle();
  f->commands().CommandBars_Execute(999, QStringLiteral("空"));
  EXPECT_EQ(f->windowTitle(), before);
  f->commands().bars()->execute(1000);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("按过"));
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

// 预览 adds the default printer's standard scheme when no scheme is the
// default, and none when one is. On a machine with no printer installed the
// default printer is the PDF printer; with no printer at all nothing is added.
TEST_F(BillCommandsTest, PreviewAddsADefaultSchemeOnlyWhenNoneIs) {
  RecordingForm *f = openForm();
  ui.addPdfFilePrinter();
  const BillCommands::Seams real = f->commands().seams();
  fake(f, Answers{});
  f->commands().seams().ensureDefaultScheme = real.ensureDefaultScheme;
  const auto defaults = [&] {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"打印方案表\" WHERE \"默认\" <> 0")).toInt();
  };
  const auto rows = [&] {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"打印方案表\"")).toInt();
  };
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"打印方案表\"")));
  f->commands().CommandBars_Execute(0, QStringLiteral("预览"));
  EXPECT_EQ(defaults(), 1);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT \"纸张编号\" FROM \"打印方案表\"")).toInt(), 9);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT \"打印机名称\" FROM \"打印方案表\"")).toString(),
            QStringLiteral("PDF 文件"));
  f->commands().CommandBars_Execute(0, QStringLiteral("预览"));
  EXPECT_EQ(rows(), 1);
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST_F(BillCommandsTest, PreviewWithNoPrinterAtAllSaysSoAndAddsNoScheme) {
  RecordingForm *f = openForm();
  const BillCommands::Seams real = f->commands().seams();
  fake(f, Answers{});
  f->commands().seams().ensureDefaultScheme = real.ensureDefaultScheme;
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"打印方案表\"")));
  ui.answer(MsgAnswer::Ok);
  f->commands().CommandBars_Execute(0, QStringLiteral("预览"));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("没有安装打印机，请先安装打印机。")});
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"打印方案表\"")).toInt(), 0);
}
