// The rights check: what refuses, what grants, and what never reaches SQL.
#include "app/app_fixture.h"
#include "app/check_limit.h"
#include "data/session.h"
#include "platform/db/schema.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

class CheckLimitTest : public test::AppTest {
protected:
  // The base set-up must come first, as it creates the account set opened here. CheckLimit takes
  // its user from the session, hence setUser.
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(data::Session::current().openAccountSet(accountSet()));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  }
  db::Database &db() { return data::Session::current().db(); }
  // A column name cannot be a bound parameter, so right is spliced in as a quoted identifier and
  // must be an existing column; value and user are bound.
  void setRight(const QString &user, const QString &right, const QVariant &value) {
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET \"%1\" = ? WHERE 用户名称 = ?").arg(right),
                          {value, user}));
  }
};

TEST_F(CheckLimitTest, OnlyZeroRefusesAndTheWarningNamesUserAndRight) {
  struct Case {
    QVariant value;
    bool refused;
  };
  // Only the number 0 refuses: -1 grants, and so does an empty string, which must not be read as
  // zero.
  const Case cases[] = {{0, true}, {-1, false}, {QStringLiteral(""), false}};
  for (const Case &c : cases) {
    setRight(QStringLiteral("系统管理员"), QStringLiteral("在线升级"), c.value);
    // Dropping the previous case's records lets the message count below belong to this case alone.
    ui_->clearRecords();
    if (c.refused)
      ui_->answer(MsgAnswer::Ok);
    EXPECT_EQ(CheckLimit(QStringLiteral("在线升级")), c.refused) << c.value.toString().toStdString();
    if (c.refused) {
      ASSERT_EQ(ui_->messages().size(), 1u);
      EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"在线升级\"权限！"));
      EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Exclamation);
      EXPECT_EQ(ui_->lastMessage().buttons, MsgButtons::Ok);
    } else {
      EXPECT_TRUE(ui_->messages().empty());
    }
  }
}

TEST_F(CheckLimitTest, ReadsTheRightAfreshAndTheUserFromTheSession) {
  // The name holds both kinds of quote, so it would break a statement or a warning that pasted it
  // in carelessly.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 票据登记) VALUES (?, 0)"),
                        {QStringLiteral("O'Brien \"会计\"")}));
  data::Session::current().setUser(2, QStringLiteral("O'Brien \"会计\""));
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(CheckLimit(QStringLiteral("票据登记")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"O'Brien \"会计\"\"没有\"票据登记\"权限！"));
  // Only the stored value changes, with no second setUser, so a right cached from the first call
  // would still refuse.
  setRight(QStringLiteral("O'Brien \"会计\""), QStringLiteral("票据登记"), -1);
  EXPECT_FALSE(CheckLimit(QStringLiteral("票据登记"))); // no new login needed
}

TEST_F(CheckLimitTest, UnknownRightsUsersAndAClosedSetAreRefused) {
  // One answer for each of the four refusals below: the injected text, the password column, the
  // unknown user and the closed set.
  for (int i = 0; i < 4; ++i)
    ui_->answer(MsgAnswer::Ok);
  // The double quote after the right's name would end a quoted identifier and let the DROP TABLE
  // run; the hasTable check below shows that the table survived.
  const QString injected = QStringLiteral("在线升级\" FROM 系统登录表; DROP TABLE 系统登录表; --");
  EXPECT_TRUE(CheckLimit(injected));
  EXPECT_TRUE(CheckLimit(QStringLiteral("用户密码"))); // a column, but not a right
  EXPECT_TRUE(db::hasTable(db(), QStringLiteral("系统登录表")));

  data::Session::current().setUser(9, QStringLiteral("无此用户"));
  ui_->clearRecords();
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"无此用户\"没有\"在线升级\"权限！"));

  // A known user is set again so that the closed account set is the only reason left to refuse.
  data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  data::Session::current().closeAccountSet();
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
}

TEST_F(CheckLimitTest, ARightAnOlderAccountSetHasNoColumnForGrants) {
  // With its column gone, a known right is granted without a message, whereas the unknown names in
  // the previous test are refused.
  ASSERT_TRUE(db::dropColumn(db(), QStringLiteral("系统登录表"), QStringLiteral("复制票据")));
  EXPECT_FALSE(CheckLimit(QStringLiteral("复制票据")));
  EXPECT_TRUE(ui_->messages().empty());
}

} // namespace
} // namespace tq
