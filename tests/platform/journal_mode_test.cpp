// Every set keeps a rollback journal wherever it lies; file systems whose
// locks may not reach every copy are not written.
#include "platform/db/database.h"
#include "platform/db/journal_mode.h"
#include "support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tq::db {
namespace {

TEST(JournalMode, LocalDisksAndLockingSharesAreWrittenFuseAndUnknownOnesAreNot) {
  struct Case {
    unsigned long type;
    FileSystemUse use;
    const char *name;
  } cases[] = {
      {0xEF53UL, FileSystemUse::Local, "ext4"},
      {0x58465342UL, FileSystemUse::Local, "xfs"},
      {0x9123683EUL, FileSystemUse::Local, "btrfs"},
      {0x01021994UL, FileSystemUse::Local, "tmpfs"},
      {0x794C7630UL, FileSystemUse::Local, "overlayfs"},
      {0x6969UL, FileSystemUse::Network, "nfs"},
      {0xFF534D42UL, FileSystemUse::Network, "cifs"},
      {0xFE534D42UL, FileSystemUse::Network, "smb2"},
      {0x65735546UL, FileSystemUse::Refused, "fuse"},
      {0x01021997UL, FileSystemUse::Refused, "9p"},
      {0x12345678UL, FileSystemUse::Refused, "0x12345678"},
  };
  for (const Case &c : cases) {
    const FileSystem fs = fileSystemOfType(c.type);
    EXPECT_EQ(fs.use, c.use) << c.name;
    EXPECT_EQ(fs.name.toStdString(), c.name);
  }
  // statfs may report the type sign-extended in a 64-bit field.
  EXPECT_EQ(fileSystemOfType(static_cast<unsigned long>(static_cast<long>(int(0xFF534D42)))).use,
            FileSystemUse::Network);
  // The clerk is told which file system it is and what to do instead.
  const QString why = refusedFileSystemMessage(fileSystemOfType(0x65735546UL), QStringLiteral("/mnt/a.P17"));
  EXPECT_TRUE(why.contains(QStringLiteral("（fuse）"))) << why.toStdString();
  EXPECT_TRUE(why.contains(QStringLiteral("NFS 或 SMB"))) << why.toStdString();
}

void rawExec(const QString &path, const char *sql) {
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

TEST(JournalMode, ASetIsMadeWithTheRollbackJournalAndOneLeftInWalIsTurnedToItAtOpen) {
  test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("本地.P17"));
  {
    Database db;
    ASSERT_TRUE(db.create(path, QStringLiteral("pw"))) << db.lastError().toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
  }
  // As an older version left it: in WAL, with a save still in the WAL.
  rawExec(path, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; INSERT INTO t VALUES (1);");
  // A copy still using the WAL keeps it so; the set is neither opened nor turned.
  sqlite3 *older = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &older), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(older, "PRAGMA wal_autocheckpoint = 0; INSERT INTO t VALUES (2);", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  Database db;
  EXPECT_FALSE(db.open(path, QStringLiteral("pw"), 200));
  EXPECT_EQ(db.openFailure(), OpenFailure::Locked);
  sqlite3_close(older);
  ASSERT_TRUE(db.open(path, QStringLiteral("pw"))) << db.lastError().toStdString();
  EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(x) FROM t")).toString(), QStringLiteral("1,2"));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
  db.close();
  // The header says so too: another program opens it with the rollback journal.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray head = f.read(20);
  EXPECT_EQ(int(head.at(18)), 1);
  EXPECT_EQ(int(head.at(19)), 1);
}

} // namespace
} // namespace tq::db
