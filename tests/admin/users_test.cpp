// Users: the dialog's checks in their order, names unique without letter
// case and width, hashed passwords replacing plain ones, and the user list.
#include "admin/admin_windows.h"
#include "admin/frm_admin_user_rights.h"
#include "admin/frm_admin_users.h"
#include "admin/user_admin.h"
#include "admin_fixture.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/user_password.h"
#include "elements/text/stextbox.h"
#include "support/grab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tq;
using namespace tq::admin;
using Mode = UserAdmin::Mode;

namespace {

struct UsersTest : test::AdminFixture {
  void SetUp() override {
    AdminFixture::SetUp();
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES ('Alice', 'plain')")));
  }
  QString stored(const QString &user) {
    return value(QStringLiteral("SELECT 用户密码 FROM 系统登录表 WHERE 用户名称 = ?"), {user}).toString();
  }
  QStringList names() { return UserAdmin(db()).names(); }
  qint64 idOf(const QString &user) {
    return value(QStringLiteral("SELECT ID FROM 系统登录表 WHERE 用户名称 = ?"), {user}).toLongLong();
  }
};

TEST_F(UsersTest, RefusalsComeInOrderAndWriteNothing) {
  struct Case {
    const char *what;
    Mode mode;
    const char *user, *name, *pw, *confirm;
    const char *message;
  };
  const Case cases[] = {
      {"password first", Mode::NewUser, "", "", "a", "b", "新密码与确认密码不符！"},
      {"empty name", Mode::NewUser, "", "", "", "", "用户名称不能为空！"},
      {"taken", Mode::NewUser, "", "Alice", "", "", "用户\"Alice\"已存在！"},
      {"taken in other case", Mode::NewUser, "", "ALICE", "", "", "用户\"ALICE\"已存在！"},
      {"taken in full-width letters", Mode::NewUser, "", "ａｌｉｃｅ", "", "", "用户\"ａｌｉｃｅ\"已存在！"},
      {"taken with a blank by an older set", Mode::NewUser, "", "ＢＯＢ", "", "", "用户\"ＢＯＢ\"已存在！"},
      {"renamed onto it", Mode::Rename, "Alice", "bob", "", "", "用户\"bob\"已存在！"},
      {"rename onto another", Mode::Rename, "Alice", "系统管理员", "", "", "用户\"系统管理员\"已存在！"},
      {"rename the administrator", Mode::Rename, "系统管理员", "Boss", "", "",
       "不能修改\"系统管理员\"的名称！"},
  };
  // Made before names were checked: a trailing full-width blank.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称) VALUES ('Bob\u3000')")));
  const auto before = test::dump(db());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(UserAdmin(db()).ok(c.mode, QString::fromUtf8(c.user), QString::fromUtf8(c.name),
                                    QString::fromUtf8(c.pw), QString::fromUtf8(c.confirm)));
    EXPECT_EQ(ui.lastMessage().text, QString::fromUtf8(c.message));
    EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  }
  // A name that shows like another (an invisible character) is refused too.
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(UserAdmin(db()).ok(Mode::NewUser, {}, QStringLiteral("Ali\u200Bce"), {}, {}));
  EXPECT_EQ(test::dump(db()), before);
}

TEST_F(UsersTest, AddRenameAndDelete) {
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(db()).ok(Mode::NewUser, {}, QStringLiteral("出纳"), {}, {}));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("新增用户成功！"));
  // The empty password is stored hashed too; rights take their defaults.
  EXPECT_NE(stored(QStringLiteral("出纳")), QString());
  EXPECT_TRUE(data::UserPassword::matches(stored(QStringLiteral("出纳")), QString()));
  EXPECT_EQ(value(QStringLiteral("SELECT 账套设置 FROM 系统登录表 WHERE 用户名称 = '出纳'")).toInt(), 0);
  // Without any right of a group, the group's own right is denied too.
  EXPECT_EQ(
      value(QStringLiteral("SELECT 票据设计 || 票据查询 || 资料表 FROM 系统登录表 WHERE 用户名称 = '出纳'"))
          .toString(),
      QStringLiteral("000"));

  const qint64 id = value(QStringLiteral("SELECT ID FROM 系统登录表 WHERE 用户名称 = 'Alice'")).toLongLong();
  for (const char *to : {"Alice", "alice", "会计"}) { // the unchanged name and a change of case are accepted
    ui.answer(MsgAnswer::Ok);
    const QString from =
        value(QStringLiteral("SELECT 用户名称 FROM 系统登录表 WHERE ID = ?"), {id}).toString();
    EXPECT_TRUE(UserAdmin(db()).ok(Mode::Rename, from, QString::fromUtf8(to), {}, {})) << to;
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("修改用户成功！"));
  }
  // The row keeps its ID and password.
  EXPECT_EQ(value(QStringLiteral("SELECT 用户密码 FROM 系统登录表 WHERE ID = ?"), {id}).toString(),
            QStringLiteral("plain"));
  EXPECT_EQ(value(QStringLiteral("SELECT 用户名称 FROM 系统登录表 WHERE ID = ?"), {id}).toString(),
            QStringLiteral("会计"));

  ui.answer(MsgAnswer::Cancel);
  EXPECT_FALSE(UserAdmin(db()).remove(QStringLiteral("会计")));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("确定删除用户\"会计\"吗？"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(UserAdmin(db()).remove(QStringLiteral("会计")));
  EXPECT_EQ(names(), (QStringList{data::kAdministrator, QStringLiteral("出纳")}));
  EXPECT_FALSE(UserAdmin(db()).remove(data::kAdministrator));
  EXPECT_TRUE(names().contains(data::kAdministrator));
}

TEST_F(UsersTest, ChangingAPlainPasswordStoresItsHash) {
  const QString alice = QStringLiteral("Alice");
  const qint64 id = idOf(alice);
  for (const char *wrong : {"Plain", "plain ", ""}) { // compared exactly, with letter case
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(UserAdmin(db()).ok(Mode::ChangePassword, alice, QString::fromUtf8(wrong),
                                    QStringLiteral("新"), QStringLiteral("新"), id));
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("旧密码错误！"));
    EXPECT_EQ(stored(alice), QStringLiteral("plain"));
  }
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(UserAdmin(db()).ok(Mode::ChangePassword, alice, QStringLiteral("plain"), QStringLiteral("新"),
                                 QStringLiteral("新"), id));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("修改密码成功！"));
  EXPECT_FALSE(data::UserPassword::needsRehash(stored(alice)));
  EXPECT_TRUE(data::UserPassword::matches(stored(alice), QStringLiteral("新")));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(UserAdmin(db()).ok(Mode::ChangePassword, alice, QStringLiteral("plain"), {}, {}, id));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("旧密码错误！"));
}

// Two copies of the program on one account set: copy 1 is logged in as
// 整组员 while the administrator in copy 2 renames that user, makes a new
// 整组员 and then deletes the old one. Copy 1's 修改密码 acts for its own row
// only, and tells its user what became of it.
TEST_F(UsersTest, APasswordChangeActsForTheSessionsOwnRowOnly) {
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(db()).ok(Mode::NewUser, {}, QStringLiteral("整组员"), {}, {}));
  const QString name = QStringLiteral("整组员");
  const qint64 own = idOf(name);
  data::Session::current().setUser(own, name);
  db::Database other;
  ASSERT_TRUE(other.open(path, test::accountSetPassword()));

  // Through the opener, as the main page's 修改密码 asks for it.
  admin::registerAdminWindows();
  const auto changePassword = [&](const QString &old, const QString &typed) {
    data::OpenRequest r;
    r.window = QStringLiteral("Frm系统管理_用户管理_子项");
    r.caption = QStringLiteral("修改密码");
    r.arguments = {{QStringLiteral("User"), name}, {QStringLiteral("UserID"), own}};
    QTimer::singleShot(0, [old, typed] {
      auto *dialog = qobject_cast<FrmAdmin_UserEdit *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      dialog->UseName()->setValue(old);
      dialog->NewPsw()->setValue(typed);
      dialog->ConFirmPsw()->setValue(typed);
      dialog->BtnOK_Click();
      if (dialog->isVisible())
        dialog->reject();
    });
    ui.answer(MsgAnswer::Ok);
    data::Opener::instance().open(r);
    QApplication::processEvents(); // a refusal opened no dialog for the look to find
    return ui.lastMessage().text;
  };
  EXPECT_EQ(changePassword({}, QStringLiteral("p8")), QStringLiteral("修改密码成功！"));
  EXPECT_TRUE(data::UserPassword::matches(stored(name), QStringLiteral("p8")));

  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(other).ok(Mode::Rename, name, QStringLiteral("整组员甲"), {}, {}));
  ASSERT_TRUE(UserAdmin(other).ok(Mode::NewUser, {}, name, {}, {}));
  const qint64 newcomer = idOf(name);
  ASSERT_NE(newcomer, own);
  const auto before = test::dump(db());
  EXPECT_EQ(changePassword(QStringLiteral("p8"), QStringLiteral("x")),
            QStringLiteral("用户\"整组员\"已被改名为\"整组员甲\"，请重新登录！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(
      UserAdmin(db()).ok(Mode::ChangePassword, name, {}, QStringLiteral("x"), QStringLiteral("x"), own));
  EXPECT_EQ(test::dump(db()), before);

  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(other).remove(QStringLiteral("整组员甲")));
  EXPECT_EQ(changePassword({}, QStringLiteral("x")), QStringLiteral("用户\"整组员\"已被删除，请重新登录！"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(
      UserAdmin(db()).ok(Mode::ChangePassword, name, {}, QStringLiteral("x"), QStringLiteral("x"), own));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("用户\"整组员\"已被删除，请重新登录！"));
  EXPECT_TRUE(data::UserPassword::matches(stored(name), QString())); // the newcomer's stays empty
}

// 权限设置 and the list act on the rows they read, by their IDs: another copy
// (a second connection on the file) renames 出纳甲 and makes a new 出纳甲
// without rights meanwhile. 确定 gives the newcomer nothing, 删除用户 leaves
// it, and each says what became of the row read; a row deleted meanwhile is
// told so too, and nothing opens for it.
TEST_F(UsersTest, TheListAndTheRightsActOnTheRowsTheyReadOnly) {
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(db()).ok(Mode::NewUser, {}, QStringLiteral("出纳甲"), {}, {}));
  const QString name = QStringLiteral("出纳甲");
  const qint64 read = idOf(name);
  db::Database other;
  ASSERT_TRUE(other.open(path, test::accountSetPassword()));

  FrmAdmin_Users list;
  QTreeWidget *tree = list.TreeView1();
  const auto select = [tree](const QString &user) {
    const QList<QTreeWidgetItem *> items = tree->findItems(user, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    tree->setCurrentItem(items.first());
  };
  select(name);
  FrmAdmin_UserRights rights(list.selectedUserId(), list.selectedUser());
  ASSERT_TRUE(rights.isLoaded());
  TickTree &t = rights.rights().tree();
  for (int i = 0; i < t.size(); ++i)
    t.setPicture(i, TickTree::Ticked);

  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(other).ok(Mode::Rename, name, QStringLiteral("出纳乙"), {}, {}));
  ASSERT_TRUE(UserAdmin(other).ok(Mode::NewUser, {}, name, {}, {}));
  const qint64 newcomer = idOf(name);
  ASSERT_NE(newcomer, read);
  const auto before = test::dump(db());
  const QString renamed = QStringLiteral("用户\"出纳甲\"已被改名为\"出纳乙\"！");

  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  rights.BtnOK_Click();
  EXPECT_EQ(ui.messageTexts(), QStringList{renamed});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(rights.result(), QDialog::Rejected);

  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  list.BtnDel_Click(); // no question: the row is not the one read
  EXPECT_EQ(ui.messageTexts(), QStringList{renamed});
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(UserAdmin(db()).ok(Mode::Rename, name, QStringLiteral("出纳丙"), {}, {}, read));
  EXPECT_EQ(ui.messageTexts(), QStringList{renamed});
  EXPECT_EQ(test::dump(db()), before);

  // The list was read again: the newcomer is there; deleted by the other copy
  // meanwhile, neither its rights nor its rename open.
  select(name);
  ASSERT_EQ(list.selectedUserId(), newcomer);
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(other).remove(name));
  bool opened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&opened] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  guard.start(20);
  for (QPushButton *b : {list.BtnSet(), list.BtnModify()}) {
    SCOPED_TRACE(b->text().toStdString());
    select(name);
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok);
    b->setEnabled(true);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("用户\"出纳甲\"已被删除！")});
    EXPECT_FALSE(opened);
    EXPECT_TRUE(tree->findItems(name, Qt::MatchExactly).isEmpty()) << "read again";
    new QTreeWidgetItem(tree, {name}); // as the stale list showed it
    tree->topLevelItem(tree->topLevelItemCount() - 1)->setData(0, Qt::UserRole, newcomer);
  }
}

// The user renamed in another copy while 权限设置 is open: its 确定 refuses,
// and the list behind it shows the name the row has now.
TEST_F(UsersTest, TheListIsReadAgainAfterTheRightsRefuseARenamedUser) {
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(UserAdmin(db()).ok(Mode::NewUser, {}, QStringLiteral("出纳甲"), {}, {}));
  db::Database other;
  ASSERT_TRUE(other.open(path, test::accountSetPassword()));
  FrmAdmin_Users list;
  QTreeWidget *tree = list.TreeView1();
  tree->setCurrentItem(tree->findItems(QStringLiteral("出纳甲"), Qt::MatchExactly).value(0));
  ASSERT_EQ(list.selectedUser(), QStringLiteral("出纳甲"));
  bool refused = false;
  QTimer::singleShot(0, [&] {
    auto *rights = qobject_cast<FrmAdmin_UserRights *>(QApplication::activeModalWidget());
    if (!rights)
      return;
    ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
    EXPECT_TRUE(
        UserAdmin(other).ok(Mode::Rename, QStringLiteral("出纳甲"), QStringLiteral("出纳丙"), {}, {}));
    rights->BtnOK_Click();
    refused = rights->result() == QDialog::Rejected;
    rights->close();
  });
  ui.clearRecords();
  QTest::mouseClick(list.BtnSet(), Qt::LeftButton);
  ASSERT_TRUE(refused);
  EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("用户\"出纳甲\"已被改名为\"出纳丙\"！"));
  EXPECT_TRUE(tree->findItems(QStringLiteral("出纳甲"), Qt::MatchExactly).isEmpty());
  EXPECT_EQ(tree->findItems(QStringLiteral("出纳丙"), Qt::MatchExactly).size(), 1);
}

// 权限设置 opens over the list, which goes on showing its users' names
// behind it exactly as before.
TEST_F(UsersTest, TheListShowsItsNamesWhileTheRightsAreOpen) {
  FrmAdmin_Users list;
  list.show();
  QApplication::setActiveWindow(&list);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  QTreeWidget *tree = list.TreeView1();
  tree->setCurrentItem(tree->topLevelItem(1));
  const QImage before = tree->viewport()->grab().toImage();
  QImage during;
  QTimer::singleShot(0, [&] {
    QWidget *rights = QApplication::activeModalWidget();
    if (!rights)
      return;
    QTest::qWait(50);
    during = tree->viewport()->grab().toImage();
    test::grabWidget(&list, QStringLiteral("admin_users_behind_rights"));
    rights->close();
  });
  QTest::mouseClick(list.BtnSet(), Qt::LeftButton);
  ASSERT_FALSE(during.isNull());
  ASSERT_EQ(during.size(), before.size());
  // The row not selected (系统管理员) right of its icon: its name's ink, and
  // the same ink as before.
  const QRect name = tree->visualItemRect(tree->topLevelItem(0)).adjusted(24, 0, 0, 0);
  const qreal dpr = during.devicePixelRatio();
  int inked = 0, differing = 0;
  for (int y = int(name.top() * dpr); y < int(name.bottom() * dpr); ++y)
    for (int x = int(name.left() * dpr); x < int(name.right() * dpr); ++x) {
      inked += qGray(during.pixel(x, y)) < 128 ? 1 : 0;
      differing += before.pixel(x, y) != during.pixel(x, y) ? 1 : 0;
    }
  EXPECT_GT(inked, 20);
  EXPECT_EQ(differing, 0) << "the names are drawn otherwise while 权限设置 is open";
}

TEST_F(UsersTest, ListSelectsTheFirstUserAndGuardsTheAdministrator) {
  FrmAdmin_Users list;
  list.show();
  QTreeWidget *tree = list.TreeView1();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(list.selectedUser(), data::kAdministrator);
  EXPECT_FALSE(list.BtnModify()->isEnabled());
  EXPECT_FALSE(list.BtnDel()->isEnabled());
  EXPECT_TRUE(list.BtnSet()->isEnabled());
  tree->setCurrentItem(tree->topLevelItem(1));
  EXPECT_TRUE(list.BtnModify()->isEnabled());
  EXPECT_TRUE(list.BtnDel()->isEnabled());
  test::grabWidget(&list, QStringLiteral("admin_users"));
  tree->setCurrentItem(tree->topLevelItem(0));
  EXPECT_FALSE(list.BtnDel()->isEnabled());
  // A declined delete still reloads the list and selects the first user.
  tree->setCurrentItem(tree->topLevelItem(1));
  ui.answer(MsgAnswer::Cancel);
  list.BtnDel_Click();
  EXPECT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(list.selectedUser(), data::kAdministrator);

  FrmAdmin_UserEdit add(Mode::NewUser, {});
  test::grabWidget(&add, QStringLiteral("admin_user_new"));
  FrmAdmin_UserEdit rename(Mode::Rename, QStringLiteral("Alice"));
  EXPECT_EQ(rename.windowTitle(), QStringLiteral("修改用户 - Alice"));
  EXPECT_FALSE(rename.NewPsw()->Enabled());
  EXPECT_EQ(rename.UseName()->Text(), QStringLiteral("Alice"));
  test::grabWidget(&rename, QStringLiteral("admin_user_rename"));
  FrmAdmin_UserEdit password(Mode::ChangePassword, QStringLiteral("Alice"));
  password.setUserId(idOf(QStringLiteral("Alice")));
  EXPECT_EQ(password.LblName()->text(), QStringLiteral("旧 密 码："));
  password.UseName()->setValue(QStringLiteral("plain"));
  password.NewPsw()->setValue(QStringLiteral("x"));
  password.ConFirmPsw()->setValue(QStringLiteral("x"));
  test::grabWidget(&password, QStringLiteral("admin_user_password"));
  ui.answer(MsgAnswer::Ok);
  password.BtnOK_Click();
  EXPECT_FALSE(password.ResultDlg()); // change password is not read by its opener
  EXPECT_TRUE(data::UserPassword::matches(stored(QStringLiteral("Alice")), QStringLiteral("x")));
}

// Enter in a box moves on to the next box that takes input and confirms from
// the last one; it never becomes part of a name or password.
TEST_F(UsersTest, EnterMovesOnAndConfirmsWithoutTypingALineBreak) {
  FrmAdmin_UserEdit add(Mode::NewUser, {});
  add.show();
  QApplication::setActiveWindow(&add);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&add));
  add.UseName()->setFocus();
  ui.answer(MsgAnswer::Ok); // 新增用户成功！
  const QList<std::pair<STextBox *, QString>> steps{{add.UseName(), QStringLiteral("Bob")},
                                                    {add.NewPsw(), QStringLiteral("p1")},
                                                    {add.ConFirmPsw(), QStringLiteral("p1")}};
  for (const auto &[box, typed] : steps) {
    ASSERT_TRUE(box->isAncestorOf(QApplication::focusWidget()) || box == QApplication::focusWidget())
        << typed.toStdString();
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(box->Text(), typed);
  }
  EXPECT_TRUE(add.ResultDlg());
  EXPECT_TRUE(names().contains(QStringLiteral("Bob")));

  // Renaming has one box: Enter there confirms.
  FrmAdmin_UserEdit rename(Mode::Rename, QStringLiteral("Alice"));
  rename.show();
  QApplication::setActiveWindow(&rename);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rename));
  rename.UseName()->setText(QStringLiteral("Carol"));
  rename.UseName()->setFocus();
  ui.answer(MsgAnswer::Ok); // 修改用户成功！
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(rename.ResultDlg());
  EXPECT_TRUE(names().contains(QStringLiteral("Carol")));
}

} // namespace
