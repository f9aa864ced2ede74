// A full or read-only disk, and a mount point in the way: every backup,
// restore, save, compaction and export says in Chinese what stopped it and
// on which file or folder, and leaves what was there whole. On a small
// tmpfs of its own, so root only.
#include "admin/account_set_backup.h"
#include "admin/admin_commands.h"
#include "admin/new_account_set.h"
#include "admin_fixture.h"
#include "platform/db/file_error.h"
#include "platform/workbook/workbook_writer.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cerrno>
#include <unistd.h>

using namespace tq;
using namespace tq::admin;

namespace {

// The count passed to fillRange is in 32-bit words, so n has to be a multiple of four for every
// byte to be random: 600 bytes make 150 words. Random bytes do not compress, so data built from
// them keeps its size whatever a writer does to it.
QByteArray noise(qsizetype n) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
  return b;
}

// Lists dot files, which a plain listing would pass over. The tests compare it with an empty list
// after a failure, so a half-written temporary file left under a hidden name is caught too.
QStringList hidden(const QString &folder) {
  QStringList out;
  for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name.startsWith(QLatin1Char('.')))
      out << name;
  return out;
}

struct DiskTroubleTest : test::AdminFixture {
  QString disk;
  // Stays false on each early way out of SetUp, since TearDown runs after a skip as well and must
  // not unmount what was never mounted.
  bool mounted = false;

  void SetUp() override {
    AdminFixture::SetUp();
    if (::geteuid() != 0)
      GTEST_SKIP() << "mounting a small disk needs root";
    disk = folder.file(QStringLiteral("小磁盘"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("小磁盘")));
    // Comes before the first mount, so that the mounts made here and in the tests stay out of the
    // rest of the system.
    if (!test::privateMounts())
      GTEST_SKIP() << "no mount namespace of its own may be made here";
    mounted = QProcess::execute(QStringLiteral("mount"),
                                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                 QStringLiteral("size=2m"), QStringLiteral("tmpfs"), disk}) == 0;
    if (!mounted)
      GTEST_SKIP() << "mounting is not allowed here";
    // Something in the open account set worth more than the disk holds.
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE [资料表_大] (x BLOB)")));
    // Six rows of 512 KiB make 3 MiB against a disk of 2 MiB, so a copy of this account set cannot
    // fit even on the empty disk.
    for (int i = 0; i < 6; ++i)
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO [资料表_大] VALUES (?)"), {noise(512 * 1024)}));
  }
  // Unmounting fails while files on the disk are open, so the base fixture is torn down first.
  void TearDown() override {
    AdminFixture::TearDown();
    if (mounted)
      QProcess::execute(QStringLiteral("umount"), {disk});
  }

  // Fills the disk to its last block.
  void fill() {
    // The file stays behind when this returns and goes on holding the space; a test that needs
    // room again removes it.
    QFile f(disk + QStringLiteral("/填满"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    const QByteArray block(4096, 'x');
    // QFile buffers small writes, so write alone can succeed with no space left. The flush after
    // each block brings the failure out and ends the loop.
    while (f.write(block) == block.size() && f.flush()) {
    }
  }
  // The remount keeps the disk's contents but is refused while a file there is open for writing.
  // Nothing on the disk can be removed afterwards, so tests do this last.
  void readOnly() {
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                                {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk}),
              0);
  }
};

TEST_F(DiskTroubleTest, ABackupOntoAFullOrReadOnlyDiskIsRefusedAndTheOldBackupStays) {
  const QString backup = disk + QStringLiteral("/公司.B17");
  {
    // A small backup there already.
    db::Database small;
    const QString other = test::makeAccountSet(folder, QStringLiteral("小.P17"));
    ASSERT_TRUE(small.open(other, test::accountSetPassword()));
    QString error;
    ASSERT_TRUE(writeBackup(small, backup, &error)) << error.toStdString();
  }
  // Taken before the disk fills, so both refusals are measured against the same bytes.
  const QByteArray old = test::fileBytes(backup);
  fill();
  QString error;
  EXPECT_FALSE(writeBackup(db(), backup, &error));
  // The expected text is built with fileErrorText, so what is pinned here is the error code and
  // the path. A full disk is reported on the backup file, a read-only one further down on its
  // folder.
  EXPECT_EQ(error,
            QStringLiteral("无法写入备份文件：") + db::fileErrorText(ENOSPC, backup) + QStringLiteral("。"));
  EXPECT_EQ(test::fileBytes(backup), old);
  EXPECT_EQ(hidden(disk), QStringList());

  readOnly();
  EXPECT_FALSE(writeBackup(db(), backup, &error));
  EXPECT_EQ(error,
            QStringLiteral("无法写入备份文件：") + db::fileErrorText(EROFS, disk) + QStringLiteral("。"));
  // The comparison above would still hold if fileErrorText lost its wording, so the word for
  // read-only is checked by itself.
  EXPECT_TRUE(error.contains(QStringLiteral("只读")));
  EXPECT_EQ(test::fileBytes(backup), old);
}

TEST_F(DiskTroubleTest, ARestoreOntoAFullDiskOrAMountPointIsRefusedAndTheTargetStays) {
  // The backup lies outside the small disk, where its 3 MiB fit; only the target is on it.
  const QString backup = folder.file(QStringLiteral("公司.B17"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error)) << error.toStdString();
  const QString target = test::makeAccountSet(folder, QStringLiteral("小磁盘/目标.P17"));
  const QByteArray before = test::fileBytes(target);
  fill();
  EXPECT_EQ(restoreBackup(backup, target, test::accountSetPassword(), &error), RestoreResult::Refused);
  EXPECT_EQ(error, QStringLiteral("无法写入恢复的账套：") + db::fileErrorText(ENOSPC, target) +
                       QStringLiteral("。"));
  EXPECT_EQ(test::fileBytes(target), before);
  EXPECT_EQ(hidden(disk), QStringList());
  // A file mounted over the target cannot be replaced: "busy", said so.
  QFile::remove(disk + QStringLiteral("/填满"));
  const QString mountedOver = folder.file(QStringLiteral("挂载.P17"));
  // A bind mount needs an existing file to cover. The temporary QFile creates an empty one and
  // closes it at the end of the statement.
  ASSERT_TRUE(QFile(mountedOver).open(QIODevice::WriteOnly));
  ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), target, mountedOver}), 0);
  EXPECT_EQ(restoreBackup(backup, mountedOver, test::accountSetPassword(), &error), RestoreResult::Refused);
  // Unmounted before the results are checked, so the mount does not outlast this step whatever
  // they are.
  QProcess::execute(QStringLiteral("umount"), {mountedOver});
  EXPECT_EQ(error, QStringLiteral("无法写入目标文件：") + db::fileErrorText(EBUSY, mountedOver) +
                       QStringLiteral("。"));
  // The target is the source of the bind mount, so a restore that wrote through the mount instead
  // of replacing the file would show up here.
  EXPECT_EQ(test::fileBytes(target), before);
  // Nothing can be written beside a target on a read-only disk.
  readOnly();
  EXPECT_EQ(restoreBackup(backup, target, test::accountSetPassword(), &error), RestoreResult::Refused);
  // This refusal has its own opening words and names the folder, unlike the full disk, which is
  // reported on the target.
  EXPECT_EQ(error, QStringLiteral("无法在目标文件夹中写入文件：") + db::fileErrorText(EROFS, disk) +
                       QStringLiteral("。"));
  EXPECT_EQ(test::fileBytes(target), before);
}

TEST_F(DiskTroubleTest, ANewAccountSetOnAFullOrReadOnlyDiskSaysSoAndLeavesNoFile) {
  fill();
  const QString fresh = disk + QStringLiteral("/新账套.P17");
  // One dialog serves both attempts, so the first failure must leave it fit to create again.
  NewAccountSet dialog(db());
  QString error;
  EXPECT_FALSE(dialog.create(fresh, QStringLiteral("新公司"), QStringLiteral("2024年05月"),
                             test::accountSetPassword(), &error));
  EXPECT_EQ(error,
            QStringLiteral("无法创建账套文件：") + db::fileErrorText(ENOSPC, fresh) + QStringLiteral("。"));
  EXPECT_FALSE(QFile::exists(fresh));
  // Not that the new file is missing: the disk is read-only.
  QFile::remove(disk + QStringLiteral("/填满"));
  // Only after the filler is gone, as it could not be deleted from a read-only disk and the disk
  // would then be full as well.
  readOnly();
  EXPECT_FALSE(dialog.create(fresh, QStringLiteral("新公司"), QStringLiteral("2024年05月"),
                             test::accountSetPassword(), &error));
  EXPECT_EQ(error,
            QStringLiteral("无法创建账套文件：") + db::fileErrorText(EROFS, fresh) + QStringLiteral("。"));
  EXPECT_FALSE(QFile::exists(fresh));
}

TEST_F(DiskTroubleTest, SavesCompactionAndExportsOnAFullDiskSayTheDiskIsFull) {
  // The account set itself on the small disk, opened as the program does.
  const QString set = test::makeAccountSet(folder, QStringLiteral("小磁盘/账套.P17"));
  data::Session &session = data::Session::current();
  ASSERT_TRUE(session.openAccountSet(set));
  // Created while there is still room, so that the insert below is the statement that runs out of
  // space. The table made in SetUp belongs to another account set.
  ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TABLE [资料表_大] (x BLOB)")));
  fill();
  EXPECT_FALSE(session.db().exec(QStringLiteral("INSERT INTO [资料表_大] VALUES (?)"), {noise(256 * 1024)}));
  EXPECT_EQ(session.db().lastError(),
            QStringLiteral("无法写入：") + db::fileErrorText(ENOSPC, set) + QStringLiteral("。"));
  // The answer is queued first because CompactAcc shows its failure in a message box before it
  // returns.
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(CompactAcc());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("账套整理失败！\n无法写入：") +
                                       db::fileErrorText(ENOSPC, set) + QStringLiteral("。"));
  // An export onto the same disk.
  workbook::Workbook book;
  book.sheets.resize(1);
  // Each cell holds 600 random bytes as 1200 hex digits, so 2000 rows come to 2.4 million
  // characters, over 2 MiB even at one byte each. No two texts are alike in practice, so storing
  // repeated strings once saves nothing.
  for (int r = 0; r < 2000; ++r)
    book.sheets[0].setText(r, 0, QString::fromLatin1(noise(600).toHex()));
  const QString xls = disk + QStringLiteral("/导出.xls");
  const workbook::Error e = workbook::WorkbookWriter::write(book, xls);
  // The writer gives the bare reason with no opening words about what failed, unlike the database
  // and backup messages.
  EXPECT_EQ(e.message, db::fileErrorText(ENOSPC, xls) + QStringLiteral("。"));
  EXPECT_FALSE(QFile::exists(xls));
  // One check at the end covers leftovers of both the compaction and the export.
  EXPECT_EQ(hidden(disk), QStringList());
}

} // namespace
