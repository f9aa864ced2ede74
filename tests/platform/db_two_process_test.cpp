// Another program (the sqlite3 shell) writes an account set while this
// process holds connections to it: nothing may be lost or damaged.
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <sqlite3.h>

using namespace tq::db;

namespace {

const QString kPassword = QStringLiteral("46093827c");

// Runs SQL in the sqlite3 shell, a separate process; its output, or a
// failure of the test when the shell cannot run or reports an error.
std::string shell(const QString &path, const QString &sql) {
  const QString exe = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (exe.isEmpty()) {
    ADD_FAILURE() << "the sqlite3 shell is missing (scripts/setup installs it)";
    return {};
  }
  QProcess p;
  p.start(exe, {QStringLiteral("-bail"), QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), path, sql});
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "sqlite3 did not finish";
    return {};
  }
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().trimmed().toStdString();
}

TEST(TwoProcessTest, AnotherProgramWritingWhileConnectionsAreOpenLosesAndDamagesNothing) {
  tq::test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("账套.P17"));
  {
    Database made;
    ASSERT_TRUE(made.create(path, kPassword)) << made.lastError().toStdString();
    ASSERT_TRUE(made.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, who TEXT, v TEXT)")));
  }

  // The main window's connection, with pages still in the WAL.
  Database first;
  ASSERT_TRUE(first.open(path, kPassword)) << first.lastError().toStdString();
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(
        first.exec(QStringLiteral("INSERT INTO t (who, v) VALUES ('first', ?)"), {QString(300, 'a')}));

  // A second connection of this process (the login window on a user
  // switch) opens the same file while the first one is held.
  Database second;
  ASSERT_TRUE(second.open(path, kPassword)) << second.lastError().toStdString();

  // Another program writes and ends; it must not take the file over as if
  // it were the last one using it.
  shell(path,
        QStringLiteral("INSERT INTO t (who, v) SELECT 'shell', hex(randomblob(150)) "
                       "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                       "SELECT i FROM n);"));

  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(
        second.exec(QStringLiteral("INSERT INTO t (who, v) VALUES ('second', ?)"), {QString(300, 'b')}))
        << second.lastError().toStdString();
    ASSERT_TRUE(first.exec(QStringLiteral("INSERT INTO t (who, v) VALUES ('first', ?)"), {QString(300, 'c')}))
        << first.lastError().toStdString();
  }
  shell(path, QStringLiteral("INSERT INTO t (who, v) VALUES ('shell', 'late');"));
  EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 50 + 40 + 60 + 1);
  second.close();
  first.close();

  // Read back by the other program once this process has let go.
  EXPECT_EQ(shell(path, QStringLiteral("PRAGMA integrity_check;")), "ok");
  EXPECT_EQ(shell(path, QStringLiteral("SELECT who || ':' || count(*) FROM t GROUP BY who ORDER BY who;")),
            "first:80\nsecond:30\nshell:41");
}

TEST(TwoProcessTest, AWriteHeldUpByAnotherProgramPastTheBusyTimeoutSaysTheFileIsInUse) {
  tq::test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("账套.P17"));
  Database d;
  ASSERT_TRUE(d.create(path, kPassword));
  ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (x)")));
  d.close();
  ASSERT_TRUE(d.open(path, kPassword, 100));
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(d.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
  EXPECT_EQ(d.lastError(), describe(OpenFailure::Locked));
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(d.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

} // namespace

namespace {

// A program still using a set in WAL (an older version of this one) when
// another set is moved onto its name: SQLite would take the first one's WAL
// for the moved-in set's. The moved-in set is not opened while that
// program holds its file, nor beside the WAL it leaves, and opens sound
// once that is moved away.
TEST(TwoProcessTest, ASetMovedOntoTheNameOfOneAnotherProgramUsesInWalIsNotOpened) {
  const QString exe = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  ASSERT_FALSE(exe.isEmpty()) << "the sqlite3 shell is missing (scripts/setup installs it)";
  tq::test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("账套.P17"));
  const QString other = folder.file(QStringLiteral("另一个.P17"));
  for (const QString &p : {path, other}) {
    Database made;
    ASSERT_TRUE(made.create(p, kPassword)) << made.lastError().toStdString();
    ASSERT_TRUE(made.exec(QStringLiteral("CREATE TABLE t (v TEXT)")));
  }
  QProcess older;
  older.start(exe, {path});
  ASSERT_TRUE(older.waitForStarted());
  older.write("PRAGMA journal_mode = WAL;\nPRAGMA wal_autocheckpoint = 0;\nINSERT INTO t VALUES ('older');\n"
              "SELECT 'ready';\n");
  for (int i = 0; i < 100 && !older.readAllStandardOutput().contains("ready"); ++i)
    older.waitForReadyRead(100);
  ASSERT_TRUE(QFile::exists(path + QStringLiteral("-shm")));
  ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);

  tq::db::FileUseLock opener;
  EXPECT_FALSE(opener.lock(path, tq::db::FileUseLock::Shared));
  EXPECT_EQ(opener.error(), tq::db::FileUseLock::otherFileMessage());

  // SQLite leaves the WAL of a file that left its name beside that name:
  // once the program has gone it is still not this set's.
  older.write(".quit\n");
  older.closeWriteChannel();
  ASSERT_TRUE(older.waitForFinished(30000));
  ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
  EXPECT_FALSE(opener.lock(path, tq::db::FileUseLock::Shared));
  EXPECT_EQ(opener.error(), tq::db::FileUseLock::walOfAnotherMessage(tq::db::FileUseLock::realPath(path)));
  // Moved away as the message says, the set opens as it is.
  ASSERT_TRUE(QFile::rename(path + QStringLiteral("-wal"), folder.file(QStringLiteral("别处-wal"))));
  QFile::rename(path + QStringLiteral("-shm"), folder.file(QStringLiteral("别处-shm")));
  EXPECT_TRUE(opener.lock(path, tq::db::FileUseLock::Shared)) << opener.error().toStdString();
  Database moved;
  ASSERT_TRUE(moved.open(path, kPassword)) << moved.lastError().toStdString();
  EXPECT_EQ(moved.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(moved.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
}

} // namespace
