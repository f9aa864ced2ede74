// The session and the opener.
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "support/account_set_fixture.h"
#include "support/fake_opener.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::data;

namespace {

// A failed open is all or nothing: the session keeps the earlier file, its path and its user, and
// only the reason tells of the failure. closeAccountSet is what clears the user.
TEST(SessionTest, OpensAnAccountSetAndKeepsTheLastOneOnFailure) {
  test::TempFolder folder;
  const QString path = test::makeAccountSet(folder);
  Session s;
  QString reason;
  ASSERT_TRUE(s.openAccountSet(path, &reason)) << reason.toStdString();
  EXPECT_EQ(s.company(), QStringLiteral("本单位"));
  EXPECT_EQ(s.currentPeriod(), QDate::currentDate().toString(QStringLiteral("yyyy年MM月")));
  s.setUser(1, kAdministrator);
  EXPECT_EQ(s.userId(), 1);

  // The text lacks the header that begins an SQLite file, so the reason must be the one for
  // NotSqlite and not one about a wrong password.
  const QString junk = folder.write(QStringLiteral("x.P17"), "not a database at all");
  EXPECT_FALSE(s.openAccountSet(junk, &reason));
  EXPECT_EQ(reason, db::describe(db::OpenFailure::NotSqlite));
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(s.accountSetPath(), path);
  EXPECT_EQ(s.userName(), kAdministrator);
  s.closeAccountSet();
  EXPECT_FALSE(s.isOpen());
  EXPECT_TRUE(s.userName().isEmpty());
}

TEST(OpenerTest, RegisteredWindowsAnswerAndOthersAreNotYetAvailable) {
  Opener opener;
  OpenRequest seen;
  // The window is a plain function from request to answer. It copies the request into seen, so the
  // test can check what openDataTable put into kind, name and mode.
  opener.registerWindow(QStringLiteral("资料表"), [&](const OpenRequest &r) -> OpenAnswer {
    seen = r;
    return QVariant(QStringLiteral("张三"));
  });
  EXPECT_TRUE(opener.isRegistered(QStringLiteral("资料表")));
  const auto answer =
      opener.openDataTable(QStringLiteral("资料表"), QStringLiteral("客户"), QStringLiteral("选择"),
                           {{QStringLiteral("列"), QStringLiteral("名称")}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->toString(), QStringLiteral("张三"));
  EXPECT_EQ(seen.kind, OpenRequest::Kind::DataTable);
  EXPECT_EQ(seen.name, QStringLiteral("客户"));
  EXPECT_EQ(seen.mode, QStringLiteral("选择"));

  test::ScriptedUi ui;
  // No window is registered for 票据设计, so openTemplate shows a message, which needs this queued
  // answer, and returns an empty OpenAnswer.
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(opener.openTemplate(QStringLiteral("票据设计"), QStringLiteral("发票")));
  const auto shown = ui.lastMessage();
  EXPECT_EQ(shown.text, QStringLiteral("该功能尚未提供"));
  EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
}

TEST(OpenerTest, TestsPutInAFakeOpener) {
  {
    // The fake stands in for Opener::instance() as long as it lives. The inner block ends that
    // life, and the check after it shows that nothing of the fake is left behind.
    test::FakeOpener fake;
    fake.queueAnswer(QVariant(1));
    EXPECT_EQ(&Opener::instance(), &fake);
    EXPECT_EQ(Opener::instance().openDialog(QStringLiteral("Frm公共_排序"))->toInt(), 1);
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests().first().window, QStringLiteral("Frm公共_排序"));
  }
  EXPECT_FALSE(Opener::instance().isRegistered(QStringLiteral("Frm公共_排序")));
}

} // namespace
