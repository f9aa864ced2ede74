// Login.ini, the path rule and the single running copy.
#include "app/login_ini.h"
#include "app/single_instance.h"
#include "platform/db/database.h"
#include "support/account_set_fixture.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tq {
namespace {

// Runs LoginIni and SingleInstance against real files in a temporary folder made afresh for each
// test. The LoginIni tests put a Login.ini in place, read its account text back, write a new one,
// and turn such text into a path and back. The SingleInstance tests point several objects at one
// lock file, so objects inside a single process stand in for separate copies of the program. Order
// matters there: the first object must still hold the lock when the second asks, and must have let
// go before the third does.
TEST(LoginIni, ReadsLineOneAsUtf8OrLegacyGb18030AndWritesUtf8) {
  test::TempFolder folder;
  EXPECT_EQ(LoginIni::readAccountText(folder.path()), QString()); // missing file
  folder.write(QStringLiteral("Login.ini"), QByteArray());
  EXPECT_EQ(LoginIni::readAccountText(folder.path()), QString()); // empty file

  folder.write(QStringLiteral("Login.ini"), QStringLiteral("账套.P17\r\nignored\r\n").toUtf8());
  EXPECT_EQ(LoginIni::readAccountText(folder.path()), QStringLiteral("账套.P17"));

  QStringEncoder gb("GB18030");
  ASSERT_TRUE(gb.isValid());
  const QByteArray legacy = gb.encode(QStringLiteral("D:\\票据\\我的账套.P17\r\n"));
  folder.write(QStringLiteral("LOGIN.INI"), legacy); // any case
  // On a case-sensitive file system the two spellings are two files, so the UTF-8 one has to go or
  // it could be the one that is read.
  QFile::remove(folder.file(QStringLiteral("Login.ini")));
  EXPECT_EQ(LoginIni::readAccountText(folder.path()), QStringLiteral("D:\\票据\\我的账套.P17"));

  ASSERT_TRUE(LoginIni::writeAccountText(folder.path(), QStringLiteral("另一个.P17")));
  EXPECT_EQ(LoginIni::readAccountText(folder.path()), QStringLiteral("另一个.P17"));
  QFile f(folder.file(QStringLiteral("LOGIN.INI"))); // the existing file was rewritten
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QStringLiteral("另一个.P17\r\n").toUtf8());
}

TEST(LoginIni, AbsolutePathsStandAndAnythingElseIsInTheProgramFolder) {
  test::TempFolder folder;
  folder.write(QStringLiteral("账套.P17"), "x");
  const QString inFolder = folder.file(QStringLiteral("账套.P17"));
  struct Case {
    QString text, expected;
  } cases[] = {
      {QString(), QString()},
      {QStringLiteral("账套.P17"), inFolder},
      {QStringLiteral("账套.p17"), inFolder}, // found without case
      {QStringLiteral("data\\a.P17"), folder.file(QStringLiteral("data/a.P17"))},
      {QStringLiteral("/srv/sets/a.P17"), QStringLiteral("/srv/sets/a.P17")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(LoginIni::resolveAccountPath(c.text, folder.path()), c.expected) << c.text.toStdString();

  // The way back shortens a path to its bare name when the file lies directly in the folder;
  // sub/b.P17 lies deeper and keeps its full path.
  EXPECT_EQ(LoginIni::accountTextFor(inFolder, folder.path()), QStringLiteral("账套.P17"));
  EXPECT_EQ(LoginIni::accountTextFor(folder.file(QStringLiteral("sub/b.P17")), folder.path()),
            folder.file(QStringLiteral("sub/b.P17")));
  EXPECT_EQ(LoginIni::accountTextFor(QStringLiteral("/tmp/c.P17"), folder.path()),
            QStringLiteral("/tmp/c.P17"));
}

TEST(LoginIni, ReadsOnlyTheFirstLineOfARegularFileWithinALimit) {
  test::TempFolder folder;
  const QString ini = folder.file(QStringLiteral("Login.ini"));
  QElapsedTimer clock;
  clock.start();
  // Line 1 of a 3 GB file: only its start is read.
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("账套.P17\r\n");
  // 3 << 30 is 3,221,225,472, beyond a 32-bit int, so the shift is done in qint64.
  ASSERT_TRUE(f.resize(qint64(3) << 30));
  f.close();
  EXPECT_EQ(LoginIni::readAccountText(folder.path()), QStringLiteral("账套.P17"));
  // Not regular files, and a first line longer than any path.
  const QString notes[] = {QStringLiteral("FIFO"), QStringLiteral("/dev/zero"), QStringLiteral("no newline")};
  for (const QString &what : notes) {
    // The name must be free in each round: mkfifo and link fail on an existing entry, and the last
    // write could otherwise go through the link into /dev/zero.
    QFile::remove(ini);
    if (what == QLatin1String("FIFO"))
      ASSERT_EQ(mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    else if (what == QLatin1String("/dev/zero"))
      ASSERT_TRUE(QFile::link(what, ini));
    else
      folder.write(QStringLiteral("Login.ini"), QByteArray(LoginIni::kLineLimit + 1, 'a'));
    // Opening a FIFO normally waits for a writer and /dev/zero never ends, so a reader that tried
    // either could hang here.
    EXPECT_EQ(LoginIni::readAccountText(folder.path()), QString()) << what.toStdString();
  }
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(LoginIni, ALinkToAHeldAccountSetIsNeitherReadNorReplaced) {
  test::TempFolder folder;
  const QString path = test::makeAccountSet(folder, QStringLiteral("a.P17"));
  ASSERT_TRUE(QFile::link(path, folder.file(QStringLiteral("Login.ini"))));
  db::Database d;
  ASSERT_TRUE(d.open(path, test::accountSetPassword()));
  // On Unix SQLite holds its locks per process, and closing any descriptor of the file drops them,
  // so even a harmless-looking read through the link could cost d its locks.
  EXPECT_EQ(LoginIni::readAccountText(folder.path()), QString());
  EXPECT_FALSE(LoginIni::writeAccountText(folder.path(), QStringLiteral("a.P17")));
  EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  d.close();
  db::Database again;
  // A fresh connection cannot answer from pages the first one had cached, so this checks the file
  // on disk.
  EXPECT_TRUE(again.open(path, test::accountSetPassword())) << again.lastError().toStdString();
}

TEST(SingleInstance, ASecondCopyIsRefusedWhileTheFirstHoldsTheLock) {
  test::TempFolder folder;
  const QString lock = folder.file(QStringLiteral("tq.lock"));
  SingleInstance first(lock);
  ASSERT_TRUE(first.tryLock());
  EXPECT_TRUE(first.tryLock()); // asking again in the same copy is fine
  {
    SingleInstance second(lock);
    // Both objects live in one process, so the lock has to tell holders apart, not just processes.
    EXPECT_FALSE(second.tryLock());
  }
  first.unlock();
  SingleInstance third(lock);
  EXPECT_TRUE(third.tryLock());
}

TEST(SingleInstance, ALockStartedAheadGivesTheSameAnswers) {
  test::TempFolder folder;
  const QString lock = folder.file(QStringLiteral("tq.lock"));
  SingleInstance first(lock);
  first.startTryLock();
  // Nothing waits between the start and this question, so isLocked has to settle the pending
  // attempt before it answers.
  EXPECT_TRUE(first.isLocked());
  EXPECT_TRUE(first.tryLock());
  {
    SingleInstance second(lock);
    second.startTryLock();
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());
  }
  first.startTryLock(); // already held: nothing to do
  first.unlock();
  EXPECT_FALSE(first.isLocked());
  // One started and never asked is settled before it goes: the lock is
  // free again afterwards.
  {
    SingleInstance unasked(lock);
    unasked.startTryLock();
  }
  SingleInstance third(lock);
  EXPECT_TRUE(third.tryLock());
}

TEST(SingleInstance, ALockLeftByACopyThatIsGoneIsTakenOver) {
  test::TempFolder folder;
  // A lock file naming a process that no longer runs.
  folder.write(QStringLiteral("tq.lock"),
               "999999999\nTalvorQuorvex\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  // 999999999 is above the highest process number Linux can give, 4194304, so no running process
  // matches it. The host name is this machine's, since a process number says nothing about another
  // host.
  SingleInstance copy(folder.file(QStringLiteral("tq.lock")));
  EXPECT_TRUE(copy.tryLock());
}

} // namespace
} // namespace tq
