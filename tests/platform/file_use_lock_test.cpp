// The use lock sits on the data file itself: it leaves SQLite's own locks
// alone, follows the file wherever it goes, and refuses what it cannot
// guard; a connection whose file left its name saves nothing.
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq {
namespace {

using db::FileUseLock;

const QString kPassword = QStringLiteral("46093827c");

// How many descriptors of this process are open on the file at `path`.
int descriptorsOf(const QString &path) {
  struct stat file {};
  if (::stat(QFile::encodeName(path).constData(), &file) != 0)
    return -1;
  int n = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
    struct stat st {};
    if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 && st.st_dev == file.st_dev &&
        st.st_ino == file.st_ino)
      ++n;
  }
  return n;
}

struct UseLockTest : ::testing::Test {
  test::TempFolder folder;
  QString path = folder.file(QStringLiteral("账套.P17"));
  db::Database d;
  void SetUp() override {
    ASSERT_TRUE(d.create(path, kPassword));
    ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);")));
  }

  // Whether some open file holds a lock on SQLite's shared-lock bytes of
  // the file (an open-file-description test sees this process's own POSIX
  // locks too). The probe's descriptor stays open until the connection
  // has closed: closing it would drop the very locks it looks for.
  int probe = -1;
  bool sqliteHoldsTheFile() {
    if (probe < 0)
      probe = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000002;
    fl.l_len = 510;
    EXPECT_EQ(::fcntl(probe, F_OFD_GETLK, &fl), 0);
    return fl.l_type != F_UNLCK;
  }
  void TearDown() override {
    d.close();
    if (probe >= 0)
      ::close(probe);
  }
};

TEST_F(UseLockTest, SqlitesLocksOutliveEveryUseLockOfTheFileAndItsDescriptorsGoWithTheConnection) {
  // A read transaction keeps SQLite's shared lock on the file.
  ASSERT_TRUE(d.exec(QStringLiteral("BEGIN")));
  ASSERT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
  ASSERT_TRUE(sqliteHoldsTheFile());
  {
    FileUseLock first, second, replacing;
    ASSERT_TRUE(first.lock(path, FileUseLock::Shared)) << first.error().toStdString();
    ASSERT_TRUE(second.lock(path, FileUseLock::Shared));
    // A replacement is refused by this copy's own use, as by another's.
    EXPECT_FALSE(replacing.lock(path, FileUseLock::Exclusive));
    EXPECT_EQ(replacing.error(), FileUseLock::inUseMessage());
    second.unlock();
    FileUseLock moved = std::move(first);
  }
  EXPECT_TRUE(sqliteHoldsTheFile());
  EXPECT_TRUE(d.exec(QStringLiteral("INSERT INTO t VALUES (2); COMMIT;")));
  // Once the connection is gone, so are the locks' descriptors.
  d.close();
  ::close(probe);
  probe = -1;
  EXPECT_EQ(descriptorsOf(path), 0);
}

TEST_F(UseLockTest, AConnectionWhoseFileLeftItsNameSavesNothingAndSaysSo) {
  struct Case {
    const char *what;
    std::function<void(const QString &)> act;
    QString nowAt; // where the file is afterwards, if anywhere
  };
  const QString renamed = folder.file(QStringLiteral("改名.P17"));
  const QString moved = folder.file(QStringLiteral("别处/账套.P17"));
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("别处")));
  const Case cases[] = {
      {"renamed", [&](const QString &p) { ASSERT_TRUE(QFile::rename(p, renamed)); }, renamed},
      {"moved to another folder", [&](const QString &p) { ASSERT_TRUE(QFile::rename(p, moved)); }, moved},
      {"deleted", [](const QString &p) { ASSERT_TRUE(QFile::remove(p)); }, QString()},
      {"replaced by another file",
       [&](const QString &p) {
         const QString other = folder.write(QStringLiteral("另一个"), "x");
         ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()), 0);
       },
       QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString &p : {path, renamed, moved})
      QFile::remove(p);
    d.close();
    ASSERT_TRUE(d.create(path, kPassword));
    ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);")));
    FileUseLock use;
    ASSERT_TRUE(use.lock(path, FileUseLock::Shared));
    EXPECT_FALSE(d.hasMoved());
    c.act(path);
    EXPECT_TRUE(d.hasMoved());
    EXPECT_FALSE(use.guards(path));
    EXPECT_FALSE(d.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
    EXPECT_EQ(d.lastError(), db::Database::movedMessage(path));
    {
      db::Transaction tx(d);
      d.exec(QStringLiteral("INSERT INTO t VALUES (3)"));
      EXPECT_FALSE(tx.commit());
    }
    EXPECT_FALSE(d.compact());
    EXPECT_EQ(d.lastError(), db::Database::movedMessage(path));
    // Wherever the file went, the lock went with it.
    if (!c.nowAt.isEmpty()) {
      FileUseLock replacing;
      EXPECT_FALSE(replacing.lock(c.nowAt, FileUseLock::Exclusive));
      EXPECT_EQ(replacing.error(), FileUseLock::inUseMessage());
      d.close();
      db::Database there;
      ASSERT_TRUE(there.open(c.nowAt, kPassword)) << there.lastError().toStdString();
      EXPECT_EQ(there.scalar(QStringLiteral("SELECT group_concat(x) FROM t")).toString(),
                QStringLiteral("1"));
    }
  }
}

TEST(UseLock, WhatCannotBeGuardedIsRefusedAndNothingOfAnotherUserIsChanged) {
  test::TempFolder folder;
  const QString set = folder.file(QStringLiteral("账套.P17"));
  {
    FileUseLock missing;
    EXPECT_FALSE(missing.lock(set, FileUseLock::Shared));
    EXPECT_EQ(missing.error(), db::describe(db::OpenFailure::NotFound));
    // Where no file is, nobody holds one; a file put there meanwhile is not
    // the one that was checked.
    FileUseLock replacing;
    ASSERT_TRUE(replacing.lock(set, FileUseLock::Exclusive));
    EXPECT_TRUE(replacing.guards(set));
    folder.write(QStringLiteral("账套.P17"), "x");
    EXPECT_FALSE(replacing.guards(set));
    QFile::remove(set);
  }
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("账套.P17")));
  FileUseLock lock;
  EXPECT_FALSE(lock.lock(set, FileUseLock::Shared));
  EXPECT_EQ(lock.error(), QStringLiteral("“%1”是一个文件夹，不是账套文件。").arg(set));
  EXPECT_FALSE(lock.isLocked());
  ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("账套.P17")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(set).constData(), 0666), 0);
  for (const auto mode : {FileUseLock::Shared, FileUseLock::Exclusive}) {
    EXPECT_FALSE(lock.lock(set, mode)); // and does not hang on the pipe
    EXPECT_EQ(lock.error(),
              QStringLiteral("“%1”不是普通文件（是管道、设备或套接字），不能作为账套文件使用。").arg(set));
  }
  ASSERT_TRUE(QFile::remove(set));

  // What stood beside a set for earlier versions' locks is left as it is,
  // also when it is another user's file and this copy runs as root.
  const QString theirs = folder.write(QStringLiteral("别人的文件"), "x");
  ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0600), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65533, 65533), 0);
  }
  ASSERT_EQ(::link(QFile::encodeName(theirs).constData(),
                   QFile::encodeName(folder.file(QStringLiteral(".账套.P17.lock"))).constData()),
            0);
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(theirs).constData(), &before), 0);
  db::Database d;
  ASSERT_TRUE(d.create(set, kPassword));
  EXPECT_TRUE(lock.lock(set, FileUseLock::Shared)) << lock.error().toStdString();
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(theirs).constData(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  lock.unlock();
  d.close();
}

// An overlay shows a file of its upper folder under a second name, and the
// kernel keeps locks taken through the one apart from the other's: a copy
// using either name meets the lock of a copy using the other. A file only
// in a lower layer is copied up first; one whose upper file is out of reach
// is refused.
TEST(UseLock, AnOverlaysMergedAndUpperNamesOfOneFileMeetOneLock) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting needs root";
  test::TempFolder folder;
  const QString upper = folder.file(QStringLiteral("上层")), merged = folder.file(QStringLiteral("叠加"));
  ASSERT_TRUE(QDir().mkpath(upper) && QDir().mkpath(merged + QStringLiteral(".lower")));
  for (const QString &set : {upper + QStringLiteral("/甲.P17"), merged + QStringLiteral(".lower/乙.P17")}) {
    db::Database d;
    ASSERT_TRUE(d.create(set, kPassword)) << d.lastError().toStdString();
  }
  const QByteArray lowerBytes = test::fileBytes(merged + QStringLiteral(".lower/乙.P17"));
  std::optional<test::OverlayMount> mount(std::in_place, upper, merged);
  if (!mount->why().isEmpty())
    GTEST_SKIP() << mount->why().toStdString();

  // 乙 lies only in the lower layer until a copy uses it.
  for (const QString &name : {QStringLiteral("/甲.P17"), QStringLiteral("/乙.P17")}) {
    SCOPED_TRACE(name.toStdString());
    const QString names[2] = {merged + name, upper + name};
    for (int first = 0; first < 2; ++first) {
      FileUseLock holder, same, other, replacer;
      ASSERT_TRUE(holder.lock(names[first], FileUseLock::Shared)) << holder.error().toStdString();
      EXPECT_TRUE(same.lock(names[first], FileUseLock::Shared)) << same.error().toStdString();
      EXPECT_FALSE(other.lock(names[1 - first], FileUseLock::Shared));
      EXPECT_EQ(other.error(), FileUseLock::otherNameMessage());
      EXPECT_FALSE(replacer.lock(names[1 - first], FileUseLock::Exclusive));
      EXPECT_EQ(replacer.error(), FileUseLock::inUseMessage());
    }
  }
  EXPECT_TRUE(test::fileBytes(upper + QStringLiteral("/乙.P17")) == lowerBytes);

  // The upper folder moved away: the name the mount gave it leads nowhere.
  ASSERT_TRUE(QDir().rename(upper, upper + QStringLiteral("二")));
  FileUseLock lock;
  EXPECT_FALSE(lock.lock(merged + QStringLiteral("/甲.P17"), FileUseLock::Shared));
  EXPECT_EQ(lock.error(), FileUseLock::overlayMessage(merged + QStringLiteral("/甲.P17")));
  mount.reset();
}

} // namespace
} // namespace tq

namespace tq {
namespace {

struct ClaimTest : UseLockTest {};

// The claims of whoever rewrites or replaces a set whole meet the use of
// every other copy, whichever comes first.
TEST_F(ClaimTest, ACompactionIsRefusedWhileAnotherCopyUsesTheSetAndHoldsOffNewOnesMeanwhile) {
  FileUseLock mine, other;
  ASSERT_TRUE(mine.lock(path, FileUseLock::Shared));
  ASSERT_TRUE(other.lock(path, FileUseLock::Shared));
  EXPECT_FALSE(mine.claimWhole(path));
  // In the words of a compaction, which has no other name to offer.
  EXPECT_EQ(mine.error(), FileUseLock::inUseWholeMessage());
  EXPECT_FALSE(mine.error().contains(QStringLiteral("文件名")));
  // A refused claim leaves the use standing.
  FileUseLock replacing;
  EXPECT_FALSE(replacing.lock(path, FileUseLock::Exclusive));
  other.unlock();
  ASSERT_TRUE(mine.claimWhole(path)) << mine.error().toStdString();
  FileUseLock opener;
  EXPECT_FALSE(opener.lock(path, FileUseLock::Shared));
  EXPECT_EQ(opener.error(), FileUseLock::replacingMessage());
  mine.releaseWhole();
  EXPECT_TRUE(opener.lock(path, FileUseLock::Shared)) << opener.error().toStdString();
}

// An opener that comes between a replacer's claim and its look for holders
// is refused: the claim is taken first.
FileUseLock *gOpener = nullptr;
QString gOpenerPath;
TEST_F(ClaimTest, AnOpenerMeetingAReplacerBetweenItsTwoStepsIsRefusedOrRefusesIt) {
  FileUseLock opener;
  gOpener = &opener;
  gOpenerPath = path;
  FileUseLock::betweenClaimAndLook() = [] { gOpener->lock(gOpenerPath, FileUseLock::Shared); };
  FileUseLock replacing;
  const bool replaced = replacing.lock(path, FileUseLock::Exclusive);
  FileUseLock::betweenClaimAndLook() = nullptr;
  EXPECT_FALSE(replaced && opener.isLocked()) << "both think themselves alone";
  EXPECT_FALSE(opener.isLocked());
  EXPECT_EQ(opener.error(), FileUseLock::replacingMessage());
}

// A set moved onto the name of one a running copy still holds would take
// that one's journal for its own: it is not opened while the first is held.
TEST_F(ClaimTest, ASetMovedOntoTheNameOfAHeldSetIsNotOpenedUntilThatOneIsLetGo) {
  FileUseLock holder;
  ASSERT_TRUE(holder.lock(path, FileUseLock::Shared));
  const QString other = folder.file(QStringLiteral("另一个.P17"));
  {
    db::Database o;
    ASSERT_TRUE(o.create(other, kPassword));
  }
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(other, path));
  FileUseLock opener;
  EXPECT_FALSE(opener.lock(path, FileUseLock::Shared));
  EXPECT_EQ(opener.error(), FileUseLock::otherFileMessage());
  // Another name in the same folder is not held up.
  FileUseLock elsewhere;
  const QString third = folder.file(QStringLiteral("第三个.P17"));
  {
    db::Database o;
    ASSERT_TRUE(o.create(third, kPassword));
  }
  EXPECT_TRUE(elsewhere.lock(third, FileUseLock::Shared)) << elsewhere.error().toStdString();
  holder.unlock();
  EXPECT_TRUE(opener.lock(path, FileUseLock::Shared)) << opener.error().toStdString();
}

// An overlay of lower folders alone is read-only: it is told so, not that
// its upper file cannot be found.
TEST(UseLock, AReadOnlyOverlayIsToldReadOnly) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting needs root";
  test::TempFolder folder;
  const QString lower = folder.file(QStringLiteral("下层")), merged = folder.file(QStringLiteral("只读"));
  const QString under = folder.file(QStringLiteral("更下层"));
  ASSERT_TRUE(QDir().mkpath(lower) && QDir().mkpath(under) && QDir().mkpath(merged));
  {
    db::Database d;
    ASSERT_TRUE(d.create(lower + QStringLiteral("/甲.P17"), kPassword)) << d.lastError().toStdString();
  }
  if (!test::privateMounts() ||
      ::mount("overlay", QFile::encodeName(merged).constData(), "overlay", MS_RDONLY,
              ("lowerdir=" + QFile::encodeName(lower) + ':' + QFile::encodeName(under)).constData()) != 0)
    GTEST_SKIP() << "an overlay cannot be mounted here";
  const QString set = merged + QStringLiteral("/甲.P17");
  FileUseLock lock;
  EXPECT_FALSE(lock.lock(set, FileUseLock::Shared));
  EXPECT_EQ(lock.error(), FileUseLock::readOnlyOverlayMessage(set));
  ::umount2(QFile::encodeName(merged).constData(), MNT_DETACH);
}

} // namespace
} // namespace tq
