// The main window: status-bar panes, the account-set connection and the
// shared context it hands to every window.
#include "app/app_fixture.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "cashier/frm_cashier_period_closing.h"
#include "data/session.h"
#include "platform/controls/status_bar.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"

#include <QApplication>
#include <QMdiArea>
#include <QProgressBar>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace tq {
namespace {

using MDIFrmTest = test::AppTest;

// The company and period are written into the set first, so the pane texts checked below have to
// come from the database. The source is named before Load, because Load opens the set, starts the
// session and fills the panes.
TEST_F(MDIFrmTest, LoadBuildsTheNinePanesAndConnects) {
  execOn(accountSet(), QStringLiteral("UPDATE 账套设置 SET 单位名称 = ?, 当前期间 = ?"),
         {QStringLiteral("宏达贸易有限公司"), QStringLiteral("2024年03月")});
  MDIFrm &main = MDIFrm::instance();
  EXPECT_FALSE(main.isLoaded());
  EXPECT_EQ(main.windowTitle(), QStringLiteral("KelmQuorvex"));
  main.setCnDataSource(accountSet());
  main.Load();

  StatusBar *bar = main.StatusBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->paneCount(), 9);
  // Pane ids are not positions: position 0 carries id 1 and position 1 carries id 0, and from
  // position 2 on the two agree.
  const int ids[] = {1, 0, 2, 3, 4, 5, 6, 7, 8};
  for (int pos = 0; pos < 9; ++pos)
    EXPECT_EQ(bar->paneId(pos), ids[pos]) << pos;
  // The shipped account set's first folder holds no template yet: the
  // status pane says how the first one is made.
  EXPECT_EQ(bar->paneText(0), QStringLiteral("此票夹中还没有票据：点击“新建票据”新建一张。"));
  EXPECT_EQ(bar->paneText(3), QStringLiteral("宏达贸易有限公司"));
  EXPECT_EQ(bar->paneText(5), QStringLiteral("2024年03月"));
  // This pane holds nothing but a bar, standing between the company in 3 and the period in 5.
  EXPECT_EQ(bar->paneText(4), QStringLiteral("|"));
  EXPECT_FALSE(bar->isPaneVisible(1)); // progress pane
  EXPECT_FALSE(bar->isPaneVisible(2));
  EXPECT_EQ(main.ProgressPane(), bar->progressBar(1));
  EXPECT_EQ(main.mdiArea(), main.centralWidget());

  // The session must carry the same path, company and period as the status bar, since both are
  // filled from the one account set.
  data::Session &s = data::Session::current();
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(s.accountSetPath(), accountSet());
  EXPECT_EQ(s.company(), QStringLiteral("宏达贸易有限公司"));
  EXPECT_EQ(s.currentPeriod(), QStringLiteral("2024年03月"));
  // Only the start of the text is compared, which fixes the order of provider, path and security
  // flag but lets more follow.
  EXPECT_TRUE(main.ConStr().startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                       accountSet() + QStringLiteral(";Persist Security Info=False;")));
  EXPECT_FALSE(main.ConStr().contains(test::accountSetPassword())); // the password is not kept in the text
  EXPECT_FALSE(main.MinimizeToTray());
}

// The hint of an empty folder is about the gallery: the other pages show
// none, and the bill-printing page shows it again.
TEST_F(MDIFrmTest, TheEmptyFolderHintShowsOnTheBillPrintingPageOnly) {
  MDIFrm &main = MDIFrm::instance();
  main.setCnDataSource(accountSet());
  main.Load();
  StatusBar *bar = main.StatusBar();
  MainFrm &page = MainFrm::instance();
  ASSERT_EQ(bar->paneText(0), MainFrm::emptyFolderHint());
  // A hidden window puts off its resize handling, so the window has to be on screen for the
  // resizes below to reach the gallery.
  main.show();
  QApplication::processEvents();
  // Each round ends back on the bill page, so every other page is entered while the hint is
  // showing.
  for (int other : {MainFrm::PageBillMgmt, MainFrm::PageCashier, MainFrm::PageAdmin}) {
    page.showPage(other);
    EXPECT_EQ(bar->paneText(0), QStringLiteral("就绪")) << other;
    // The gallery laid out again behind the page (the window resized) brings no hint.
    main.resize(main.width() + 10, main.height());
    // Lets layout work posted by the resize run before the pane is read again; otherwise a hint
    // written late would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(bar->paneText(0), QStringLiteral("就绪")) << other;
    if (other == MainFrm::PageCashier)
      test::grabWidget(&main, QStringLiteral("cashier_page_status"));
    page.showPage(MainFrm::PageBill);
    EXPECT_EQ(bar->paneText(0), MainFrm::emptyFolderHint()) << other;
  }
  // What another window wrote there stays.
  bar->setPaneText(0, QStringLiteral("已打印到文件：/tmp/a.pdf"));
  // Leaving the bill page may replace the pane text only while that text is the hint itself.
  page.showPage(MainFrm::PageCashier);
  EXPECT_EQ(bar->paneText(0), QStringLiteral("已打印到文件：/tmp/a.pdf"));
}

TEST_F(MDIFrmTest, AddAccountSwitchesToAnotherSetAndKeepsTheUser) {
  const QString other = test::makeAccountSet(folder_, QStringLiteral("另一个.P17"));
  // The second set differs in every value checked later. The tray column is a yes/no field, where
  // -1 means yes, so MinimizeToTray must turn true with the switch.
  execOn(other, QStringLiteral("UPDATE 账套设置 SET 单位名称 = ?, 当前期间 = ?, 允许最小化到任务栏 = -1"),
         {QStringLiteral("第二公司"), QStringLiteral("2025年01月")});
  MDIFrm &main = MDIFrm::instance();
  main.setCnDataSource(accountSet());
  main.Load();
  // Stands in for a login; the user must be set before the switch to show that it outlives the
  // change of set.
  data::Session::current().setUser(1, QStringLiteral("系统管理员"));

  main.setCnDataSource(other);
  // Naming the new source does not connect by itself; AddAccount does, and its result guards the
  // checks that follow.
  ASSERT_TRUE(main.AddAccount());
  EXPECT_EQ(main.StatusBar()->paneText(3), QStringLiteral("第二公司"));
  EXPECT_EQ(main.StatusBar()->paneText(5), QStringLiteral("2025年01月"));
  EXPECT_TRUE(main.ConStr().contains(other));
  EXPECT_TRUE(main.MinimizeToTray());
  EXPECT_EQ(data::Session::current().accountSetPath(), other);
  // The user belongs to the session and not to the account set, so name and id stay although the
  // path has changed.
  EXPECT_EQ(data::Session::current().userName(), QStringLiteral("系统管理员"));
  EXPECT_EQ(data::Session::current().userId(), 1);
}

TEST_F(MDIFrmTest, AnAccountSetThatCannotBeOpenedIsReportedAndTheOldOneStays) {
  MDIFrm &main = MDIFrm::instance();
  main.setCnDataSource(accountSet());
  main.Load();
  // The file exists and has the right extension, so the failure comes from its content and not
  // from a missing path.
  folder_.write(QStringLiteral("broken.P17"), "this is no database");
  main.setCnDataSource(folder_.file(QStringLiteral("broken.P17")));
  // The answer is queued beforehand because the message comes up inside AddAccount.
  ui_->answer(MsgAnswer::Ok);
  EXPECT_FALSE(main.AddAccount());
  EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Critical);
  EXPECT_TRUE(ui_->lastMessage().text.contains(QStringLiteral("broken.P17")));
  EXPECT_EQ(data::Session::current().accountSetPath(), accountSet());
}

TEST_F(MDIFrmTest, ContinuousErrorColumnsAreAddedOnce) {
  MDIFrm &main = MDIFrm::instance();
  main.setCnDataSource(accountSet());
  main.Load();
  db::Database &db = data::Session::current().db();
  // Only this table loses the column; the other one stays as Load left it, so both starting states
  // go through the same call.
  ASSERT_TRUE(db::dropColumn(db, QStringLiteral("打印方案表"), QStringLiteral("连续纸误差")));
  // The row is inserted while the column is gone, so it is older than the column and shows what
  // existing rows read afterwards.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 打印方案表 (打印机名称) VALUES ('P1')")));
  // The second run finds the columns already there and must still report success.
  for (int run = 0; run < 2; ++run)
    ASSERT_TRUE(MDIFrm::AddContinuousErrorColumns()) << db.lastError().toStdString();
  for (const QString &table : {QStringLiteral("票据模板表"), QStringLiteral("打印方案表")}) {
    int count = 0;
    // The comparison adds 1 per match: 0 would mean the column was not added, 2 that it was added
    // twice.
    for (const db::ColumnInfo &c : db::columns(db, table))
      count += c.name == QStringLiteral("连续纸误差");
    EXPECT_EQ(count, 1) << table.toStdString();
  }
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT 连续纸误差 FROM 打印方案表")).toDouble(), 0.0);
}

// The closing's new period is in the status bar by the time "结账成功！"
// shows, not only after the dialog has gone.
TEST_F(MDIFrmTest, ClosingShowsTheNewPeriodBeforeItReportsSuccess) {
  execOn(accountSet(), QStringLiteral("UPDATE 账套设置 SET 当前期间 = ?, 启用期间 = ?, 结账前备份 = 0"),
         {QStringLiteral("2024年03月"), QStringLiteral("2024年01月")});
  MDIFrm &main = MDIFrm::instance();
  main.setCnDataSource(accountSet());
  main.Load();
  ASSERT_EQ(main.StatusBar()->paneText(MDIFrm::PanePeriod), QStringLiteral("2024年03月"));

  // The dialog service notes what the period pane showed as each message came up.
  struct WatchingUi : test::ScriptedUi {
    QStringList shownPeriods;
    MsgAnswer messageBox(const QString &text, MsgButtons buttons, MsgIcon icon,
                         const QString &title) override {
      // The pane is read before the message is passed on. Reading it after start() returns would
      // also accept a period updated too late.
      shownPeriods << MDIFrm::instance().StatusBar()->paneText(MDIFrm::PanePeriod);
      // The base class still takes the queued answer and records the message for lastMessage().
      return ScriptedUi::messageBox(text, buttons, icon, title);
    }
  } ui;
  struct Case {
    int option; // 0 closing, 1 reverse closing
    QString message, period;
  };
  // The order matters, as the second case undoes the first: closing moves 2024年03月 to 2024年04月,
  // and reversing it leads back to 2024年03月.
  const Case cases[] = {{0, QStringLiteral("结账成功！\n2024年03月已结账，当前期间为2024年04月。"),
                         QStringLiteral("2024年04月")},
                        {1, QStringLiteral("反结账成功！"), QStringLiteral("2024年03月")}};
  for (const Case &c : cases) {
    cashier::FrmCashier_PeriodClosing dialog(data::Session::current().db());
    (c.option == 0 ? dialog.closingOption() : dialog.reverseOption())->setChecked(true);
    ui.answer(MsgAnswer::Ok);
    dialog.start();
    EXPECT_EQ(ui.lastMessage().text, c.message);
    // The last entry belongs to the message just compared, since each message box adds one period.
    EXPECT_EQ(ui.shownPeriods.last(), c.period) << c.message.toStdString();
  }
}

// Uses no fixture: the tip is a static text that needs neither a window nor an account set.
TEST(MDIFrmTray, TipNamesTheProductAndItsVersion) {
  EXPECT_EQ(MDIFrm::trayTip(), QStringLiteral("TalvorQuorvex(版本 17.0.0)"));
}

} // namespace
} // namespace tq
