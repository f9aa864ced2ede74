// What an open asks of an account set before it is used: the program's own
// columns by type as well as by name, no expression of the file that calls
// a function, and words that say the one thing to do.
#include "data/account_set_check.h"
#include "data/session.h"
#include "platform/db/file_use_lock.h"
#include "support/account_set_fixture.h"
#include "support/spoiled_file.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

using namespace tq;
using namespace tq::data;

namespace {

// Redeclares what the file's schema says, as another program's ALTER or
// rebuild of the table leaves it (the stored rows stay as they are).
void redeclare(const QString &path, const QString &table, const QString &from, const QString &to) {
  test::runSqlOn(path, QStringLiteral("PRAGMA writable_schema = ON;"
                                      "UPDATE sqlite_schema SET sql = replace(sql, '%2', '%3') WHERE name = '%1';"
                                      "PRAGMA writable_schema = OFF;")
                           .arg(table, from, to));
}

struct OpenCheckTest : ::testing::Test {
  test::TempFolder folder;
  void TearDown() override { Session::current().closeAccountSet(); }
  QString openRefusal(const QString &path) {
    QString reason;
    if (Session::current().openAccountSet(path, &reason))
      return {};
    return reason;
  }
};

// A column of the program's that SQLite keeps otherwise than the program
// writes it would take a save's text as something else (or NULL) while the
// save is told done: the set is refused at open, naming table and column.
TEST_F(OpenCheckTest, AColumnOfAnotherTypeIsRefusedNamingTableAndColumn) {
  const QString bills = QStringLiteral(
      "CREATE TABLE [票据查询_支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 收款人 TEXT(255) COLLATE NOCASE, "
      "金额 DOUBLE, 日期 DATETEXT, 备注 TEXT COLLATE NOCASE, 图片 BLOB, 票据号码 TEXT(255));"
      "CREATE TABLE [批量套打_支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 收款人 TEXT(255));"
      "CREATE TABLE [资料表_客户] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 名称 TEXT(50), 次数 INTEGER, "
      "到期 DATETEXT, 有效 YESNO INTEGER);"
      // The elements the record columns belong to: a text and an amount.
      "INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型, MT1) VALUES ('支票', '收款人', '编辑框', '0'), "
      "('支票', '金额', '金额明细', '0');");
  const QString wrong = QStringLiteral("账套文件的表“%1”的列“%2”不是本系统建立的类型，可能已被其他程序改动，"
                                       "请用备份恢复。");
  const struct {
    const char *what;
    QString table, from, to; // empty: the set as the program makes it
    QString refusal;
  } cases[] = {
      {"as made", {}, {}, {}, {}},
      {"a payee redeclared INTEGER", QStringLiteral("票据查询_支票"), QStringLiteral("收款人 TEXT(255)"),
       QStringLiteral("收款人 INTEGER"), wrong.arg(QStringLiteral("票据查询_支票"), QStringLiteral("收款人"))},
      {"an amount redeclared NUMERIC", QStringLiteral("票据查询_支票"), QStringLiteral("金额 DOUBLE"),
       QStringLiteral("金额 NUMERIC"), wrong.arg(QStringLiteral("票据查询_支票"), QStringLiteral("金额"))},
      {"a payee redeclared REAL", QStringLiteral("票据查询_支票"), QStringLiteral("收款人 TEXT(255)"),
       QStringLiteral("收款人 REAL"), wrong.arg(QStringLiteral("票据查询_支票"), QStringLiteral("收款人"))},
      {"a payee redeclared BLOB", QStringLiteral("票据查询_支票"), QStringLiteral("收款人 TEXT(255) COLLATE NOCASE"),
       QStringLiteral("收款人 BLOB"), wrong.arg(QStringLiteral("票据查询_支票"), QStringLiteral("收款人"))},
      {"a batch payee redeclared REAL", QStringLiteral("批量套打_支票"), QStringLiteral("收款人 TEXT(255)"),
       QStringLiteral("收款人 REAL"), wrong.arg(QStringLiteral("批量套打_支票"), QStringLiteral("收款人"))},
      {"a batch column of a kind no element gets", QStringLiteral("批量套打_支票"),
       QStringLiteral("收款人 TEXT(255)"), QStringLiteral("收款人 YESNO INTEGER"),
       wrong.arg(QStringLiteral("批量套打_支票"), QStringLiteral("收款人"))},
      {"a data table's date redeclared DATE", QStringLiteral("资料表_客户"), QStringLiteral("到期 DATETEXT"),
       QStringLiteral("到期 DATE"), wrong.arg(QStringLiteral("资料表_客户"), QStringLiteral("到期"))},
      {"a fixed date redeclared DATE", QStringLiteral("账套设置"), QStringLiteral("\"最后备份日期\" DATETEXT"),
       QStringLiteral("\"最后备份日期\" DATE"), wrong.arg(QStringLiteral("账套设置"), QStringLiteral("最后备份日期"))},
      {"a user's name redeclared INTEGER", QStringLiteral("系统登录表"),
       QStringLiteral("\"用户名称\" TEXT(50)"), QStringLiteral("\"用户名称\" INTEGER"),
       wrong.arg(QStringLiteral("系统登录表"), QStringLiteral("用户名称"))},
      {"a text column read as a date", QStringLiteral("账套设置"), QStringLiteral("\"单位名称\" TEXT(255)"),
       QStringLiteral("\"单位名称\" DATETEXT"), wrong.arg(QStringLiteral("账套设置"), QStringLiteral("单位名称"))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = test::makeAccountSet(folder, QString::fromUtf8(c.what) + QStringLiteral(".P17"));
    test::runSqlOn(path, bills);
    if (!c.table.isEmpty()) {
      const QString before = test::schemaSqlOf(path, c.table);
      redeclare(path, c.table, c.from, c.to);
      ASSERT_NE(test::schemaSqlOf(path, c.table), before) << "the fixture changed nothing";
    }
    EXPECT_EQ(openRefusal(path), c.refusal);
    Session::current().closeAccountSet();
  }
}

// The sets of the reports: each is refused at once, naming what
// calls a function, before any of its rows is read or written.
TEST_F(OpenCheckTest, ASetWhoseTablesCallFunctionsIsRefusedAtOnceAndWithoutBallooning) {
  const struct {
    const char *what;
    QString sql;
    QString named;
  } cases[] = {
      {"check", QStringLiteral(
                    "CREATE TABLE [资料表_x] (ID INTEGER PRIMARY KEY, v TEXT CHECK(length(randomblob(900000000))>0));"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                    "INSERT INTO [资料表_x] (v) SELECT 'x' FROM n;"),
       QStringLiteral("在约束、默认值或计算列中调用函数的表“资料表_x”")},
      {"default",
       QStringLiteral("CREATE TABLE [资料表_y] (ID INTEGER PRIMARY KEY, 附件 BLOB DEFAULT (zeroblob(3e8)));"),
       QStringLiteral("在约束、默认值或计算列中调用函数的表“资料表_y”")},
      {"index",
       QStringLiteral("CREATE TABLE [资料表_z] (ID INTEGER PRIMARY KEY); CREATE INDEX 大 ON [资料表_z] "
                      "(zeroblob(2e8) || ID);"),
       QStringLiteral("按函数结果建立的索引“大”")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = test::makeAccountSet(folder, QString::fromUtf8(c.what) + QStringLiteral(".P17"));
    // As another program does it: its CHECKs run while it writes.
    test::runSqlOn(path, QStringLiteral("PRAGMA ignore_check_constraints = ON;") + c.sql);
    sqlite3_memory_highwater(1);
    const qint64 before = sqlite3_memory_used();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(openRefusal(path),
              QStringLiteral("账套文件中有本系统不会建立的%1，可能已被其他程序改动，请用备份恢复。").arg(c.named));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_LT(sqlite3_memory_highwater(0) - before, 32 << 20);
  }
}

// A set another copy is writing is told to wait, not to be restored.
TEST_F(OpenCheckTest, ABusySetIsToldToWaitOnly) {
  const QString path = test::makeAccountSet(folder);
  db::Database d;
  ASSERT_TRUE(d.open(path, test::accountSetPassword(), 100));
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE 凭证字 SET 排序 = 排序;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const AccountSetTrouble trouble = checkAccountSet(d, AccountSetCheck::AtOpen);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(trouble.kind, AccountSetTrouble::Busy);
  EXPECT_EQ(refusedAtOpenText(trouble),
            QStringLiteral("账套文件无法检查：文件正被其他程序使用，请稍后再试。"));
}

// An open that meets another copy compacting the set (it holds the set
// whole for a while) waits for it, and then opens.
TEST_F(OpenCheckTest, AnOpenWaitsForACompactionToEnd) {
  const QString path = test::makeAccountSet(folder);
  db::FileUseLock compacting;
  ASSERT_TRUE(compacting.lock(path, db::FileUseLock::Shared));
  ASSERT_TRUE(compacting.claimWhole(path));
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    compacting.releaseWhole();
  });
  QElapsedTimer clock;
  clock.start();
  db::FileUseLock opening;
  const QString why = lockForOpen(opening, path);
  const qint64 waited = clock.elapsed();
  done.join();
  EXPECT_EQ(why, QString());
  EXPECT_GE(waited, 300);
  EXPECT_TRUE(opening.isLocked());
}

} // namespace
