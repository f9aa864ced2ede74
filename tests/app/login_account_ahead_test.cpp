// The account set the login window opens, opened and checked ahead at
// start-up: the window takes that connection when it is still the file its
// Login.ini names, and a second copy opens nothing ahead.
#include "app/frm_login_fixture.h"
#include "app/login_account_open.h"

#include <QSqlDatabase>

namespace tq {
namespace {

class LoginAccountAheadTest : public FrmLoginTest {
protected:
  void TearDown() override {
    dropLoginAccountAhead();
    FrmLoginTest::TearDown();
  }
  static QStringList connections() {
    QStringList names = QSqlDatabase::connectionNames();
    names.sort();
    return names;
  }
};

TEST_F(LoginAccountAheadTest, TheWindowListsTheSetOpenedAheadOverItsOwnConnection) {
  ASSERT_TRUE(SingleInstance::program().tryLock());
  const QStringList before = connections();
  openLoginAccountAhead(folder());
  const QStringList ahead = connections();
  ASSERT_EQ(ahead.size(), before.size() + 1);

  FrmLogin &login = load();
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();
  EXPECT_TRUE(login.AccountOpened());
  EXPECT_EQ(login.UserName()->property("ListCount").toInt(), 2);
  EXPECT_EQ(text(login.UserName()), QStringLiteral("系统管理员"));
  // No second connection was made: the window works on the one opened ahead,
  // which is taken once.
  EXPECT_EQ(connections(), ahead);
  EXPECT_FALSE(takeLoginAccountAhead(accountSet()).has_value());
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_TRUE(MDIFrm::existing()->isLoaded());
}

TEST_F(LoginAccountAheadTest, ASecondCopyOpensNothingAhead) {
  SingleInstance first(folder_.file(QStringLiteral("running.lock")));
  ASSERT_TRUE(first.tryLock());
  const QStringList before = connections();
  openLoginAccountAhead(folder());
  EXPECT_EQ(connections(), before);
  EXPECT_FALSE(takeLoginAccountAhead(accountSet()).has_value());
  // Nor is the set held for use: another copy may still take it alone.
  db::FileUseLock alone;
  EXPECT_TRUE(alone.lock(accountSet(), db::FileUseLock::Exclusive)) << alone.error().toStdString();
}

TEST_F(LoginAccountAheadTest, ASetPutAtItsNameSinceIsOpenedAfresh) {
  ASSERT_TRUE(SingleInstance::program().tryLock());
  openLoginAccountAhead(folder());
  // Another set, with a third user, put at the name Login.ini gives.
  test::TempFolder other;
  const QString replacement = test::makeAccountSet(other);
  execOn(replacement, QStringLiteral("INSERT INTO 系统登录表 (用户名称) VALUES (?)"),
         {QStringLiteral("李四")});
  ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(accountSet()).constData()),
            0);

  FrmLogin &login = load();
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();
  QStringList users;
  for (int i = 0; i < login.UserName()->property("ListCount").toInt(); ++i) {
    QString user;
    QMetaObject::invokeMethod(login.UserName(), "List", Q_RETURN_ARG(QString, user), Q_ARG(int, i));
    users << user;
  }
  users.sort();
  EXPECT_EQ(users, (QStringList{QStringLiteral("李四"), QStringLiteral("系统管理员")}));
}

} // namespace
} // namespace tq
