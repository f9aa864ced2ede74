// A set and the journal its last save left are one pair: a copy killed at
// any moment of a save leaves a journal that is played, and a journal of
// another copy of the same set (a twin made by cp, the set restored or
// saved since) is refused, both files left as they are.
#include "platform/db/database.h"
#include "platform/db/journal_owner.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tq;

namespace {

const QString kPassword = QStringLiteral("46093827c");
constexpr int kRowsPerSave = 60;

void rawExec(const QString &path, const char *sql) {
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

void makeSet(const QString &path, int rows) {
  db::Database d;
  ASSERT_TRUE(d.create(path, kPassword)) << d.lastError().toStdString();
  ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)")));
  ASSERT_TRUE(
      d.exec(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                            "INSERT INTO t (v) SELECT printf('%.400c', 'a') FROM c"),
             {rows}));
}

// A child that saves into `path` again and again (each save kRowsPerSave
// rows and an update of every row), as the program does or, `older`, as
// an older version did (no mark). `spill` writes pages into the file before
// the commit. "r" on `out` once open, "x" after each commit.
pid_t startSaving(const QString &path, bool older, bool spill, int out) {
  const pid_t pid = ::fork();
  if (pid != 0)
    return pid;
  const char *save = "INSERT INTO t (v) SELECT printf('%.900c', 's') FROM t LIMIT 60;"
                     "UPDATE t SET v = v || '';";
  if (older) {
    sqlite3 *h = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &h) != SQLITE_OK)
      ::_exit(1);
    sqlite3_exec(h, spill ? "PRAGMA cache_size = 8" : "PRAGMA cache_size = 4000", nullptr, nullptr, nullptr);
    (void)!::write(out, "r", 1);
    for (;;) {
      if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
          sqlite3_exec(h, save, nullptr, nullptr, nullptr) != SQLITE_OK ||
          sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        ::_exit(1);
      (void)!::write(out, "x", 1);
    }
  }
  db::Database d;
  if (!d.open(path, kPassword))
    ::_exit(1);
  if (spill)
    d.exec(QStringLiteral("PRAGMA cache_size = 8"));
  (void)!::write(out, "r", 1);
  for (;;) {
    db::Transaction t(d);
    if (!d.exec(QString::fromLatin1(save)) || !t.commit())
      ::_exit(1);
    (void)!::write(out, "x", 1);
  }
}

// Kills a saving child with SIGKILL after `saves` commits and some more
// microseconds; the number of commits it told.
int killMidSave(const QString &path, bool older, bool spill, int saves, int micros) {
  int fds[2];
  if (::pipe(fds) != 0)
    return -1;
  const pid_t pid = startSaving(path, older, spill, fds[1]);
  ::close(fds[1]);
  int told = 0;
  char c = 0;
  while (c != 'r' && ::read(fds[0], &c, 1) == 1) {
  }
  while (told < saves && ::read(fds[0], &c, 1) == 1)
    ++told;
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::read(fds[0], &c, 1) == 1)
    ++told;
  ::close(fds[0]);
  return told;
}

// The file a write must not reach, and whether the save has begun.
struct Doomed {
  dev_t dev = 0;
  ino_t ino = 0;
  bool armed = false;
  sqlite3_syscall_ptr pwrite = nullptr, pwrite64 = nullptr, write = nullptr;
} doomed;

bool isDoomed(int fd) {
  struct stat st {};
  return doomed.armed && ::fstat(fd, &st) == 0 && st.st_dev == doomed.dev && st.st_ino == doomed.ino;
}
ssize_t doomedPwrite(int fd, const void *buf, size_t n, off_t at) {
  if (isDoomed(fd))
    ::raise(SIGKILL);
  return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(doomed.pwrite)(fd, buf, n, at);
}
ssize_t doomedPwrite64(int fd, const void *buf, size_t n, off64_t at) {
  if (isDoomed(fd))
    ::raise(SIGKILL);
  return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off64_t)>(doomed.pwrite64)(fd, buf, n, at);
}
ssize_t doomedWrite(int fd, const void *buf, size_t n) {
  if (isDoomed(fd))
    ::raise(SIGKILL);
  return reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(doomed.write)(fd, buf, n);
}

// A child that opens `path`, begins a save and is killed at the save's
// first write into the set itself: with `spill`, when pages go out ahead
// of the commit; without, inside the commit. True when it died so.
bool dieAtTheFirstWriteIntoTheSet(const QString &path, bool spill) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
      ::_exit(1);
    doomed.dev = st.st_dev;
    doomed.ino = st.st_ino;
    sqlite3_vfs *unix = sqlite3_vfs_find(nullptr);
    doomed.pwrite = unix->xGetSystemCall(unix, "pwrite");
    doomed.pwrite64 = unix->xGetSystemCall(unix, "pwrite64");
    doomed.write = unix->xGetSystemCall(unix, "write");
    if (doomed.pwrite)
      unix->xSetSystemCall(unix, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&doomedPwrite));
    if (doomed.pwrite64)
      unix->xSetSystemCall(unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&doomedPwrite64));
    if (doomed.write)
      unix->xSetSystemCall(unix, "write", reinterpret_cast<sqlite3_syscall_ptr>(&doomedWrite));
    db::Database d;
    if (!d.open(path, kPassword))
      ::_exit(1);
    if (spill)
      d.exec(QStringLiteral("PRAGMA cache_size = 8"));
    doomed.armed = true;
    db::Transaction t(d);
    d.exec(QStringLiteral("INSERT INTO t (v) SELECT printf('%.900c', 's') FROM t LIMIT 60"));
    d.exec(QStringLiteral("UPDATE t SET v = v || ''"));
    t.commit();
    ::_exit(1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
    return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct Round {
  bool older;
  bool spill;
};

} // namespace

// Killed at random moments, the commit included, with and without pages
// written ahead of the commit, by the program and by an older version on
// a set without a mark: the set opens every time, whole, with every
// told save.
TEST(JournalPairing, AKillAtAnyMomentOfASaveLeavesAJournalThatIsPlayed) {
  test::TempFolder folder;
  std::mt19937 random(119);
  for (const Round r : {Round{false, false}, Round{false, true}, Round{true, false}, Round{true, true}}) {
    const QString path = folder.file(QStringLiteral("账套%1%2.P17").arg(r.older).arg(r.spill));
    makeSet(path, 200);
    int journals = 0;
    for (int round = 0; round < 8; ++round) {
      if (r.older)
        rawExec(path, "PRAGMA user_version = 0");
      const int before = [&] {
        db::Database d;
        return d.open(path, kPassword) ? d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt() : -1;
      }();
      if (r.older)
        rawExec(path, "PRAGMA user_version = 0");
      const int told = killMidSave(path, r.older, r.spill, 1 + int(random() % 2), int(random() % 40000));
      ASSERT_GE(told, 1);
      journals += QFileInfo::exists(path + QStringLiteral("-journal"));
      db::Database d;
      ASSERT_TRUE(d.open(path, kPassword)) << "round " << round << ": " << d.lastError().toStdString();
      EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
      const int rows = d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt();
      EXPECT_EQ((rows - before) % kRowsPerSave, 0);
      EXPECT_GE(rows - before, told * kRowsPerSave);
      EXPECT_LE(rows - before, (told + 1) * kRowsPerSave);
    }
    EXPECT_GT(journals, 0) << "no kill left a journal";
  }
}

// Two copies made by cp share the set's mark and change counter; the one
// that died mid-save leaves a journal whose page 1 is that of the copies'
// common past. Put beside the other copy, saved once since, or left
// beside a copy restored from the other: refused, both files as they were.
TEST(JournalPairing, ATwinsJournalIsRefusedWhereverItIsPut) {
  test::TempFolder folder;
  const QString set = folder.file(QStringLiteral("账套.P17"));
  const QString twin = folder.file(QStringLiteral("副本.P17"));
  const QString past = folder.file(QStringLiteral("原样.P17"));
  makeSet(set, 200);
  ASSERT_TRUE(QFile::copy(set, past));
  {
    db::Database d;
    ASSERT_TRUE(d.open(set, kPassword));
    ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO t (v) VALUES ('kept')")));
  }
  for (bool spill : {false, true}) {
    SCOPED_TRACE(spill ? "pages written ahead" : "pages kept till the commit");
    // The twin dies in its first save at its first write into the set,
    // that is once its journal is synced (before that, SQLite plays none
    // of it).
    const QString journal = twin + QStringLiteral("-journal");
    QFile::remove(twin);
    QFile::remove(journal);
    ASSERT_TRUE(QFile::copy(past, twin));
    ASSERT_TRUE(dieAtTheFirstWriteIntoTheSet(twin, spill));
    const QByteArray j = test::fileBytes(journal);
    ASSERT_GT(j.size(), 4096);
    ASSERT_NE(j.mid(8, 4), QByteArray(4, '\0'));

    // Moved beside the other copy.
    const QString beside = set + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(journal, beside));
    const QByteArray setBytes = test::fileBytes(set), journalBytes = test::fileBytes(beside);
    db::Database d;
    EXPECT_FALSE(d.open(set, kPassword));
    EXPECT_EQ(d.lastError(), db::strangeJournalMessage(beside, db::JournalTrouble::NotItsOwn));
    EXPECT_TRUE(test::fileBytes(set) == setBytes);
    EXPECT_TRUE(test::fileBytes(beside) == journalBytes);
    ASSERT_TRUE(QFile::remove(beside));
    ASSERT_TRUE(d.open(set, kPassword)) << d.lastError().toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = 'kept'")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    d.close();

    // The other copy put over the dead one to restore it.
    const QString restored = folder.file(QStringLiteral("恢复.P17"));
    QFile::remove(restored);
    ASSERT_TRUE(QFile::copy(set, restored));
    ASSERT_TRUE(QFile::copy(journal, restored + QStringLiteral("-journal")));
    EXPECT_FALSE(d.open(restored, kPassword));
    EXPECT_EQ(d.lastError(), db::strangeJournalMessage(restored + QStringLiteral("-journal"),
                                                       db::JournalTrouble::NotItsOwn));
    ASSERT_TRUE(QFile::remove(restored + QStringLiteral("-journal")));

    // Its own copy still takes it.
    ASSERT_TRUE(d.open(twin, kPassword)) << d.lastError().toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = 'kept'")).toInt(), 0);
  }
}

// A pipe at the journal's or the WAL's name: SQLite would block reading
// it. The open is refused at once, naming it.
TEST(JournalPairing, APipeAtTheJournalsNameIsRefusedWithoutHanging) {
  test::TempFolder folder;
  const QString set = folder.file(QStringLiteral("账套.P17"));
  makeSet(set, 20);
  for (const char *suffix : {"-journal", "-wal"}) {
    const QString pipe = set + QLatin1String(suffix);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      db::Database d;
      const bool refused = !d.open(set, kPassword) &&
                           d.lastError() == db::strangeJournalMessage(pipe, db::JournalTrouble::NotAFile);
      ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "the open hangs on a pipe at " << suffix;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << suffix;
    ASSERT_TRUE(QFile::remove(pipe));
  }
}
