// What a backup and a restore check of the set they carry: a backup of a
// damaged set is written and told as such, a restore refuses a set that
// lacks any of the program's tables, and the open's whole check reaches
// up to its size exactly.
#include "admin/account_set_backup.h"
#include "admin/admin_commands.h"
#include "admin_fixture.h"
#include "data/account_set_check.h"
#include "data/account_set_schema.h"
#include "data/names.h"
#include "support/spoiled_file.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace tq;
using namespace tq::admin;

namespace {

// Grows the set at `path` to exactly `pages` pages with a data table of
// blobs, as a year of bills with pictures does.
void growTo(const QString &path, qint64 pages) {
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
  const auto exec = [h](const QByteArray &sql) { return sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr); };
  const auto pageCount = [h] {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "PRAGMA page_count", -1, &st, nullptr);
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return n;
  };
  ASSERT_EQ(exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF;"
                 "CREATE TABLE [资料表_大] (ID INTEGER PRIMARY KEY, x BLOB)"),
            SQLITE_OK);
  ASSERT_EQ(exec(QByteArray("PRAGMA max_page_count = ") + QByteArray::number(pages)), SQLITE_OK);
  // Most of it at once, then a page a row, then a page a table.
  if (const qint64 rest = pages - pageCount(); rest > 600)
    ASSERT_EQ(exec(QByteArray("INSERT INTO [资料表_大] (x) VALUES (zeroblob(") + QByteArray::number((rest - 500) * 4000) +
                   "))"),
              SQLITE_OK);
  while (pageCount() < pages && exec("INSERT INTO [资料表_大] (x) VALUES (zeroblob(3000))") == SQLITE_OK) {
  }
  for (int i = 0; pageCount() < pages; ++i)
    if (exec(QByteArray("CREATE TABLE [资料表_填") + QByteArray::number(i) + "] (x)") != SQLITE_OK)
      break;
  EXPECT_EQ(pageCount(), pages);
  sqlite3_close(h);
}

// Garbage over the first page of a small table of the set: only a check
// of the whole file finds it (the login's own table is sound).
void damageVoucherWords(const QString &path) {
  const int size = test::pageSizeOf(path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(qint64(test::rootPageOf(path, data::tbl::VoucherWords) - 1) * size));
  f.write(QByteArray(size, '\x5a'));
}

struct BackupCheckTest : ::testing::Test {
  test::TempFolder folder;
  test::ScriptedUi ui;
  QString path = test::makeAccountSet(folder, QStringLiteral("公司.P17"));
  qint64 pagesOf(qint64 bytes) { return bytes / test::pageSizeOf(path); }
  void TearDown() override { data::Session::current().closeAccountSet(); }
};

// The open checks a set of exactly its bound whole.
TEST_F(BackupCheckTest, ASetOfExactlyTheOpensBoundIsCheckedWholeAtOpen) {
  growTo(path, pagesOf(data::kWholeCheckAtOpenBytes));
  ASSERT_EQ(QFileInfo(path).size(), data::kWholeCheckAtOpenBytes);
  damageVoucherWords(path);
  QString why;
  EXPECT_FALSE(data::Session::current().openAccountSet(path, &why));
  EXPECT_EQ(why, QStringLiteral("账套文件已损坏，请用备份恢复。"));
}

// A larger set opens without its whole check; its backup is where the
// damage shows. The backup is still written (it may be the only copy of
// the data), the clerk learns it would be refused at restore and what to
// do, and the day of the last backup stays, so the reminder goes on.
TEST_F(BackupCheckTest, ABackupOfADamagedSetIsWrittenAndToldAsDamaged) {
  growTo(path, pagesOf(data::kWholeCheckAtOpenBytes) + 1);
  damageVoucherWords(path);
  QString why;
  ASSERT_TRUE(data::Session::current().openAccountSet(path, &why)) << why.toStdString();
  data::Session::current().setUser(1, data::kAdministrator);
  db::Database &db = data::Session::current().db();
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE 账套设置 SET 最后备份日期 = '2000-01-01'")));
  const QString backup = folder.file(QStringLiteral("公司.B17"));
  ui.answerSaveFile(backup).answer(MsgAnswer::Ok);
  EXPECT_FALSE(BackUpAcc());
  EXPECT_EQ(ui.lastMessage().text,
            QStringLiteral("备份文件已写入，但账套文件已损坏，这份备份恢复时会被拒绝。\n"
                           "请保留以前的备份，不要用这份备份覆盖它们；请尽快用以前完好的备份恢复账套，"
                           "或把这份备份交给技术人员修复。"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Critical);
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT 最后备份日期 FROM 账套设置")).toString(), QStringLiteral("2000-01-01"));
  // Written whole, and refused by a restore as the clerk was told.
  QString error;
  ASSERT_TRUE(backup_format::unpack(test::fileBytes(backup), &error)) << error.toStdString();
  EXPECT_EQ(restoreBackup(backup, folder.file(QStringLiteral("恢复.P17")), test::accountSetPassword(), &error),
            RestoreResult::Refused);
  EXPECT_EQ(error, QStringLiteral("备份中的账套文件已损坏，不能恢复。"));
}

// Each of the program's tables is needed: a backup lacking any one of them
// is refused, naming it, and nothing is written at the target.
TEST_F(BackupCheckTest, ARestoreRefusesASetLackingAnyOfTheProgramsTables) {
  const QString backup = folder.file(QStringLiteral("b.B17"));
  const QString target = folder.file(QStringLiteral("目标.P17"));
  const QByteArray sound = test::fileBytes(path);
  for (const db::TableDef &t : data::accountSetTables()) {
    SCOPED_TRACE(t.name.toStdString());
    const QString copy = folder.write(QStringLiteral("copy.P17"), sound);
    test::runSqlOn(copy, QStringLiteral("PRAGMA foreign_keys = OFF; DROP TABLE \"%1\"").arg(t.name));
    QFile out(backup);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(backup_format::pack(test::fileBytes(copy)));
    out.close();
    QString error;
    EXPECT_EQ(restoreBackup(backup, target, test::accountSetPassword(), &error), RestoreResult::Refused);
    EXPECT_EQ(error, QStringLiteral("备份中的账套文件缺少表“%1”，不能恢复。").arg(t.name));
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_TRUE(QFile::remove(copy));
  }
}

} // namespace
