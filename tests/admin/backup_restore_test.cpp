// Backup files, restore into a checked temporary file, the upgrade of a
// previous-version account set, and what a kill in the middle leaves.
#include "admin/account_set_backup.h"
#include "admin/admin_commands.h"
#include "admin/new_account_set.h"
#include "admin_fixture.h"
#include "data/names.h"
#include "platform/db/file_use_lock.h"
#include "support/spoiled_file.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <sys/file.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace tq;
using namespace tq::admin;

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QString password() {
  return test::accountSetPassword();
}

// Some rows in the account set so that a copy has something to lose.
void addRows(db::Database &d, int blobs = 3) {
  ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('支票', 2)")));
  ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE [资料表_大] (ID INTEGER PRIMARY KEY, x BLOB)")));
  for (int i = 0; i < blobs; ++i) {
    QByteArray b(64 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
    ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO [资料表_大] (x) VALUES (?)"), {b}));
  }
  // The cashier's own tables too: a copy that lost them would lose books.
  ASSERT_TRUE(d.exec(
      QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称) VALUES ('银行', '1002', '工行')")));
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(d.exec(
        QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 序号, 日期, 摘要, 借方金额) "
                       "VALUES ('银行日记账', '1002', 202403, ?, '2024-03-05', '收款', ?)"),
        {i, i * 100.5}));
}

// Makes the open account set look like one of the previous version: "2016"
// and without the five printer-scheme columns.
void makeVersion2016(db::Database &d) {
  ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO 打印方案表 (打印机名称) VALUES ('A'), ('B')")));
  for (const char *c : {"纸张编号", "进纸方向", "进纸位置", "档板位置", "份数"})
    ASSERT_TRUE(db::dropColumn(d, data::tbl::PrinterSchemes, QString::fromUtf8(c)))
        << d.lastError().toStdString();
  ASSERT_TRUE(d.exec(QStringLiteral("UPDATE VER SET Ver = '2016'")));
}

using BackupTest = test::AdminFixture;

TEST_F(BackupTest, FileIsLengthThenOneLevel2ZlibStreamOfTheSnapshot) {
  addRows(db());
  const QString backup = folder.file(QStringLiteral("b.B17"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error)) << error.toStdString();
  const QByteArray file = test::fileBytes(backup);
  ASSERT_GT(file.size(), 6);
  const auto *b = reinterpret_cast<const unsigned char *>(file.constData());
  const quint32 length = b[0] | b[1] << 8 | b[2] << 16 | quint32(b[3]) << 24;
  EXPECT_EQ(b[4], 0x78);
  EXPECT_EQ(b[5], 0x5E);
  // zlib itself gives back the snapshot, byte for byte.
  QByteArray plain(length, Qt::Uninitialized);
  uLongf size = length;
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(plain.data()), &size,
                       reinterpret_cast<const Bytef *>(file.constData() + 4), uLong(file.size() - 4)),
            Z_OK);
  EXPECT_EQ(size, length);
  // The set's file as it lies on disk (nothing holds a lock on it now).
  EXPECT_EQ(plain, test::fileBytes(db().path()));
}

TEST(BackupNames, ProposalsFollowThePathRules) {
  const QDate day(2017, 3, 5);
  EXPECT_EQ(defaultBackupName(QStringLiteral("D:\\票据\\公司.P17"), day),
            QStringLiteral("公司(2017-03-05).B17"));
  EXPECT_EQ(defaultBackupName(QStringLiteral("/home/会计/票据/公司.P17"), day),
            QStringLiteral("公司(2017-03-05).B17"));
  EXPECT_EQ(defaultBackupName(QStringLiteral("公司.P17"), day), QStringLiteral("公司(2017-03-05).B17"));

  const std::pair<const char *, const char *> targets[] = {
      {"E:\\备份\\公司(2017-03-05).B17", "E:\\备份\\公司(2017-03-05).P17"},
      {"/备份/x.PIB", "/备份/x.P17"},
      {"/备份/x.b17", "/备份/x.b17"}, // the replacement keeps to letter case
  };
  for (const auto &[in, out] : targets)
    EXPECT_EQ(proposedRestoreTarget(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(BackupTest, CommandProposesTheNameInTheBackupFolderAndRecordsTheDay) {
  const QString backups = folder.file(QStringLiteral("备份"));
  ASSERT_TRUE(QDir().mkpath(backups));
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE 账套设置 SET 备份路径 = ?, 最后备份日期 = '2000-01-01'"), {backups}));
  ui.setToday(QDate(2017, 3, 5));
  // Cancel: no file, no date, nothing shown.
  ui.answerSaveFile(QString());
  EXPECT_FALSE(BackUpAcc());
  EXPECT_EQ(value(QStringLiteral("SELECT 最后备份日期 FROM 账套设置")).toString(),
            QStringLiteral("2000-01-01"));
  EXPECT_TRUE(ui.messageTexts().isEmpty());

  ui.answerSaveFile(QDir(backups).filePath(QStringLiteral("月末")))
      .answer(MsgAnswer::Ok); // typed without extension
  EXPECT_TRUE(BackUpAcc());
  EXPECT_EQ(ui.shown().front().initialPath, QDir(backups).filePath(QStringLiteral("公司(2017-03-05).B17")));
  EXPECT_EQ(ui.shown().front().filter, QStringLiteral("账套备份文件(*.B17)|*.B17"));
  EXPECT_TRUE(QFileInfo::exists(QDir(backups).filePath(QStringLiteral("月末.B17"))));
  EXPECT_EQ(value(QStringLiteral("SELECT 最后备份日期 FROM 账套设置")).toString(),
            QStringLiteral("2017-03-05"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("备份成功！"));
}

TEST_F(BackupTest, BackupOntoTheOpenAccountSetIsRefused) {
  const auto before = test::dump(db());
  QString error;
  EXPECT_FALSE(writeBackup(db(), path, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(test::dump(db()), before);
  EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

using RestoreTest = test::AdminFixture;

TEST_F(RestoreTest, RestoredAccountSetEqualsTheBackedUpOne) {
  addRows(db());
  const auto expected = test::dump(db());
  ASSERT_EQ(expected.value(data::tbl::CashierRows).size(), 3);
  ASSERT_EQ(expected.value(data::tbl::CashierAccounts).size(), 1);
  const QString backup = folder.file(QStringLiteral("公司(2017-03-05).B17"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error));
  // The command: open dialog, then the target proposed from the backup's name.
  const QString target = folder.file(QStringLiteral("恢复.P17"));
  ui.answerOpenFile(backup).answerSaveFile(target).answer(MsgAnswer::Ok);
  EXPECT_EQ(RestoreAcc(), target);
  EXPECT_EQ(ui.shown().at(1).initialPath, folder.file(QStringLiteral("公司(2017-03-05).P17")));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("恢复成功！"));
  db::Database restored;
  ASSERT_TRUE(restored.open(target, password()));
  EXPECT_EQ(test::dump(restored), expected);
  EXPECT_EQ(restored.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  // Nothing of the work is left beside the target.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("恢复-")).size(),
            0);
}

TEST_F(RestoreTest, DamagedBackupIsRefusedAndTheTargetUntouched) {
  const QString backup = folder.file(QStringLiteral("b.B17"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error));
  const QByteArray good = test::fileBytes(backup);
  const QString target = test::makeAccountSet(folder, QStringLiteral("目标.P17"));
  const QByteArray targetBefore = test::fileBytes(target);

  QByteArray flipped = good;
  flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
  QByteArray longer = good;
  longer[0] = char(longer[0] + 1); // a length the stream does not have
  QByteArray notZlib = good.left(4) + QByteArray(200, 'x');
  const std::pair<const char *, QByteArray> cases[] = {
      {"truncated", good.left(good.size() / 2)},
      {"cut at the checksum", good.left(good.size() - 2)},
      {"flipped byte", flipped},
      {"wrong length", longer},
      {"three bytes", good.left(3)},
      {"not zlib", notZlib},
      {"empty", QByteArray()},
  };
  for (const auto &[what, bytes] : cases) {
    SCOPED_TRACE(what);
    writeFile(backup, bytes);
    error.clear();
    EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Refused);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::fileBytes(target), targetBefore);
  }
  // The command says so and hands no file to the login.
  ui.answerOpenFile(backup).answerSaveFile(target).answer(MsgAnswer::Ok);
  EXPECT_EQ(RestoreAcc(), QString());
  EXPECT_TRUE(ui.lastMessage().text.startsWith(QStringLiteral("账套恢复失败！")));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Critical);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("恢复-")).size(),
            0);
}

TEST_F(RestoreTest, ForeignContentIsRefused) {
  const QString backup = folder.file(QStringLiteral("b.B17"));
  const QString target = folder.file(QStringLiteral("t.P17"));
  QByteArray jet(4096, '\0');
  jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
  const QString snapshot = folder.file(QStringLiteral("snapshot.P17"));
  ASSERT_TRUE(db().copyTo(snapshot));
  QByteArray otherSqlite = test::fileBytes(snapshot);
  otherSqlite.replace(100, 50, QByteArray(50, '\x7f')); // a SQLite header over a damaged body
  const std::pair<const char *, QByteArray> cases[] = {
      {"jet", jet}, {"text", QByteArray("plain text, not a database")}, {"damaged", otherSqlite}};
  for (const auto &[what, content] : cases) {
    SCOPED_TRACE(what);
    writeFile(backup, backup_format::pack(content));
    QString error;
    EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Refused);
    EXPECT_FALSE(QFileInfo::exists(target));
    if (QByteArray(what) == "jet") {
      EXPECT_TRUE(error.contains(QStringLiteral("旧版本"))) << error.toStdString();
    }
  }
}

// A backup whose set is damaged, carries SQL of its own or lacks the
// program's tables is refused, and the set at the target stays as it was:
// restored, each would be told every later save and keep none, or fail.
TEST_F(RestoreTest, AnUnsoundOrHostileSetIsRefusedAndTheCurrentSetKept) {
  addRows(db());
  const QString snapshot = folder.file(QStringLiteral("snapshot.P17"));
  ASSERT_TRUE(db().copyTo(snapshot));
  const QByteArray sound = test::fileBytes(snapshot);
  struct Case {
    const char *what;
    QString sql;          // run on a copy of the set
    bool garbage = false; // or 8 KB of garbage in its middle
    QString error;
  };
  const QString refused =
      QStringLiteral("备份中的账套文件中有本系统不会建立的%1，可能已被其他程序改动，不能恢复。");
  const Case cases[] = {
      {"8 KB of garbage in its middle", {}, true, QStringLiteral("备份中的账套文件已损坏，不能恢复。")},
      {"a trigger that takes every new row away",
       QStringLiteral("CREATE TRIGGER 不留 AFTER INSERT ON 出纳凭证 BEGIN DELETE FROM 出纳凭证 WHERE ID = "
                      "new.ID; END; CREATE TRIGGER 也不留 AFTER INSERT ON 票据种类表 BEGIN DELETE FROM "
                      "票据种类表; END"),
       false, refused.arg(QStringLiteral("触发器“不留”、触发器“也不留”"))},
      {"an endless view",
       QStringLiteral("CREATE VIEW 无尽 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                      "SELECT i FROM n"),
       false, refused.arg(QStringLiteral("视图“无尽”"))},
      {"a trigger that keeps the password",
       QStringLiteral("CREATE TRIGGER 忽略 BEFORE UPDATE ON tq_meta BEGIN SELECT RAISE(IGNORE); END"), false,
       refused.arg(QStringLiteral("触发器“忽略”"))},
      {"a table of its own whose conflict clause drops saves",
       QStringLiteral("DROP TABLE 凭证字; CREATE TABLE 凭证字 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "项目名称 TEXT COLLATE NOCASE, 排序 INTEGER NOT NULL ON CONFLICT IGNORE)"),
       false, refused.arg(QStringLiteral("自带冲突处理子句的表“凭证字”"))},
      {"a table of its own missing", QStringLiteral("DROP TABLE 凭证字"), false,
       QStringLiteral("备份中的账套文件缺少表“凭证字”，不能恢复。")},
      {"a column of its own missing", QStringLiteral("ALTER TABLE 账户管理 DROP COLUMN 账户名称"), false,
       QStringLiteral("备份中的账套文件的表“账户管理”缺少列“账户名称”，不能恢复。")},
      {"a column of the element rows missing", QStringLiteral("ALTER TABLE 模板明细表 DROP COLUMN MT9"),
       false, QStringLiteral("备份中的账套文件的表“模板明细表”缺少列“MT9”，不能恢复。")},
      {"a previous version missing a table besides the upgrade's columns",
       QStringLiteral(
           "UPDATE VER SET Ver = '2016'; DROP TABLE 凭证字; ALTER TABLE 打印方案表 DROP COLUMN 纸张编号;"
           "ALTER TABLE 打印方案表 DROP COLUMN 进纸方向; ALTER TABLE 打印方案表 DROP COLUMN 进纸位置;"
           "ALTER TABLE 打印方案表 DROP COLUMN 档板位置; ALTER TABLE 打印方案表 DROP COLUMN 份数"),
       false, QStringLiteral("备份中的账套文件缺少表“凭证字”，不能恢复。")},
  };
  const QString target = test::makeAccountSet(folder, QStringLiteral("目标.P17"));
  const QByteArray targetBefore = test::fileBytes(target);
  const QString backup = folder.file(QStringLiteral("b.B17"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString copy = folder.write(QStringLiteral("copy.P17"), sound);
    if (!c.sql.isEmpty())
      test::runSqlOn(copy, c.sql);
    const QByteArray set = test::fileBytes(copy);
    writeFile(backup, backup_format::pack(c.garbage ? test::withGarbageInTheMiddle(set) : set));
    QString error;
    EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Refused);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(test::fileBytes(target), targetBefore);
    ASSERT_TRUE(QFile::remove(copy));
  }
  // The command says so and hands no file to the login.
  ui.answerOpenFile(backup).answerSaveFile(target).answer(MsgAnswer::Ok);
  EXPECT_EQ(RestoreAcc(), QString());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("账套恢复失败！\n") + cases[std::size(cases) - 1].error);
  EXPECT_EQ(test::fileBytes(target), targetBefore);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("恢复-")).size(),
            0);
}

TEST_F(RestoreTest, TheOpenAccountSetIsNeverTheTarget) {
  const QString backup = folder.file(QStringLiteral("b.B17"));
  const QString other = test::makeAccountSet(folder, QStringLiteral("其他.P17"));
  {
    db::Database o;
    ASSERT_TRUE(o.open(other, password()));
    ASSERT_TRUE(o.exec(QStringLiteral("UPDATE 账套设置 SET 单位名称 = '其他'")));
    QString error;
    ASSERT_TRUE(writeBackup(o, backup, &error));
  }
  const auto before = test::dump(db());
  QString error;
  // Refused as this copy's own open set, before any lock is tried: the
  // clerk is told to choose another name, not that another copy holds it.
  EXPECT_EQ(restoreBackup(backup, path, password(), &error), RestoreResult::Refused);
  EXPECT_EQ(error, QStringLiteral("不能恢复到正在使用的账套文件，请另选文件名！"));
  EXPECT_EQ(test::dump(db()), before);
  EXPECT_EQ(value(QStringLiteral("SELECT 单位名称 FROM 账套设置")).toString(), QStringLiteral("本单位"));
}

TEST_F(RestoreTest, PreviousVersionIsUpgradedOtherVersionsWrittenSilently) {
  makeVersion2016(db());
  const QString backup = folder.file(QStringLiteral("2016.PIB"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error));
  const QString target = folder.file(QStringLiteral("2016.P17"));
  EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Restored)
      << error.toStdString();
  {
    db::Database r;
    ASSERT_TRUE(r.open(target, password()));
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT Ver FROM VER")).toString(), QStringLiteral("2017"));
    const auto rows =
        r.select(QStringLiteral("SELECT 纸张编号, 进纸方向, 进纸位置, 档板位置, 份数 FROM 打印方案表"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    for (const QVariantList &row : rows->values)
      EXPECT_EQ(row, (QVariantList{9, QStringLiteral("正向"), QStringLiteral("靠左"), 10.0, 1}));
  }

  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE VER SET Ver = '2015'")));
  ASSERT_TRUE(writeBackup(db(), backup, &error));
  const QString target2015 = folder.file(QStringLiteral("2015.P17"));
  ui.answerOpenFile(backup).answerSaveFile(target2015);
  EXPECT_EQ(RestoreAcc(), QString());
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(target2015));

  // An account set already at the target is not silently replaced by one
  // of an unknown version.
  const QString kept = folder.file(QStringLiteral("kept.P17"));
  writeFile(kept, QByteArrayLiteral("the clerk's other account set"));
  ui.answerOpenFile(backup).answerSaveFile(kept);
  EXPECT_EQ(RestoreAcc(), QString());
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  EXPECT_EQ(test::fileBytes(kept), QByteArrayLiteral("the clerk's other account set"));
  EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral(".*恢复*")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(RestoreTest, UpdataAccTakesExactly2016And2017) {
  makeVersion2016(db());
  const auto before = test::dump(db());
  for (const char *v : {"2015", "", "2016 ", " 2016", "2017 "}) {
    EXPECT_FALSE(UpdataAcc(db(), QString::fromUtf8(v))) << v;
    EXPECT_EQ(test::dump(db()), before) << v;
  }
  EXPECT_TRUE(UpdataAcc(db(), QStringLiteral("2017"))); // taken at its word: nothing changes
  EXPECT_EQ(test::dump(db()), before);
  EXPECT_TRUE(UpdataAcc(db(), QStringLiteral("2016")));
  EXPECT_EQ(value(QStringLiteral("SELECT Ver FROM VER")).toString(), QStringLiteral("2017"));
  EXPECT_EQ(
      value(QStringLiteral("SELECT count(*) FROM 打印方案表 WHERE 纸张编号 = 9 AND 进纸方向 = '正向' AND "
                           "进纸位置 = '靠左' AND 档板位置 = 10 AND 份数 = 1"))
          .toInt(),
      2);
  // A second run fails whole: the columns are there, the version stays.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE VER SET Ver = '2016'")));
  QString error;
  EXPECT_FALSE(UpdataAcc(db(), QStringLiteral("2016"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(value(QStringLiteral("SELECT Ver FROM VER")).toString(), QStringLiteral("2016"));
}

TEST_F(RestoreTest, CompactionKeepsTheData) {
  addRows(db(), 20);
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM [资料表_大] WHERE ID > 2")));
  const auto before = test::dump(db());
  EXPECT_GT(value(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(CompactAcc());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("账套整理成功！"));
  EXPECT_EQ(value(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
  EXPECT_EQ(test::dump(db()), before);
}

// The restored file keeps the mode of the file it replaces, so that the
// others sharing that account set can still open it; a new file gets the
// mode of any new file.
TEST_F(RestoreTest, TheRestoredFileKeepsTheReplacedFilesMode) {
  const QString backup = folder.file(QStringLiteral("b.B17"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error)) << error.toStdString();
  const mode_t mask = ::umask(022);
  const QString shared = test::makeAccountSet(folder, QStringLiteral("共用.P17"));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0664), 0);
  const QString fresh = folder.file(QStringLiteral("新.P17"));
  for (const auto &[target, mode] : {std::pair{shared, 0664}, std::pair{fresh, 0644}}) {
    SCOPED_TRACE(target.toStdString());
    EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Restored)
        << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(mode));
  }
  ::umask(mask);
}

// What a restore killed midway left beside its target goes at the next
// restore into that folder; a file another restore is still writing stays.
TEST_F(RestoreTest, LeftoversOfAKilledRestoreAreRemovedByTheNext) {
  const QString backup = folder.file(QStringLiteral("b.B17"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error)) << error.toStdString();
  const QString left = folder.file(QStringLiteral(".恢复-AbC123.P17"));
  const QString busy = folder.file(QStringLiteral(".恢复-XyZ789.P17"));
  for (const QString &p : {left, left + QStringLiteral("-wal"), busy})
    writeFile(p, QByteArray(4096, 'x'));
  QFile writing(busy);
  ASSERT_TRUE(writing.open(QIODevice::ReadOnly));
  ASSERT_EQ(::flock(writing.handle(), LOCK_EX | LOCK_NB), 0);

  EXPECT_EQ(restoreBackup(backup, folder.file(QStringLiteral("恢复.P17")), password(), &error),
            RestoreResult::Restored)
      << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(left));
  EXPECT_FALSE(QFileInfo::exists(left + QStringLiteral("-wal")));
  EXPECT_TRUE(QFileInfo::exists(busy));
}

// ---- another running copy -----------------------------------------------------

// Run by the test below in a child process: another running copy of the
// program with the account set open, saving now and then until told to
// stop. Skipped in an ordinary run.
TEST(AdminOtherCopy, Holds) {
  const QString target = qEnvironmentVariable("TQ_ADMIN_HOLD");
  if (target.isEmpty())
    GTEST_SKIP() << "runs only as the child of the two-copy test";
  const QString ready = qEnvironmentVariable("TQ_ADMIN_READY");
  const QString stop = qEnvironmentVariable("TQ_ADMIN_STOP");
  QString why;
  ASSERT_TRUE(data::Session::current().openAccountSet(target, &why)) << why.toStdString();
  db::Database &d = data::Session::current().db();
  ASSERT_TRUE(
      d.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [资料表_另一个] (ID INTEGER PRIMARY KEY, v TEXT)")));
  (void)QFile(ready).open(QIODevice::WriteOnly);
  while (!QFileInfo::exists(stop)) {
    ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO [资料表_另一个] (v) VALUES ('saved')")))
        << d.lastError().toStdString();
    QThread::msleep(20);
  }
  ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO [资料表_另一个] (v) VALUES ('last')")));
  data::Session::current().closeAccountSet();
}

// While another running copy has the account set open, neither a restore
// nor a new account set may replace the file: that copy's saves would go
// to the replaced file and be lost. Once it has closed, both may.
TEST_F(RestoreTest, AFileAnotherRunningCopyHasOpenIsNotReplaced) {
  const QString backup = folder.file(QStringLiteral("b.B17"));
  QString error;
  ASSERT_TRUE(writeBackup(db(), backup, &error)) << error.toStdString();
  const QString target = test::makeAccountSet(folder, QStringLiteral("共用.P17"));
  const QString ready = folder.file(QStringLiteral("ready"));
  const QString stop = folder.file(QStringLiteral("stop"));

  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TQ_ADMIN_HOLD"), target);
  env.insert(QStringLiteral("TQ_ADMIN_READY"), ready);
  env.insert(QStringLiteral("TQ_ADMIN_STOP"), stop);
  other.setProcessEnvironment(env);
  other.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=AdminOtherCopy.Holds")});
  ASSERT_TRUE(other.waitForStarted());
  for (int i = 0; i < 600 && !QFileInfo::exists(ready); ++i) {
    ASSERT_EQ(other.state(), QProcess::Running) << other.readAllStandardOutput().toStdString();
    QThread::msleep(50);
  }
  ASSERT_TRUE(QFileInfo::exists(ready));

  EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Refused);
  EXPECT_EQ(error, db::FileUseLock::inUseMessage());
  NewAccountSet fresh(db());
  EXPECT_FALSE(
      fresh.create(target, QStringLiteral("新公司"), QStringLiteral("2024年05月"), password(), &error));
  EXPECT_EQ(error, db::FileUseLock::inUseMessage());

  (void)QFile(stop).open(QIODevice::WriteOnly);
  ASSERT_TRUE(other.waitForFinished(30000));
  EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardOutput().toStdString();
  {
    // Every save of the other copy is in the file, the last one too.
    db::Database d;
    ASSERT_TRUE(d.open(target, password()));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM [资料表_另一个] WHERE v = 'last'")).toInt(), 1);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT count(*) FROM [资料表_另一个]")).toInt(), 1);
  }
  EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Restored)
      << error.toStdString();
}

// The snapshot of a backup is made in memory: nothing of the account set
// goes to the temporary folder, which may be small, full or missing.
TEST_F(BackupTest, NeedsNoTemporaryFolder) {
  addRows(db());
  const QByteArray tmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(folder.file(QStringLiteral("没有这个文件夹"))));
  QString error;
  const QString backup = folder.file(QStringLiteral("b.B17"));
  const bool written = writeBackup(db(), backup, &error);
  qputenv("TMPDIR", tmp);
  ASSERT_TRUE(written) << error.toStdString();
  const auto bytes = backup_format::unpack(test::fileBytes(backup), &error);
  ASSERT_TRUE(bytes) << error.toStdString();
  const QString copy = folder.write(QStringLiteral("副本.P17"), *bytes);
  db::Database d;
  ASSERT_TRUE(d.open(copy, password()));
  EXPECT_EQ(test::dump(d), test::dump(db()));
}

// A small backup stating a length of almost 2 GB, of zeros: judged from the
// first bytes of its stream, before the rest is inflated or written.
TEST_F(RestoreTest, ABackupThatInflatesToGigabytesOfNoAccountSetIsRefusedAtOnce) {
  constexpr qint64 kBlock = 1 << 20;
  constexpr qint64 kBlocks = 2047;
  const QByteArray zeros(kBlock, '\0');
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 9), Z_OK);
  const auto flushed = [&] {
    QByteArray out(64 * 1024, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = uInt(kBlock);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(out.size() - qsizetype(z.avail_out));
    return out;
  };
  const QByteArray first = flushed(); // with the stream's header
  const QByteArray block = flushed(); // stands alone after a full flush
  deflateEnd(&z);
  const quint32 length = quint32(kBlock * kBlocks);
  QByteArray file;
  for (int i = 0; i < 4; ++i)
    file += char((length >> (8 * i)) & 0xff);
  file += first;
  file += block.repeated(qsizetype(kBlocks - 1));
  file += QByteArray("\x03\x00", 2); // an empty last block
  const quint32 adler = (quint32(qint64(length) % 65521) << 16) | 1u;
  for (int i = 3; i >= 0; --i)
    file += char((adler >> (8 * i)) & 0xff);
  ASSERT_LT(file.size(), 4 << 20);
  const QString backup = folder.file(QStringLiteral("炸弹.B17"));
  writeFile(backup, file);
  const QString target = folder.file(QStringLiteral("目标.P17"));
  QElapsedTimer clock;
  clock.start();
  QString error;
  EXPECT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Refused);
  EXPECT_LT(clock.elapsed(), 1500);
  EXPECT_EQ(error, QStringLiteral("备份文件中不是账套文件。"));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("恢复-")).size(),
            0);
}

// ---- a kill in the middle ---------------------------------------------------

// Run by the tests below in a child process: backs up or restores in a loop
// until it is killed. Skipped in an ordinary run.
TEST(AdminKillChild, Loop) {
  const QString mode = qEnvironmentVariable("TQ_ADMIN_CHILD");
  if (mode.isEmpty())
    GTEST_SKIP() << "runs only as the child of the kill tests";
  const QString source = qEnvironmentVariable("TQ_ADMIN_SOURCE");
  const QString backup = qEnvironmentVariable("TQ_ADMIN_BACKUP");
  const QString target = qEnvironmentVariable("TQ_ADMIN_TARGET");
  const QString ready = qEnvironmentVariable("TQ_ADMIN_READY");
  db::Database d;
  ASSERT_TRUE(d.open(source, password()));
  for (int round = 0;; ++round) {
    QString error;
    if (mode == QStringLiteral("backup"))
      ASSERT_TRUE(writeBackup(d, backup, &error)) << error.toStdString();
    else
      ASSERT_EQ(restoreBackup(backup, target, password(), &error), RestoreResult::Restored)
          << error.toStdString();
    if (round == 0)
      (void)QFile(ready).open(QIODevice::WriteOnly);
  }
}

struct KillTest : ::testing::Test {
  test::TempFolder folder;
  QString source = test::makeAccountSet(folder, QStringLiteral("公司.P17"));
  QString backup = folder.file(QStringLiteral("公司.B17"));
  QString target = folder.file(QStringLiteral("目标.P17"));
  // The child's temporary folder: nothing of the account set may stay there.
  QString temp = folder.file(QStringLiteral("临时"));

  void SetUp() override {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("临时")));
    db::Database d;
    ASSERT_TRUE(d.open(source, password()));
    addRows(d, 60);
  }

  QMap<QString, QList<QVariantList>> contents(const QString &file) {
    db::Database d;
    EXPECT_TRUE(d.open(file, password())) << d.lastError().toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    return test::dump(d);
  }

  // Starts the child, lets it finish its first round, kills it after `ms`.
  void runAndKill(const QString &mode, int ms) {
    const QString ready = folder.file(QStringLiteral("ready"));
    QFile::remove(ready);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_ADMIN_CHILD"), mode);
    env.insert(QStringLiteral("TQ_ADMIN_SOURCE"), source);
    env.insert(QStringLiteral("TQ_ADMIN_BACKUP"), backup);
    env.insert(QStringLiteral("TQ_ADMIN_TARGET"), target);
    env.insert(QStringLiteral("TQ_ADMIN_READY"), ready);
    env.insert(QStringLiteral("TMPDIR"), temp);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AdminKillChild.Loop")});
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < 600 && !QFileInfo::exists(ready); ++i) {
      ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardOutput().toStdString();
      QThread::msleep(50);
    }
    ASSERT_TRUE(QFileInfo::exists(ready));
    QThread::msleep(ms);
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  }
};

TEST_F(KillTest, KilledBackupLeavesAccountSetAndBackupWhole) {
  const auto expected = contents(source);
  for (int ms : {0, 7, 23, 61}) {
    SCOPED_TRACE(ms);
    runAndKill(QStringLiteral("backup"), ms);
    EXPECT_EQ(contents(source), expected);
    // (The test world's own home and Qt's runtime folder aside.)
    EXPECT_EQ(QDir(temp)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QRegularExpression(QStringLiteral("^(?!runtime-|tq-home-)"))),
              QStringList());
    QString error;
    const auto bytes = backup_format::unpack(test::fileBytes(backup), &error);
    ASSERT_TRUE(bytes) << error.toStdString();
  }
}

TEST_F(KillTest, KilledRestoreLeavesTargetWhole) {
  {
    db::Database d;
    ASSERT_TRUE(d.open(source, password()));
    QString error;
    ASSERT_TRUE(writeBackup(d, backup, &error));
  }
  const auto expected = contents(source);
  for (int ms : {0, 5, 19, 47}) {
    SCOPED_TRACE(ms);
    runAndKill(QStringLiteral("restore"), ms);
    EXPECT_EQ(contents(source), expected);
    EXPECT_EQ(contents(target), expected);
  }
}

} // namespace
