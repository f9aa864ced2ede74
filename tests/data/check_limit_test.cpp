// The rights check: what refuses, what grants, and what never reaches SQL.
#include "data/check_limit.h"
#include "data/session.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/spoiled_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tq::data {
namespace {

class CheckLimitTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui_ = std::make_unique<test::ScriptedUi>();
    ASSERT_TRUE(Session::current().openAccountSet(test::makeAccountSet(folder_)));
    Session::current().setUser(1, QStringLiteral("系统管理员"));
  }
  void TearDown() override {
    Session::current().closeAccountSet();
    ui_.reset();
  }
  test::TempFolder folder_;
  std::unique_ptr<test::ScriptedUi> ui_;
  db::Database &db() { return Session::current().db(); }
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
  const Case cases[] = {{0, true}, {-1, false}, {QStringLiteral(""), false}};
  for (const Case &c : cases) {
    setRight(QStringLiteral("系统管理员"), QStringLiteral("在线升级"), c.value);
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
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 票据登记) VALUES (?, 0)"),
                        {QStringLiteral("O'Brien \"会计\"")}));
  Session::current().setUser(2, QStringLiteral("O'Brien \"会计\""));
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(CheckLimit(QStringLiteral("票据登记")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"O'Brien \"会计\"\"没有\"票据登记\"权限！"));
  setRight(QStringLiteral("O'Brien \"会计\""), QStringLiteral("票据登记"), -1);
  EXPECT_FALSE(CheckLimit(QStringLiteral("票据登记"))); // no new login needed
}

// A grant may be kept between checks, but never past a change of the file
// by another copy of the program, nor for another user on the same file.
TEST_F(CheckLimitTest, AGrantSeenOnceDoesNotOutliveAChangeElsewhereOrAnotherUser) {
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 在线升级) VALUES ('李四', 0)")));
  const qint64 other =
      db().scalar(QStringLiteral("SELECT ID FROM 系统登录表 WHERE 用户名称 = '李四'")).toLongLong();
  const QString path = Session::current().accountSetPath();
  const QString take = QStringLiteral("UPDATE 系统登录表 SET 在线升级 = %1 WHERE ID = 1");
  for (int i = 0; i < 3; ++i)
    ui_->answer(MsgAnswer::Ok);

  EXPECT_FALSE(CheckLimit(QStringLiteral("在线升级")));
  EXPECT_FALSE(CheckLimit(QStringLiteral("在线升级")));
  test::runSqlOn(path, take.arg(0)); // an administrator elsewhere takes it away
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
  test::runSqlOn(path, take.arg(-1));
  EXPECT_FALSE(CheckLimit(QStringLiteral("在线升级")));

  Session::current().setUser(other, QStringLiteral("李四"));
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"李四\"没有\"在线升级\"权限！"));
  EXPECT_EQ(ui_->messages().size(), 3u);
}

// Renaming the session's user and giving the old name to a new user with
// every right does not hand those rights to the session.
TEST_F(CheckLimitTest, RightsAreTheSessionUsersRowsNotThoseOfWhoeverNowHasTheName) {
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 票据登记) VALUES ('张三', 0)")));
  const qint64 id =
      db().scalar(QStringLiteral("SELECT ID FROM 系统登录表 WHERE 用户名称 = '张三'")).toLongLong();
  Session::current().setUser(id, QStringLiteral("张三"));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 用户名称 = '张三旧' WHERE ID = ?"), {id}));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 票据登记) VALUES ('张三', -1)")));
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(CheckLimit(QStringLiteral("票据登记")));
}

TEST_F(CheckLimitTest, UnknownRightsUsersAndAClosedSetAreRefused) {
  for (int i = 0; i < 4; ++i)
    ui_->answer(MsgAnswer::Ok);
  const QString injected = QStringLiteral("在线升级\" FROM 系统登录表; DROP TABLE 系统登录表; --");
  EXPECT_TRUE(CheckLimit(injected));
  EXPECT_TRUE(CheckLimit(QStringLiteral("用户密码"))); // a column, but not a right
  EXPECT_TRUE(db::hasTable(db(), QStringLiteral("系统登录表")));

  Session::current().setUser(9, QStringLiteral("无此用户"));
  ui_->clearRecords();
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"无此用户\"没有\"在线升级\"权限！"));

  Session::current().setUser(1, QStringLiteral("系统管理员"));
  Session::current().closeAccountSet();
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
}

TEST_F(CheckLimitTest, ARightAnOlderAccountSetHasNoColumnForIsRefused) {
  ASSERT_TRUE(db::dropColumn(db(), QStringLiteral("系统登录表"), QStringLiteral("复制票据")));
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(CheckLimit(QStringLiteral("复制票据")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"复制票据\"权限！"));
}

// A right that cannot be read is refused, but told as a failed read with
// its reason: the clerk may well have it.
TEST_F(CheckLimitTest, ARightThatCannotBeReadIsToldAsAFailedRead) {
  // Another program points the users' table at a page past the file's end.
  const QString path = Session::current().accountSetPath();
  const int version = db().scalar(QStringLiteral("PRAGMA schema_version")).toInt();
  test::runSqlOn(path, QStringLiteral("PRAGMA writable_schema = ON;"
                                      "UPDATE sqlite_schema SET rootpage = 99999 WHERE name = '系统登录表';"
                                      "PRAGMA schema_version = %1;")
                           .arg(version + 1));
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(CheckLimit(QStringLiteral("在线升级")));
  const QString text = ui_->lastMessage().text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("无法读取用户\"系统管理员\"的\"在线升级\"权限："))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("已损坏"))) << text.toStdString();
}

TEST_F(CheckLimitTest, TheWarningMayNameTheShortRightInsteadOfItsColumn) {
  setRight(QStringLiteral("系统管理员"), QStringLiteral("票据设计_删除"), 0);
  ui_->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  EXPECT_TRUE(CheckLimit(QStringLiteral("票据设计_删除"), QStringLiteral("删除")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"删除\"权限！"));
  EXPECT_TRUE(CheckLimit(QStringLiteral("票据设计_删除")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"票据设计_删除\"权限！"));
  // The shown name never selects the column.
  setRight(QStringLiteral("系统管理员"), QStringLiteral("票据设计_删除"), -1);
  EXPECT_FALSE(CheckLimit(QStringLiteral("票据设计_删除"), QStringLiteral("在线升级")));
}

// Users made before new users' group rights followed their rights: opening
// the account set gives each group right the value the rights editor would
// write, so that what the rights tree shows is what the commands allow.
TEST_F(CheckLimitTest, OpeningTheAccountSetBringsGroupRightsInLineWithTheirRights) {
  const QString path = Session::current().accountSetPath();
  struct Case {
    const char *user, *set, *groups; // 票据设计, 票据查询, 资料表 after opening
  } cases[] = {
      {"新人", "", "000"},
      {"设计员", ", 票据设计_新增 = -1", "-100"},
      {"资料员", ", 资料表_导入 = 1", "00-1"},
      {"已拒绝", ", 票据查询_修改 = -1, 票据查询 = 0, 资料表 = 0", "0-10"},
  };
  for (const Case &c : cases)
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称) VALUES (?)"),
                          {QString::fromUtf8(c.user)}) &&
                db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据设计 = -1 %1 WHERE 用户名称 = ?")
                              .arg(QString::fromUtf8(c.set)),
                          {QString::fromUtf8(c.user)}));
  Session::current().closeAccountSet();
  ASSERT_TRUE(Session::current().openAccountSet(path));
  const QString groups =
      QStringLiteral("SELECT 票据设计 || 票据查询 || 资料表 FROM 系统登录表 WHERE 用户名称 = ?");
  for (const Case &c : cases)
    EXPECT_EQ(db().scalar(groups, {QString::fromUtf8(c.user)}).toString(), QString::fromUtf8(c.groups))
        << c.user;
  EXPECT_EQ(db().scalar(groups, {QStringLiteral("系统管理员")}).toString(), QStringLiteral("-1-1-1"));

  Session::current().setUser(
      db().scalar(QStringLiteral("SELECT ID FROM 系统登录表 WHERE 用户名称 = '新人'")).toLongLong(),
      QStringLiteral("新人"));
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(CheckLimit(QStringLiteral("票据设计")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"新人\"没有\"票据设计\"权限！"));
}

} // namespace
} // namespace tq::data
