// A template export onto a read-only or a full disk: refused with the file
// the clerk chose and the true cause, never the hidden file it is written
// as first nor SQLite's English; nothing is left beside it. The disks are
// a small tmpfs of their own, so root only.
#include "data/names.h"
#include "data/session.h"
#include "library/template_file_export.h"
#include "platform/db/file_error.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace tq {
namespace {

const QString kName = QStringLiteral("支票");

class TemplateExportDiskTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui = std::make_unique<test::ScriptedUi>();
    ASSERT_TRUE(
        data::Session::current().openAccountSet(test::makeAccountSet(folder, QStringLiteral("A.P17"))));
    // A background picture larger than the disk's room once it is nearly full.
    QByteArray picture(96 * 1024, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 背景图片) VALUES "
                                         "('常用票据', ?, ?)"),
                          {kName, picture}));
    ASSERT_TRUE(db::createTable(
        db(), db::TableDef(data::tbl::BatchPrefix + kName,
                           {db::ColumnDef(QStringLiteral("ID"), db::columnType(db::JetType::Counter))})));
  }
  void TearDown() override {
    data::Session::current().closeAccountSet();
    ui.reset();
  }
  db::Database &db() { return data::Session::current().db(); }

  test::TempFolder folder;
  std::unique_ptr<test::ScriptedUi> ui;
};

QStringList besides(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// For a user other than root: a folder without the right to write.
TEST_F(TemplateExportDiskTest, AFolderWithoutTheRightToWriteIsToldWithTheClerksFile) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root is not held back by permission bits";
  const QString closed = folder.file(QStringLiteral("只读"));
  ASSERT_TRUE(QDir().mkpath(closed));
  ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
  const QString target = closed + QStringLiteral("/支票.T17");
  QString error;
  EXPECT_FALSE(library::exportTemplateFile(db(), kName, target, &error));
  EXPECT_EQ(error, db::cannotWriteText(target, EACCES) + QStringLiteral("。"));
  EXPECT_EQ(besides(closed), QStringList());
  QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(TemplateExportDiskTest, AFullOrReadOnlyDiskIsToldWithTheClerksFile) {
  test::SmallDisk disk(512 * 1024);
  if (!disk.wholeDisk())
    GTEST_SKIP() << "a disk of its own needs root";
  const QString target = disk.file(QStringLiteral("支票.T17"));
  QString error;
  ASSERT_TRUE(library::exportTemplateFile(db(), kName, target, &error)) << error.toStdString();
  const QByteArray old = test::fileBytes(target);

  // Full: the picture does not fit where the old file leaves room.
  ASSERT_TRUE(disk.fill());
  EXPECT_FALSE(library::exportTemplateFile(db(), kName, target, &error));
  EXPECT_EQ(error, QStringLiteral("无法写入：") + db::fileErrorText(ENOSPC, target) + QStringLiteral("。"));
  EXPECT_EQ(test::fileBytes(target), old);
  EXPECT_EQ(besides(disk.path()), (QStringList{QStringLiteral("填满"), QStringLiteral("支票.T17")}));

  ASSERT_TRUE(disk.makeReadOnly());
  EXPECT_FALSE(library::exportTemplateFile(db(), kName, target, &error));
  EXPECT_EQ(error, db::cannotWriteText(target, EROFS) + QStringLiteral("。"));
  EXPECT_TRUE(error.contains(QStringLiteral("只读")));
  EXPECT_EQ(test::fileBytes(target), old);
}

} // namespace
} // namespace tq
