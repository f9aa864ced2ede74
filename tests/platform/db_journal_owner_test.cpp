// A journal SQLite finds beside a file is played into it only when it is
// that file's own: one another set left (the set moved onto the name, the
// journal copied beside it) is refused, and both files keep every byte.
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/journal_owner.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tq;

namespace {

const QString kPassword = QStringLiteral("46093827c");

// Runs `sql` on `path` in a child process that then ends without
// committing or closing, as a copy killed in the middle of a save does.
// `spill` keeps SQLite's cache small, so that pages of the save are
// written into the file (and the journal synced) before the end.
void stopMidSave(const QString &path, const char *sql, bool spill) {
  const QByteArray file = QFile::encodeName(path);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3 *h = nullptr;
    int rc = sqlite3_open(file.constData(), &h);
    if (rc == SQLITE_OK && spill)
      rc = sqlite3_exec(h, "PRAGMA cache_size = 2", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    ::_exit(rc == SQLITE_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void rawExec(const QString &path, const char *sql) {
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

// A set of ours with a table of `rows` rows, their text begun at `first`.
void makeSet(const QString &path, int rows, char first = 'a') {
  db::Database d;
  ASSERT_TRUE(d.create(path, kPassword)) << d.lastError().toStdString();
  ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)")));
  for (int i = 0; i < rows; ++i)
    ASSERT_TRUE(
        d.exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QString(200, QLatin1Char(first + i % 26))}));
}

// A save that changes the schema first (so journals page 1), then many pages.
const char *const kBigSave = "BEGIN; CREATE TABLE extra (x); "
                             "INSERT INTO t (v) SELECT printf('%.500c', 'z') FROM t; "
                             "UPDATE t SET v = 'changed';";
// A save whose pages reach the file before page 1 is journaled.
const char *const kUpdate = "BEGIN; UPDATE t SET v = 'changed';";

struct Case {
  const char *name;
  bool noIdentity; // the set that left the journal was made by an older version
  const char *save;
  bool spill;
  bool besideAnother; // the journal is put beside another set
  bool wal;           // both sets in WAL (the sqlite3 shell set them so); the WAL is left
  bool unwritten;     // stopped after the journal was synced, before the file was written
  bool opens;
  db::JournalTrouble trouble; // why it is refused
  bool otherPageSize = false; // the other set has pages of another size
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

using T = db::JournalTrouble;
const Case kCases[] = {
    {"ItsOwnJournalOfASaveStoppedMidwayIsRolledBack", false, kBigSave, true, false, false, false, true,
     T::None},
    {"ItsOwnJournalOfASetWithoutIdentityIsRolledBackWhereItChangesNothing", true, kBigSave, true, false,
     false, true, true, T::None},
    // An older version's set and journal: neither carries a mark, and the
    // journal's page 1 is the file's as it was.
    {"ItsOwnJournalOfASetWithoutIdentityIsRolledBack", true, kBigSave, true, false, false, false, true,
     T::None},
    {"AnotherSetsJournalIsRefused", false, kBigSave, true, true, false, false, false, T::NotItsOwn},
    {"AnotherSetsJournalOfAnotherPageSizeIsRefused", false, kBigSave, true, true, false, false, false,
     T::NotItsOwn, true},
    {"AnotherSetsJournalFromBeforeIdentitiesIsRefused", true, kBigSave, true, true, false, false, false,
     T::NotItsOwn},
    {"AnotherSetsJournalWithoutPageOneIsRefused", false, kUpdate, true, true, false, false, false,
     T::CannotTell},
    {"AnotherSetsWalIsRefused", false, "PRAGMA wal_autocheckpoint = 0; CREATE TABLE extra (x);", false, true,
     true, false, false, T::NotItsOwn},
};

struct JournalOwnerTest : ::testing::TestWithParam<Case> {
  test::TempFolder folder;
  QString a = folder.file(QStringLiteral("甲.P17"));
  QString b = folder.file(QStringLiteral("乙.P17"));
};

TEST_P(JournalOwnerTest, AJournalIsPlayedOnlyIntoItsOwnFile) {
  const Case &c = GetParam();
  // As many saves in both: the change counters agree, only the marks tell them apart.
  makeSet(a, 40);
  makeSet(b, 40, 'A');
  if (c.otherPageSize)
    rawExec(b, "PRAGMA page_size = 8192; VACUUM");
  if (c.noIdentity)
    rawExec(a, "PRAGMA user_version = 0");
  if (c.wal) {
    rawExec(a, "PRAGMA journal_mode = WAL");
    rawExec(b, "PRAGMA journal_mode = WAL");
  }
  const QByteArray beforeSave = test::fileBytes(a);
  stopMidSave(a, c.save, c.spill);
  if (c.unwritten) {
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                f.write(beforeSave) == beforeSave.size());
  }
  const char *suffix = c.wal ? "-wal" : "-journal";
  ASSERT_GT(QFileInfo(a + QLatin1String(suffix)).size(), 0);
  QString target = a;
  if (c.besideAnother) {
    ASSERT_TRUE(QFile::copy(a + QLatin1String(suffix), b + QLatin1String(suffix)));
    target = b;
  }
  const QString journal = target + QLatin1String(suffix);
  const QByteArray fileBefore = test::fileBytes(target), journalBefore = test::fileBytes(journal);

  db::Database d;
  const bool opened = d.open(target, kPassword);
  ASSERT_EQ(opened, c.opens) << d.lastError().toStdString();
  if (!c.opens) {
    ASSERT_FALSE(d.lastError().isEmpty());
    EXPECT_EQ(d.lastError().toStdString(), db::strangeJournalMessage(journal, c.trouble).toStdString());
    EXPECT_TRUE(test::fileBytes(target) == fileBefore);
    EXPECT_TRUE(test::fileBytes(journal) == journalBefore);
    // Its own journal stays, for someone to roll back knowingly.
    if (!c.besideAnother)
      return;
    // Another's, moved away as the message says, leaves the set whole.
    ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".moved")));
    ASSERT_TRUE(d.open(target, kPassword)) << d.lastError().toStdString();
  }
  EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 40);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = 'changed'")).toInt(), 0);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'extra'")).toInt(), 0);
  // A set opened for writing carries an identity from then on.
  EXPECT_NE(d.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, JournalOwnerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.name);
                         });

} // namespace

// A large save of the program's own that rewrites pages in place keeps them
// in memory until its commit, which journals page 1 first: a copy killed in
// the middle of it leaves the set as it was and opening it again just works,
// where a save written into the file early would leave a journal that cannot
// be told to be the set's own.
TEST(JournalOwner, ALargeSaveStoppedMidwayLeavesASetThatOpens) {
  test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("甲.P17"));
  {
    db::Database d;
    ASSERT_TRUE(d.create(path, kPassword)) << d.lastError().toStdString();
    ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)")));
    ASSERT_TRUE(d.exec(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                                      "WHERE i < 20000) INSERT INTO t (v) SELECT printf('%.200c', 'a') "
                                      "FROM c")));
  }
  ASSERT_GT(QFileInfo(path).size(), 4 << 20);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    db::Database d;
    const bool ok = d.open(path, kPassword) && d.exec(QStringLiteral("BEGIN")) &&
                    d.exec(QStringLiteral("UPDATE t SET v = 'changed'"));
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  db::Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = 'changed'")).toInt(), 0);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 20000);
}

namespace {

// A rollback journal written by hand as SQLite writes one: a header of
// `sector` bytes, then each record as page number, image and checksum.
QByteArray craftedJournal(quint32 pageSizeField, quint32 pageSize, quint32 originalPages,
                          const QList<QPair<quint32, QByteArray>> &records) {
  const quint32 salt = 0x5a17c0de, sector = 512;
  auto put = [](QByteArray &b, quint32 v) {
    for (int s = 24; s >= 0; s -= 8)
      b.append(char((v >> s) & 0xff));
  };
  QByteArray j("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  put(j, quint32(records.size()));
  put(j, salt);
  put(j, originalPages);
  put(j, sector);
  put(j, pageSizeField);
  j.append(QByteArray(int(sector) - j.size(), '\0'));
  for (const auto &[no, image] : records) {
    put(j, no);
    j.append(image.left(int(pageSize)));
    quint32 sum = salt;
    for (int k = int(pageSize) - 200; k > 0; k -= 200)
      sum += quint8(image.at(k));
    put(j, sum);
  }
  // SQLite plays nothing of a journal shorter than its smallest sector.
  if (j.size() < 4096)
    j.append(QByteArray(4096 - j.size(), '\0'));
  return j;
}

QByteArray pageOf(const QString &path, int no, int pageSize = 4096) {
  return test::fileBytes(path).mid((no - 1) * pageSize, pageSize);
}

struct Shape {
  const char *name;
  quint32 pageSizeField;
  bool hugeOriginal;    // an original page count far beyond the set's
  bool foreignPageOne;  // page 1 of the other set
  bool ownPageOneFirst; // page 1 of the set itself, before the other's
};

void PrintTo(const Shape &s, std::ostream *os) {
  *os << s.name;
}

const Shape kShapes[] = {
    // SQLite plays it with the file's own page size.
    {"APageSizeOfZeroIsTheFilesOwn", 0, false, true, false},
    // SQLite would grow the file to 16 TiB.
    {"AnOriginalSizeBeyondItsPageOnesIsRefused", 4096, true, false, true},
    // SQLite plays every record in turn: the last image of page 1 stays.
    {"TheLastImageOfPageOneIsJudged", 4096, false, true, true},
};

struct JournalShapeTest : ::testing::TestWithParam<Shape> {
  test::TempFolder folder;
  QString a = folder.file(QStringLiteral("甲.P17"));
  QString b = folder.file(QStringLiteral("乙.P17"));
};

TEST_P(JournalShapeTest, AJournalIsJudgedAsSQLitePlaysIt) {
  const Shape &s = GetParam();
  makeSet(a, 40);
  makeSet(b, 40, 'A');
  QList<QPair<quint32, QByteArray>> records;
  if (s.ownPageOneFirst)
    records << qMakePair(1u, pageOf(a, 1));
  if (s.foreignPageOne)
    for (int no = 1; no <= 3; ++no)
      records << qMakePair(quint32(no), pageOf(b, no));
  const quint32 pages = quint32(QFileInfo(a).size() / 4096);
  const QString journal = a + QStringLiteral("-journal");
  {
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(craftedJournal(s.pageSizeField, 4096, s.hugeOriginal ? 0xFFFFFFF0u : pages, records));
  }
  const QByteArray before = test::fileBytes(a);
  db::Database d;
  EXPECT_FALSE(d.open(a, kPassword));
  EXPECT_EQ(d.lastError(), db::strangeJournalMessage(journal, db::JournalTrouble::NotItsOwn));
  EXPECT_TRUE(test::fileBytes(a) == before);
}

INSTANTIATE_TEST_SUITE_P(Shapes, JournalShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape> &info) {
                           return std::string(info.param.name);
                         });

} // namespace

// A journal that cannot be told to be the set's own: the administrator's
// way on. Both files are copied aside first, byte for byte; then the journal
// is played, or removed and the set opened as it stands.
TEST(JournalOwner, AJournalThatCannotBeToldIsKeptAsideThenPlayedOrLeftOut) {
  test::TempFolder folder;
  const QString a = folder.file(QStringLiteral("甲.P17"));
  makeSet(a, 40);
  stopMidSave(a, kUpdate, true);
  for (bool play : {true, false}) {
    const QString set = folder.file(play ? QStringLiteral("写入.P17") : QStringLiteral("移走.P17"));
    const QString journal = set + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(a, set) && QFile::copy(a + QStringLiteral("-journal"), journal));
    const QByteArray setBytes = test::fileBytes(set), journalBytes = test::fileBytes(journal);
    ASSERT_EQ(db::judgeJournals(set).trouble, db::JournalTrouble::CannotTell);
    QString error;
    {
      // While another copy has the set open, the answer waits: nothing moves.
      db::FileUseLock other;
      ASSERT_TRUE(other.lock(set, db::FileUseLock::Shared)) << other.error().toStdString();
      EXPECT_FALSE(db::keepJournalAside(journal, play, &error));
      EXPECT_FALSE(error.isEmpty());
      EXPECT_TRUE(test::fileBytes(set) == setBytes && test::fileBytes(journal) == journalBytes);
      EXPECT_TRUE(
          QDir(folder.path()).entryList({QFileInfo(set).fileName() + QStringLiteral("*.留存*")}).isEmpty());
    }
    ASSERT_TRUE(db::keepJournalAside(journal, play, &error)) << error.toStdString();
    const QStringList kept =
        QDir(folder.path()).entryList({QFileInfo(set).fileName() + QStringLiteral("*.留存*")});
    ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    for (const QString &name : kept)
      EXPECT_TRUE(test::fileBytes(folder.file(name)) ==
                  (name.contains(QStringLiteral("-journal")) ? journalBytes : setBytes));
    EXPECT_FALSE(QFileInfo::exists(journal));
    db::Database d;
    ASSERT_TRUE(d.open(set, kPassword)) << d.lastError().toStdString();
    // Played, the save is undone; left out, the pages it wrote stay.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = 'changed'")).toInt() == 0, play);
  }
}
