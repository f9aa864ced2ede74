// The administration road: a user without the design right, a backup
// restored over the changes made after it, and rights that guard their
// commands wherever those are reached.
#include "admin/frm_admin_user_rights.h"
#include "admin/frm_admin_users.h"
#include "admin/tick_tree_view.h"
#include "app/frm_login.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "data/session.h"
#include "data/user_password.h"
#include "elements/text/stextbox.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "roads/road_fixture.h"
#include "roads/road_templates.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/typing.h"

#include <QAbstractButton>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace tq::test {
namespace {

using RoadAdmin = RoadTest;

// The three acts are queued in the order their windows open: user list, user editor, rights
// window. The last two open from clicks inside the first act, so they run nested in it and finish
// before it does.
TEST_F(RoadAdmin, AUserWithoutTheDesignRightIsRefusedTheDesigner) {
  step(QStringLiteral("log in as 系统管理员"));
  ASSERT_TRUE(logIn());

  step(QStringLiteral("系统管理 → 用户管理 → 新增用户 出纳员 with a password, its rights without 票据设计"));
  atNextModal([&](QWidget *w) {
    auto *users = qobject_cast<admin::FrmAdmin_Users *>(w);
    ASSERT_NE(users, nullptr) << w->metaObject()->className();
    // This click returns only after the editor has closed again, so the new user can be looked up
    // on the next lines.
    QTest::mouseClick(buttonIn(users, QStringLiteral("新增用户")), Qt::LeftButton);
    // Back in the list: the new user picked, then its rights.
    QTreeWidget *tree = users->TreeView1();
    const auto found = tree->findItems(QStringLiteral("出纳员"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // visualItemRect is in viewport coordinates, so the item has to be scrolled into view before
    // its centre can be clicked, and the click goes to the viewport.
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QTest::mouseClick(users->BtnSet(), Qt::LeftButton);
    // Reached once the rights window is closed. Rejecting the list ends its modal loop and lets
    // the page icon's click return.
    users->reject();
  });
  atNextModal([&](QWidget *w) {
    auto *edit = qobject_cast<admin::FrmAdmin_UserEdit *>(w);
    ASSERT_NE(edit, nullptr) << w->metaObject()->className();
    typeInto(edit->UseName(), QStringLiteral("出纳员"));
    typeInto(edit->NewPsw(), QStringLiteral("pw1"));
    typeInto(edit->ConFirmPsw(), QStringLiteral("pw1"));
    QTest::mouseClick(buttonIn(edit, QStringLiteral("确  定")), Qt::LeftButton);
  });
  atNextModal([&](QWidget *w) {
    auto *rights = qobject_cast<admin::FrmAdmin_UserRights *>(w);
    ASSERT_NE(rights, nullptr) << w->metaObject()->className();
    admin::TickTreeView *tree = rights->TreeView1();
    // Every right first (the root), then the design group taken away.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    const auto found = tree->findItems(QStringLiteral("票据设计"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // An item under a collapsed parent has no visible rectangle, so its ancestors are opened
    // first.
    for (QTreeWidgetItem *p = found.first()->parent(); p; p = p->parent())
      p->setExpanded(true);
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QTest::mouseClick(buttonIn(rights, QStringLiteral("确  定")), Qt::LeftButton);
  });
  // Queued before the icon is clicked, because the message appears while the modal windows are
  // still running.
  ui_->answer(MsgAnswer::Ok); // 新增用户成功！
  showPage(3);
  clickPageIcon(QStringLiteral("用户管理"), [&] { return dialogsAnswered() && told(); });
  // An ASSERT inside an act leaves only that lambda, not the test. The count of pending acts shows
  // whether each expected window really opened.
  EXPECT_EQ(pendingModalActs(), 0);
  // Both columns are read, so a user saved with no rights at all would not pass for one who lacks
  // only 票据设计.
  EXPECT_EQ(scalar(QStringLiteral("SELECT 票据设计 FROM 系统登录表 WHERE 用户名称 = '出纳员'")).toInt(), 0);
  EXPECT_NE(scalar(QStringLiteral("SELECT 票据查询 FROM 系统登录表 WHERE 用户名称 = '出纳员'")).toInt(), 0);

  step(QStringLiteral("the program started again, 出纳员 logs in with the password"));
  // Stands in for a restart: the login and main windows are destroyed first, then the account set
  // they work on is closed, and logIn opens everything anew.
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
  ASSERT_TRUE(logIn(QStringLiteral("出纳员"), QStringLiteral("pw1")));
  EXPECT_EQ(data::Session::current().userName(), QStringLiteral("出纳员"));

  step(QStringLiteral("票据设计 in the task panel is refused with the right's message"));
  // Forgets the earlier messages, so the wait and the checks below can only be met by this
  // refusal.
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Ok);
  clickTask(QStringLiteral("票据设计"), [&] { return told(); });
  ASSERT_FALSE(ui_->messages().empty());
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"出纳员\"没有\"票据设计\"权限！"));
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

// The backup is taken first, then a folder is added, then the backup is restored into a second
// file. The same count query gives 1 before the restore and 0 after it, which shows that the
// program has moved to the restored data.
TEST_F(RoadAdmin, ARestoredBackupLeavesOutTheLaterChangeAndTheProgramCarriesOn) {
  step(QStringLiteral("log in; 账套备份 on the system page, the backup file named"));
  ASSERT_TRUE(logIn());
  const QString backup = folder_.file(QStringLiteral("周一.B17"));
  ui_->answerSaveFile(backup).answer(MsgAnswer::Ok);
  showPage(3);
  clickPageIcon(QStringLiteral("账套备份"), [&] { return told(); });
  // The joined texts are compared as a whole, so an unexpected extra message fails the check just
  // as a missing one does.
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "备份成功！");
  ASSERT_TRUE(QFile::exists(backup));

  step(QStringLiteral("新建票夹 临时票夹 after the backup"));
  const QString folderCount = QStringLiteral("SELECT COUNT(*) FROM 票据种类表 WHERE 票据种类 = '临时票夹'");
  ui_->clearRecords();
  ui_->answerInput(QStringLiteral("临时票夹"));
  // Waits for the row in the database rather than for a message, since creating the folder needs
  // only the name typed in.
  clickTask(QStringLiteral("新建票夹"), [&] { return scalar(folderCount).toInt() == 1; });
  ASSERT_EQ(scalar(folderCount).toInt(), 1) << ui_->messageTexts().join('|').toStdString();

  step(QStringLiteral("账套恢复 of the backup into 恢复.P17, 恢复成功, 确定 in the login window"));
  const QString restored = folder_.file(QStringLiteral("恢复.P17"));
  ui_->clearRecords();
  // The answers follow the order of the prompts: the backup to read, the file to restore into,
  // then the success message.
  ui_->answerOpenFile(backup).answerSaveFile(restored).answer(MsgAnswer::Ok);
  // Restoring leads back to the login window, which is modal. Its act must be queued before the
  // icon is clicked, or nobody would press its button.
  atNextModal([&](QWidget *w) {
    auto *login = qobject_cast<FrmLogin *>(w);
    ASSERT_NE(login, nullptr) << w->metaObject()->className();
    QTest::mouseClick(login->BtnOK(), Qt::LeftButton);
  });
  showPage(3);
  clickPageIcon(QStringLiteral("账套恢复"), [&] { return dialogsAnswered() && told(); });
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "恢复成功！");

  step(QStringLiteral("the program carries on with the restored set, without 临时票夹"));
  ASSERT_TRUE(data::Session::current().isOpen());
  // The open set must be the restored file. Checking only that some set is open would also pass if
  // the program had gone back to the old one.
  EXPECT_EQ(data::Session::current().accountSetPath(), restored);
  EXPECT_EQ(data::Session::current().db().scalar(folderCount).toInt(), 0);
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_TRUE(MDIFrm::existing()->isVisible());
  EXPECT_EQ(frontWindow(), static_cast<QWidget *>(&mainPage()));
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

// A user made in 新增用户 and never given a right shows wholly unticked in
// 权限设置, and is refused what that shows: the designer, the query window
// (and batch printing, which takes its right) and the data tables.
TEST_F(RoadAdmin, AUserMadeInNewUserIsRefusedTheDesignerQueryAndDataTables) {
  step(QStringLiteral("log in as 系统管理员; 用户管理 → 新增用户 新人, nothing else"));
  ASSERT_TRUE(logIn());
  atNextModal([&](QWidget *w) {
    auto *users = qobject_cast<admin::FrmAdmin_Users *>(w);
    ASSERT_NE(users, nullptr) << w->metaObject()->className();
    QTest::mouseClick(buttonIn(users, QStringLiteral("新增用户")), Qt::LeftButton);
    // The list is closed as soon as the editor returns, without a visit to the rights window, so
    // the user keeps whatever rights creation gave.
    users->reject();
  });
  atNextModal([&](QWidget *w) {
    auto *edit = qobject_cast<admin::FrmAdmin_UserEdit *>(w);
    ASSERT_NE(edit, nullptr) << w->metaObject()->className();
    // Only the name is typed, and the login further down accordingly passes no password.
    typeInto(edit->UseName(), QStringLiteral("新人"));
    QTest::mouseClick(buttonIn(edit, QStringLiteral("确  定")), Qt::LeftButton);
  });
  ui_->answer(MsgAnswer::Ok); // 新增用户成功！
  showPage(3);
  clickPageIcon(QStringLiteral("用户管理"), [&] { return dialogsAnswered() && told(); });
  EXPECT_EQ(pendingModalActs(), 0);
  ASSERT_EQ(ui_->messageTexts().join('|').toStdString(), "新增用户成功！");

  step(QStringLiteral("the program started again, 新人 logs in"));
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
  ASSERT_TRUE(logIn(QStringLiteral("新人")));

  // Each pair is the command clicked and the right named in its refusal. 批量套打 is the one that
  // differs: its message speaks of 票据查询.
  const std::pair<const char *, const char *> commands[] = {
      {"票据设计", "票据设计"}, {"票据查询", "票据查询"}, {"批量套打", "票据查询"}, {"资料表", "资料表"}};
  for (const auto &[command, right] : commands) {
    step(QStringLiteral("%1 in the task panel is refused with the right's message")
             .arg(QString::fromUtf8(command)));
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Ok);
    clickTask(QString::fromUtf8(command), [&] { return told(); });
    // Asserted: a window opened in spite of the refusal would wait for a clerk.
    ASSERT_EQ(ui_->messageTexts().join('|'),
              QStringLiteral("用户\"新人\"没有\"%1\"权限！").arg(QString::fromUtf8(right)));
    // The main page still in front means that no command window came up behind the message.
    EXPECT_EQ(frontWindow(), static_cast<QWidget *>(&mainPage()));
  }
}

// The backup before a closing is the backup command: a clerk without its
// right is refused it before anything is written, and the closing goes on.
TEST_F(RoadAdmin, AClosingsBackupIsRefusedToAClerkWithoutTheBackupRight) {
  step(QStringLiteral("出纳员 may close periods but not back up; 结账前备份 is on"));
  // In these columns -1 is a granted right and 0 a refused one. The password goes in as a hash,
  // the form in which the login expects it.
  ASSERT_TRUE(exec(
      QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码, 出纳结账, 账套备份) VALUES (?, ?, -1, 0)"),
      {QStringLiteral("出纳员"), data::UserPassword::hash(QString())}));
  ASSERT_TRUE(exec(QStringLiteral("UPDATE 账套设置 SET 结账前备份 = -1")));
  // Read before the closing, so the last check can tell that the period has moved on without
  // knowing its value.
  const QString period = scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString();
  ASSERT_TRUE(logIn(QStringLiteral("出纳员")));

  step(QStringLiteral("出纳结账 → 开  始: the backup is refused, the period closed"));
  ui_->clearRecords();
  atNextModal([&](QWidget *closing) {
    QTest::mouseClick(buttonIn(closing, QStringLiteral("开  始")), Qt::LeftButton);
  });
  // Two messages are expected, the refusal and then the success, so two answers are queued and
  // told(2) waits for both.
  ui_->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  showPage(2);
  clickPageIcon(QStringLiteral("出纳结账"), [&] { return dialogsAnswered() && told(2); });
  EXPECT_EQ(pendingModalActs(), 0);
  // Fatal on purpose: the lines below index the first and second message.
  ASSERT_EQ(ui_->messages().size(), 2u) << ui_->messageTexts().join('|').toStdString();
  EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("用户\"出纳员\"没有\"账套备份\"权限！"));
  EXPECT_EQ(ui_->messages()[0].icon, MsgIcon::Exclamation);
  EXPECT_TRUE(ui_->messages()[1].text.startsWith(QStringLiteral("结账成功！")));
  // The right is checked before a file name is asked for, so neither a save dialog nor a backup
  // file may turn up.
  for (const auto &shown : ui_->shown())
    EXPECT_NE(shown.kind, ScriptedUi::Kind::SaveFile);
  EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.B17")}, QDir::Files), QStringList());
  EXPECT_NE(scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString(), period);
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

// Every right the rights tree offers guards its command, wherever the clerk
// reaches it: 票据打印 the bill form's opening, saving, printing and preview
// (from the gallery as from the query window), the four status rights the
// bill-management commands and their undos.
TEST_F(RoadAdmin, ARightTickedOffRefusesItsCommandWhereverItIsReached) {
  {
    // Prepares the account set through a connection of its own, which goes out of scope before the
    // login opens the same file.
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    // The bill is already marked as issued, so 反出票 has something to undo, and it is the single row
    // that the later count must still find.
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (票据号码, 出票) VALUES ('No.0001', '√')")));
  }
  const auto refused = [](const char *right) {
    return QStringLiteral("用户\"系统管理员\"没有\"%1\"权限！").arg(QString::fromUtf8(right));
  };
  // Asks for the open bill windows anew at each call, so the waits below see windows come and go.
  const auto bills = [] { return bill::FrmBill_BillForm::openWindows(); };
  step(QStringLiteral("log in; a double-click on 转账支票 in the gallery opens its bill"));
  ASSERT_TRUE(logIn());
  library::GalleryCanvas *gallery = mainPage().drawPic();
  ASSERT_NE(gallery, nullptr);
  const QPoint at = gallery->cellRect(0).center();
  QTest::mouseClick(gallery, Qt::LeftButton, {}, at);
  QTest::mouseDClick(gallery, Qt::LeftButton, {}, at);
  ASSERT_TRUE(settle([&] { return bills().size() == 1 && frontWindow() == bills().first(); }));
  bill::FrmBill_BillForm *form = bills().first();

  step(QStringLiteral("票据打印 ticked off meanwhile: 保存, 打印 and 预览 are refused"));
  // The rights are withdrawn in the table while the user is logged in and the bill is open. The
  // refusals that follow therefore depend on the right being looked up when a command runs, not on
  // what held at login. 报销 is left granted for the later counter-check.
  ASSERT_TRUE(exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0, 领用票据 = 0, 作废票据 = 0")));
  // Gives the form something unsaved, so a 保存 that went through would add a second row to the
  // count after the loop.
  typeInto(form->element(QStringLiteral("收款人")), QStringLiteral("Northwind"));
  for (const char *command : {"保存", "打印", "预览"}) {
    SCOPED_TRACE(command);
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Ok);
    QAbstractButton *b = buttonIn(form, QString::fromUtf8(command));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return told(); }));
    EXPECT_EQ(ui_->messageTexts().join('|'), refused("票据打印"));
    EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Exclamation);
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [票据查询_转账支票]")).toInt(), 1);

  step(QStringLiteral("the gallery's double-click opens no bill"));
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Ok);
  QTest::mouseDClick(gallery, Qt::LeftButton, {}, at);
  ASSERT_TRUE(settle([&] { return told(); }));
  EXPECT_EQ(ui_->messageTexts().join('|'), refused("票据打印"));
  // The one window is the form opened before the right was withdrawn; a second would mean the
  // double-click had got through.
  EXPECT_EQ(bills().size(), 1);
  ui_->clearRecords();
  // No answer is queued here: leaving the form with unsaved text must close it without a question
  // or a refusal.
  QTest::mouseClick(buttonIn(form, QStringLiteral("退出")), Qt::LeftButton);
  ASSERT_TRUE(settle([&] { return bills().isEmpty(); }));
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();

  step(QStringLiteral("bill management: 作废, 反出票 and 反作废 on No.0001 are refused, the bill unchanged"));
  // The office keeps its cheques as a bill account from now on.
  ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 提醒日期) VALUES (?, 10)"),
                   {ChequeTemplate::name()}));
  showPage(1);
  auto *overview = mainPage().findChild<SheetView *>(QStringLiteral("fpSpread1"));
  ASSERT_NE(overview, nullptr);
  const QPoint account = overview->visualRect(overview->model()->index(0, 0)).center();
  QTest::mouseClick(overview->viewport(), Qt::LeftButton, {}, account);
  QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, account);
  ASSERT_TRUE(settle([&] { return inFront<query::FrmBill_Query>(); }));
  auto *query = qobject_cast<query::FrmBill_Query *>(frontWindow());
  // An undo takes the same right as the command it reverses: 反作废 is refused for 作废票据, and 反出票 for
  // 领用票据.
  const std::pair<const char *, const char *> commands[] = {
      {"作废", "作废票据"}, {"反出票", "领用票据"}, {"反作废", "作废票据"}};
  for (const auto &[command, right] : commands) {
    SCOPED_TRACE(command);
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Ok);
    query->execute(QString::fromUtf8(command)); // as its menu item dispatches it
    ASSERT_TRUE(settle([&] { return told(); }));
    EXPECT_EQ(ui_->messageTexts().join('|'), refused(right));
  }
  // Columns are found by name, so the check does not depend on their order in the grid. The √
  // still in place shows that 反出票 changed nothing.
  const int issued = query->gridModel()->columnOf(QStringLiteral("出票"));
  EXPECT_EQ(query->grid()->model()->index(0, issued).data().toString(), QStringLiteral("√"));

  step(QStringLiteral("报销 still granted: its command runs"));
  // The counterpart to the refusals: the same window and the same bill, but a right still granted.
  // The mark appears in the grid and no message is shown.
  ui_->clearRecords();
  query->execute(QStringLiteral("报销"));
  const int claimed = query->gridModel()->columnOf(QStringLiteral("报销"));
  EXPECT_TRUE(settle([&] { return query->grid()->model()->index(0, claimed).data().toString() == "√"; }));
  EXPECT_TRUE(ui_->messages().empty());

  step(QStringLiteral("连续套打 prints bills: refused for want of 票据打印, no run window opens"));
  bool runWindow = false;
  // A modal run window would hold up execute() in its own event loop, but timers still fire there.
  // Every 50 ms the guard looks for one, recognises it by class name, notes it and closes it, so
  // the test fails instead of hanging.
  QTimer guard; // a run window that opened anyway is closed, so the road goes on
  QObject::connect(&guard, &QTimer::timeout, [&runWindow] {
    if (QWidget *modal = QApplication::activeModalWidget();
        modal && modal->inherits("tq::bill::FrmBill_ContinuousPrint")) {
      runWindow = true;
      modal->close();
    }
  });
  guard.start(50);
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Ok);
  query->execute(QStringLiteral("连续套打"));
  ASSERT_TRUE(settle([&] { return told(); }));
  guard.stop();
  EXPECT_EQ(ui_->messageTexts().join('|'), refused("票据打印"));
  EXPECT_FALSE(runWindow);
  EXPECT_TRUE(ui_->printJobs().empty());

  step(QStringLiteral("a double-click on the bill in the query window opens no bill"));
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Ok);
  // Any cell of the row would name the bill; 收款人 is located by column name, and its rectangle
  // gives the point to click in the viewport.
  const int payee = query->gridModel()->columnOf(QStringLiteral("收款人"));
  const QPoint cell = query->grid()->visualRect(query->grid()->model()->index(0, payee)).center();
  QTest::mouseClick(query->grid()->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(query->grid()->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_TRUE(settle([&] { return told(); }));
  EXPECT_EQ(ui_->messageTexts().join('|'), refused("票据打印"));
  EXPECT_TRUE(bills().isEmpty());
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

// 用户管理 → 权限设置: the user list stays behind the rights window with
// every user's name drawn, as it was before.
TEST_F(RoadAdmin, TheUserListShowsItsNamesWhileTheRightsAreSet) {
  // A second user is needed because the test selects row 1 and measures the name in row 0.
  ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES ('出纳员', '')")));
  ASSERT_TRUE(logIn());
  // Turns null when the list window is destroyed, which the final wait uses to know that it is
  // gone.
  QPointer<admin::FrmAdmin_Users> list;
  // Starting at -1, a measurement that was never taken fails the check on the minimum instead of
  // passing as an equal pair.
  int before = -1, during = -1;
  // The dark pixels of the first user's name, right of its icon.
  const auto nameInk = [&](const QImage &shot) {
    QTreeWidget *tree = list->TreeView1();
    const QRect name = tree->visualItemRect(tree->topLevelItem(0)).adjusted(24, 0, 0, 0);
    const qreal dpr = shot.devicePixelRatio();
    int inked = 0;
    for (int y = int(name.top() * dpr); y < int(name.bottom() * dpr); ++y)
      for (int x = int(name.left() * dpr); x < int(name.right() * dpr); ++x)
        inked += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
    return inked;
  };
  atNextModal([&](QWidget *w) {
    list = qobject_cast<admin::FrmAdmin_Users *>(w);
    ASSERT_NE(list, nullptr) << w->metaObject()->className();
    QTreeWidget *tree = list->TreeView1();
    // Selecting the second user keeps the highlight off the row being measured, so its colours do
    // not depend on which window is active.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(1)).center());
    before = nameInk(tree->viewport()->grab().toImage());
    // Opens the rights window and returns when that is cancelled, so the second measurement
    // happens inside this call while the list is still alive.
    QTest::mouseClick(list->BtnSet(), Qt::LeftButton);
    list->reject();
  });
  atNextModal([&](QWidget *rights) {
    ASSERT_NE(qobject_cast<admin::FrmAdmin_UserRights *>(rights), nullptr);
    // Lets pending paint events run, so the grab shows the list as it settles behind the new
    // window.
    QTest::qWait(50);
    during = nameInk(list->TreeView1()->viewport()->grab().toImage());
    test::grabWidget(list, QStringLiteral("road_users_behind_rights"));
    QTest::mouseClick(buttonIn(rights, QStringLiteral("取  消")), Qt::LeftButton);
  });
  showPage(3);
  clickPageIcon(QStringLiteral("用户管理"), [&] { return dialogsAnswered() && !list; });
  // Without a minimum, two blank names would count as equal.
  EXPECT_GT(before, 20);
  EXPECT_EQ(during, before);
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

// A password typed with an emoji key and a Chinese input method is the one
// stored: the administrator logs in with it afterwards, and not with the
// letters alone.
TEST_F(RoadAdmin, APasswordTypedWithAnEmojiAndAnInputMethodLogsIn) {
  // Outside the basic plane, so it takes two QChars in a QString although it is typed as one
  // character.
  const QString face = QStringLiteral("😀");
  step(QStringLiteral("log in; 修改密码: pq, an emoji key and 密码 from the input method, twice"));
  ASSERT_TRUE(logIn());
  atNextModal([&](QWidget *w) {
    auto *edit = qobject_cast<admin::FrmAdmin_UserEdit *>(w);
    ASSERT_NE(edit, nullptr) << w->metaObject()->className();
    for (STextBox *box : {edit->NewPsw(), edit->ConFirmPsw()}) {
      // commitText is given no box, so it has to follow the typing into the same one.
      typeInto(box, QStringLiteral("pq") + face);
      commitText(QStringLiteral("密码"));
      // Nothing of the password shows.
      EXPECT_EQ(box->editBox()->toPlainText(), QStringLiteral("*****"));
    }
    QTest::mouseClick(buttonIn(edit, QStringLiteral("确  定")), Qt::LeftButton);
  });
  ui_->answer(MsgAnswer::Ok); // 修改密码成功！
  showPage(3);
  clickPageIcon(QStringLiteral("修改密码"), [&] { return dialogsAnswered() && told(); });
  EXPECT_EQ(pendingModalActs(), 0);
  ASSERT_EQ(ui_->messageTexts().join('|').toStdString(), "修改密码成功！");
  const QString stored =
      scalar(QStringLiteral("SELECT 用户密码 FROM 系统登录表 WHERE 用户名称 = '系统管理员'")).toString();
  // Rules out that the emoji and the input method's text were dropped on the way, which would
  // leave pq or nothing as the stored password.
  EXPECT_FALSE(data::UserPassword::matches(stored, QStringLiteral("pq")));
  EXPECT_FALSE(data::UserPassword::matches(stored, QString()));

  step(QStringLiteral("the program started again, the administrator logs in with that password"));
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
  // The login is given the same sequence in one string, so it succeeds only if the editor kept
  // each part in the order typed.
  ASSERT_TRUE(logIn(QStringLiteral("系统管理员"), QStringLiteral("pq") + face + QStringLiteral("密码")));
}

} // namespace
} // namespace tq::test
