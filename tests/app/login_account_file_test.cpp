// The login window on account sets whose contents come from elsewhere:
// password records it cannot check, triggers that stop a password upgrade.
#include "app/app_fixture.h"
#include "app/frm_login.h"
#include "app/mdi_frm.h"
#include "data/user_password.h"
#include "elements/element.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

class LoginAccountFileTest : public test::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(expectLoginElements());
  }
  // Logs the administrator in with a typed password.
  void logIn(const QString &typed) {
    FrmLogin &login = FrmLogin::instance();
    ASSERT_EQ(login.Load(), FrmLogin::LoadResult::Shown);
    login.UserPsw()->setProperty("Text", typed);
    login.BtnOK_Click();
  }
  void setAdminPassword(const QString &stored) {
    execOn(accountSet(), QStringLiteral("UPDATE 系统登录表 SET 用户密码 = ? WHERE 用户名称 = '系统管理员'"),
           {stored});
  }
};

TEST_F(LoginAccountFileTest, APasswordRecordAskingForAnotherCostIsRefusedWithItsReason) {
  QString costly = data::UserPassword::hash(QStringLiteral("pw"));
  costly.replace(QStringLiteral("t=2,"), QStringLiteral("t=4294967295,"));
  setAdminPassword(costly);
  ui_->answer(MsgAnswer::Ok);
  logIn(QStringLiteral("pw"));
  EXPECT_EQ(ui_->lastMessage().text, data::UserPassword::refusal(costly));
  EXPECT_EQ(MDIFrm::existing(), nullptr);
}

// A set that carries a trigger is refused at open, naming it; one put in
// by another program while the login has the set open stops the password
// upgrade, which is told, and the main window then refuses the set.
TEST_F(LoginAccountFileTest, ATriggerThatStopsThePasswordUpgradeIsReportedAndTheLoginGoesOn) {
  setAdminPassword(QStringLiteral("Old-Pw"));
  const QString trigger = QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE OF 用户密码 ON 系统登录表 "
                                         "BEGIN SELECT RAISE(IGNORE); END");
  execOn(accountSet(), trigger);
  ui_->answer(MsgAnswer::Ok);
  FrmLogin &login = FrmLogin::instance();
  ASSERT_EQ(login.Load(), FrmLogin::LoadResult::Shown);
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("无法打开账套：账套文件中有本系统不会建立的触发器“keep”，"
                                                    "可能已被其他程序改动，请用备份恢复。"));
  EXPECT_FALSE(login.AccountOpened());
  login.reject();

  execOn(accountSet(), QStringLiteral("DROP TRIGGER keep"));
  ASSERT_EQ(login.Load(), FrmLogin::LoadResult::Shown);
  ASSERT_TRUE(login.AccountOpened());
  execOn(accountSet(), trigger);
  ui_->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  login.UserPsw()->setProperty("Text", QStringLiteral("Old-Pw"));
  login.BtnOK_Click();
  ASSERT_EQ(ui_->messages().size(), 3u);
  EXPECT_TRUE(ui_->messages().at(1).text.startsWith(QStringLiteral("密码已验证")))
      << ui_->messages().at(1).text.toStdString();
  EXPECT_TRUE(ui_->lastMessage().text.contains(QStringLiteral("触发器“keep”")))
      << ui_->lastMessage().text.toStdString();
  EXPECT_NE(MDIFrm::existing(), nullptr);
}

} // namespace
} // namespace tq
