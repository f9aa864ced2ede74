// User passwords: hashes, older plain-text entries and their replacement.
#include "data/user_password.h"

#include "platform/db/database.h"
#include "support/account_set_fixture.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace tq::data {
namespace {

// A stored value is either a hash or an older plain text, and needsRehash tells the two apart.
// Both kinds compare exactly: a change of letter case or one character more or less fails. An
// empty password is a value like others and matches its own hash.
TEST(UserPassword, HashesVerifyAndLegacyTextComparesExactly) {
  const QString h = UserPassword::hash(QStringLiteral("秘密abc"));
  EXPECT_FALSE(UserPassword::needsRehash(h));
  EXPECT_FALSE(h.contains(QStringLiteral("秘密abc")));
  EXPECT_TRUE(UserPassword::matches(h, QStringLiteral("秘密abc")));
  EXPECT_FALSE(UserPassword::matches(h, QStringLiteral("秘密ABC")));
  EXPECT_FALSE(UserPassword::matches(h, QString()));
  EXPECT_TRUE(UserPassword::matches(UserPassword::hash(QString()), QString()));

  EXPECT_TRUE(UserPassword::needsRehash(QStringLiteral("abc")));
  EXPECT_TRUE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("abc")));
  EXPECT_FALSE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("ABC")));
  EXPECT_FALSE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("abcd")));
  EXPECT_FALSE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("ab")));
  EXPECT_TRUE(UserPassword::matches(QString(), QString()));

  // The remembered-password marker is fixed and cannot come from a stored value.
  EXPECT_EQ(UserPassword::rememberedMarker(), UserPassword::rememberedMarker());
  EXPECT_FALSE(UserPassword::rememberedMarker().isEmpty());
  // The marker stands in for a password on the screen, so it must not itself work as one.
  EXPECT_FALSE(UserPassword::matches(h, UserPassword::rememberedMarker()));
}

TEST(UserPassword, AHashAskingForAnotherCostIsRefusedWithItsReasonAndNeverRun) {
  const QString own = UserPassword::hash(QStringLiteral("x"));
  EXPECT_TRUE(UserPassword::refusal(own).isEmpty());
  EXPECT_TRUE(UserPassword::refusal(QStringLiteral("plain")).isEmpty());
  QString costly = own;
  // The t= field is the number of passes the hash asks for, raised here from 2 to 4294967295.
  // Should hash() ever write another count, nothing is replaced and the next check fails, which is
  // the sign to adapt this line.
  costly.replace(QStringLiteral("t=2,"), QStringLiteral("t=4294967295,"));
  EXPECT_FALSE(UserPassword::refusal(costly).isEmpty());
  QElapsedTimer clock;
  clock.start();
  // Running that many passes would take far longer than the second allowed below, so the time
  // limit shows that matches gives up before it starts hashing.
  EXPECT_FALSE(UserPassword::matches(costly, QStringLiteral("x")));
  EXPECT_LT(clock.elapsed(), 1000);
}

struct PlainTextPasswordTest : ::testing::Test {
  test::TempFolder folder;
  // makeAccountSet writes into folder, so folder must stay declared before path.
  QString path = test::makeAccountSet(folder);
  const QString plain = QStringLiteral("Plain-Secret-7319");
  void SetUp() override {
    db::Database d;
    ASSERT_TRUE(d.open(path, test::accountSetPassword()));
    ASSERT_TRUE(d.exec(QStringLiteral("UPDATE 系统登录表 SET 用户密码 = ? WHERE ID = 1"), {plain}));
  } // closing checkpoints: the plain text is in the file itself
  // Whether the bytes lie anywhere in the file or its WAL, looked at by
  // another program while this one holds the file.
  bool inFile(const QString &text) {
    QProcess grep;
    grep.start(QStringLiteral("grep"), {QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-a"),
                                        QStringLiteral("-F"), text, path, path + QStringLiteral("-wal")});
    grep.waitForFinished();
    // With -q grep ends with 0 as soon as one file matches. A missing WAL, kept quiet by -s, gives
    // 2 when nothing matched, so any code but 0 means not found.
    return grep.exitCode() == 0;
  }
};

TEST_F(PlainTextPasswordTest, TheReplacedPlainTextDoesNotStayInTheFile) {
  // This must hold first, or the check after the replacement would pass without proving anything.
  ASSERT_TRUE(inFile(plain));
  db::Database d, other; // another connection of the program reading too
  ASSERT_TRUE(d.open(path, test::accountSetPassword()));
  ASSERT_TRUE(other.open(path, test::accountSetPassword()));
  EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM 系统登录表")).toInt(), 1);
  QString error;
  ASSERT_TRUE(UserPassword::replacePlainText(d, 1, plain, &error)) << error.toStdString();
  EXPECT_FALSE(inFile(plain));
  // Reading through the second connection shows that the new hash is committed and visible outside
  // the connection that wrote it.
  const QString stored =
      other.scalar(QStringLiteral("SELECT 用户密码 FROM 系统登录表 WHERE ID = 1")).toString();
  EXPECT_FALSE(UserPassword::needsRehash(stored));
  EXPECT_TRUE(UserPassword::matches(stored, plain));
}

// The triggers fail in three ways: IGNORE skips the row without an error, ABORT makes the
// statement fail, and the last lets the update succeed and then puts the old text back. So a
// statement that ran without error is not yet proof of a replacement.
TEST_F(PlainTextPasswordTest, ATriggerThatStopsTheReplacementIsReported) {
  const char *triggers[] = {
      "CREATE TRIGGER keep BEFORE UPDATE ON 系统登录表 BEGIN SELECT RAISE(IGNORE); END",
      "CREATE TRIGGER keep BEFORE UPDATE ON 系统登录表 BEGIN SELECT RAISE(ABORT, 'no'); END",
      "CREATE TRIGGER keep AFTER UPDATE ON 系统登录表 BEGIN "
      "UPDATE 系统登录表 SET 用户密码 = old.用户密码 WHERE ID = old.ID; END",
  };
  db::Database d;
  ASSERT_TRUE(d.open(path, test::accountSetPassword()));
  for (const char *trigger : triggers) {
    ASSERT_TRUE(d.exec(QString::fromUtf8(trigger))) << d.lastError().toStdString();
    QString error;
    EXPECT_FALSE(UserPassword::replacePlainText(d, 1, plain, &error)) << trigger;
    // The message opens by saying that the password was verified, so that the user does not take
    // the failed replacement for a wrong password.
    EXPECT_TRUE(error.startsWith(QStringLiteral("密码已验证"))) << error.toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 用户密码 FROM 系统登录表 WHERE ID = 1")).toString(), plain);
    ASSERT_TRUE(d.exec(QStringLiteral("DROP TRIGGER keep")));
  }
}

} // namespace
} // namespace tq::data
