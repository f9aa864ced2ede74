// A save far larger than SQLite's page cache: its memory stays bounded,
// the statement limits never end the program's own big jobs, and a copy
// killed in the middle of such a save leaves a journal the next open plays.
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tq::db;

namespace {

const QString kPassword = QStringLiteral("46093827c");
// A page each (4000-byte blobs on 4 KiB pages): about 100 MB, well over
// the 64 MiB a save may keep in memory.
constexpr int kRows = 25000;
// Far under the file: a save that kept its pages would pass it.
constexpr qint64 kBound = qint64(80) << 20;

struct BigSaveTest : ::testing::Test {
  static tq::test::TempFolder *made;
  static QString source;
  static void SetUpTestSuite() {
    made = new tq::test::TempFolder;
    source = made->file(QStringLiteral("大.P17"));
    Database d;
    ASSERT_TRUE(d.create(source, kPassword)) << d.lastError().toStdString();
    ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, b BLOB)")));
    ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO t (n, b) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                                      "SELECT i + 1 FROM c WHERE i < %1) SELECT i, zeroblob(4000) FROM c")
                           .arg(kRows)))
        << d.lastError().toStdString();
  }
  static void TearDownTestSuite() {
    delete made;
    made = nullptr;
  }

  tq::test::TempFolder folder;
  QString path = folder.file(QStringLiteral("账套.P17"));
  void SetUp() override { ASSERT_TRUE(QFile::copy(source, path)); }

  static qint64 sumOfN(Database &d) { return d.scalar(QStringLiteral("SELECT sum(n) FROM t")).toLongLong(); }
};
tq::test::TempFolder *BigSaveTest::made = nullptr;
QString BigSaveTest::source;

// What SQLite's memory grew by at most while `job` ran.
template <typename Job> qint64 peakGrowth(Job job) {
  const qint64 before = sqlite3_memory_used();
  sqlite3_memory_highwater(1);
  job();
  return sqlite3_memory_highwater(0) - before;
}

TEST_F(BigSaveTest, ABigSaveKeepsItsMemoryBoundedAndNoLimitEndsIt) {
  ASSERT_GT(QFileInfo(path).size(), qint64(95) << 20);
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  // Limits far under the save's size: its pages are not the statement's.
  d.setStatementMemoryLimit(16 << 20);
  const qint64 before = sumOfN(d);

  // One statement over every row, inside a save and alone.
  for (const bool inTransaction : {true, false}) {
    const qint64 grew = peakGrowth([&] {
      std::optional<Transaction> t;
      if (inTransaction)
        t.emplace(d);
      EXPECT_TRUE(d.exec(QStringLiteral("UPDATE t SET n = n + 1"))) << d.lastError().toStdString();
      if (t)
        EXPECT_TRUE(t->commit()) << d.lastError().toStdString();
    });
    EXPECT_LT(grew, kBound) << inTransaction;
  }
  EXPECT_EQ(sumOfN(d), before + 2 * kRows);

  // A column's type changed: the table rebuilt, past a time limit it
  // would take longer than.
  d.setStatementTimeLimit(50);
  const qint64 grew = peakGrowth([&] {
    EXPECT_TRUE(changeColumnType(d, QStringLiteral("t"), QStringLiteral("n"), columnType(JetType::Double)))
        << d.lastError().toStdString();
  });
  // (the reads below are no job of the program's own)
  d.setStatementTimeLimit(0);
  EXPECT_LT(grew, kBound);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT type FROM pragma_table_info('t') WHERE name = 'n'")).toString(),
            columnType(JetType::Double).declaredType());
  EXPECT_EQ(sumOfN(d), before + 2 * kRows);
  EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

// A copy of the program killed at a moment of a save of every row: while
// the save's first pages are journaled, and once pages of it have been
// written into the file ahead of the commit, and after the statement, with
// the commit still to come. The set opens whole, as it was before the save.
TEST_F(BigSaveTest, ACopyKilledInTheMiddleOfABigSaveLeavesTheSetWhole) {
  struct Moment {
    const char *name;
    qint64 journalAtLeast; // killed once the journal has grown so far; -1: after the statement
  } moments[] = {
      {"first pages", 8 << 20},
      {"pages written ahead of the commit", qint64(72) << 20},
      {"before the commit", -1},
  };
  qint64 before = 0;
  {
    Database d;
    ASSERT_TRUE(d.open(path, kPassword));
    before = sumOfN(d);
  }
  const QString journal = path + QStringLiteral("-journal");
  for (const Moment &m : moments) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      Database d;
      if (!d.open(path, kPassword))
        ::_exit(1);
      Transaction t(d);
      const bool ok = d.exec(QStringLiteral("UPDATE t SET n = -n"));
      const char c = ok ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    if (m.journalAtLeast < 0) {
      char c = 0;
      ASSERT_EQ(::read(ready[0], &c, 1), 1) << m.name;
      ASSERT_EQ(c, 'y') << m.name;
    } else {
      for (int i = 0; i < 60000 && QFileInfo(journal).size() < m.journalAtLeast; ++i)
        QThread::usleep(200);
      ASSERT_GE(QFileInfo(journal).size(), m.journalAtLeast) << m.name;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << m.name;
    ASSERT_TRUE(QFileInfo::exists(journal)) << m.name;

    Database d;
    ASSERT_TRUE(d.open(path, kPassword)) << m.name << ": " << d.lastError().toStdString();
    EXPECT_EQ(sumOfN(d), before) << m.name;
    EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok")) << m.name;
  }
}

} // namespace
