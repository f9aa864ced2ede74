// The journal an account set is opened with follows the file system it lies on.
#include "platform/db/database.h"
#include "platform/db/journal_mode.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tq::db {
namespace {

TEST(JournalMode, NetworkFileSystemsGetTheRollbackJournalLocalDisksTheWal) {
  struct Case {
    unsigned long type;
    JournalMode mode;
    const char *what;
  } cases[] = {
      {0x6969UL, JournalMode::Rollback, "nfs"},      {0x517BUL, JournalMode::Rollback, "smb"},
      {0xFF534D42UL, JournalMode::Rollback, "cifs"}, {0xFE534D42UL, JournalMode::Rollback, "smb2"},
      {0x01021997UL, JournalMode::Rollback, "9p"},   {0x00C36400UL, JournalMode::Rollback, "ceph"},
      {0xEF53UL, JournalMode::Wal, "ext4"},          {0x58465342UL, JournalMode::Wal, "xfs"},
      {0x9123683EUL, JournalMode::Wal, "btrfs"},     {0x01021994UL, JournalMode::Wal, "tmpfs"},
      {0x794C7630UL, JournalMode::Wal, "overlayfs"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(journalModeForFileSystem(c.type), c.mode) << c.what;
  // statfs may report the type sign-extended in a 64-bit field.
  EXPECT_EQ(journalModeForFileSystem(static_cast<unsigned long>(static_cast<long>(int(0xFF534D42)))),
            JournalMode::Rollback);
}

TEST(JournalMode, AFileOnALocalDiskIsMadeAndOpenedWithTheWal) {
  test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("本地.P17"));
  ASSERT_EQ(journalModeFor(path), JournalMode::Wal); // the test's temporary folder is local
  Database db;
  ASSERT_TRUE(db.create(path, QStringLiteral("pw"))) << db.lastError().toStdString();
  EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
  db.close();
  ASSERT_TRUE(db.open(path, QStringLiteral("pw"))) << db.lastError().toStdString();
  EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

} // namespace
} // namespace tq::db
