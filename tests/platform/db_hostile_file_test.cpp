// Data files from elsewhere: costs, views and triggers they carry, damage,
// and files or folders that cannot be written.
#include "platform/db/database.h"
#include "platform/db/password_hash.h"
#include "platform/db/schema_audit.h"
#include "support/spoiled_file.h"
#include "support/temp_folder.h"
#include "support/wait.h"
#include "support/watchdog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace tq::db;

namespace {

const QString kPassword = QStringLiteral("46093827c");

struct HostileFileTest : ::testing::Test {
  tq::test::TempFolder folder;
  QString path = folder.file(QStringLiteral("账套.P17"));
  void SetUp() override {
    Database d;
    ASSERT_TRUE(d.create(path, kPassword)) << d.lastError().toStdString();
    ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                                      "INSERT INTO t (v) VALUES ('a'), ('b'), ('c');")));
  }
};

TEST(PasswordHashCost, OnlyOurOwnCostsAreAcceptedAndOthersAreNeverRun) {
  const QString own = hashPassword(QStringLiteral("x"));
  EXPECT_TRUE(isAcceptedHashCost(own));
  const QString tail = own.mid(own.indexOf(QLatin1String(",p=1$")) + 4); // "$salt$hash"
  const struct {
    const char *head;
    bool accepted;
  } cases[] = {
      {"$argon2id$v=19$m=65536,t=2,p=1", true},
      {"$argon2id$v=19$m=65536,t=4294967295,p=1", false}, // hangs for ages
      {"$argon2id$v=19$m=2097152,t=2,p=1", false},        // 2 GB per try
      {"$argon2id$v=19$m=65536,t=2,p=64", false},
      {"$argon2id$v=19$m=65536,t=0,p=1", false},
      {"$argon2id$v=16$m=65536,t=2,p=1", false},
      {"$argon2id$v=19$m=99999999999999999999,t=2,p=1", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(isAcceptedHashCost(QLatin1String(c.head) + tail), c.accepted) << c.head;

  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(
      verifyPassword(QStringLiteral("$argon2id$v=19$m=65536,t=4294967295,p=1") + tail, QStringLiteral("x")));
  EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(HostileFileTest, AFileAskingForAnotherHashCostIsRefusedClearly) {
  for (const char *sql : {"UPDATE tq_meta SET value = replace(value, 't=2,', 't=4294967295,')",
                          "UPDATE tq_meta SET value = replace(replace(value, 't=4294967295,', 't=2,'), "
                          "'m=65536,', 'm=2097152,')"}) {
    tq::test::runSqlOn(path, sql);
    Database d;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(d.open(path, kPassword));
    EXPECT_EQ(d.openFailure(), OpenFailure::UnsafeHash) << sql;
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(d.lastError().isEmpty());
  }
}

TEST_F(HostileFileTest, EndlessViewsAndTriggersAreEndedWithAMessage) {
  tq::test::runSqlOn(
      path, "CREATE VIEW 系统登录表 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
            "SELECT i AS 用户名称 FROM n;"
            "CREATE TRIGGER spin BEFORE UPDATE ON t BEGIN "
            "SELECT count(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i "
            "FROM n); "
            "END;");
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  EXPECT_EQ(d.statementTimeLimit(), Database::kDefaultStatementLimitMs);
  d.setStatementTimeLimit(300);
  // Also during one of the program's own long reads, which lifts the limit
  // for its own tables only.
  const tq::test::Watchdog dog(d.handle(), std::chrono::seconds(10));
  for (const bool ownRead : {false, true}) {
    std::optional<LongRead> read;
    if (ownRead)
      read.emplace(d, [] { return true; });
    for (const char *sql : {"SELECT count(*) FROM 系统登录表", "UPDATE t SET v = 'x'"}) {
      QElapsedTimer clock;
      clock.start();
      EXPECT_FALSE(d.exec(QString::fromUtf8(sql))) << sql;
      EXPECT_LT(clock.elapsed(), 3000) << sql;
      EXPECT_TRUE(d.lastError().contains(QStringLiteral("已被中止"))) << d.lastError().toStdString();
    }
  }
  EXPECT_FALSE(dog.fired()) << "the statements were left to run without end";
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT group_concat(v) FROM t")).toString(), QStringLiteral("a,b,c"));

  // The clock starts with each statement, also one that begins with a comment:
  // more than the limit has passed since the last one, and this one (a few
  // thousand steps, so that its time is looked at) still runs.
  QElapsedTimer sinceLast;
  sinceLast.start();
  ASSERT_TRUE(tq::test::waitUntil([&] { return sinceLast.elapsed() > 2 * d.statementTimeLimit(); }));
  EXPECT_TRUE(
      d.exec(QStringLiteral("-- a comment first\nSELECT count(*) FROM (WITH RECURSIVE n(i) AS "
                            "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) SELECT i FROM n)")))
      << d.lastError().toStdString();

  // Waiting for another program's lock is not the statement's time.
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is let go only after the statement has waited twice its limit.
  std::atomic<bool> started{false};
  const int limit = d.statementTimeLimit();
  std::thread release([other, &started, limit] {
    while (!started)
      std::this_thread::yield();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() <= 2 * limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  started = true;
  // (enough rows that the statement's time is looked at after the wait)
  EXPECT_TRUE(d.exec(QStringLiteral("INSERT INTO t (v) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                    "SELECT i + 1 FROM n WHERE i < 2000) SELECT 'd' FROM n")))
      << d.lastError().toStdString();
  release.join();
  sqlite3_close(other);
}

// Counts its calls: a function with a side effect, as an application adds.
void countCall(sqlite3_context *context, int, sqlite3_value **) {
  ++*static_cast<int *>(sqlite3_user_data(context));
  sqlite3_result_int(context, 1);
}

TEST_F(HostileFileTest, ViewsAndTriggersOfTheFileCannotCallFunctionsWithSideEffects) {
  tq::test::runSqlOn(path, "CREATE VIEW calls AS SELECT tq_count() AS c;"
                           "CREATE TRIGGER calls_on_insert AFTER INSERT ON t BEGIN SELECT tq_count(); END;");
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  int calls = 0;
  sqlite3_create_function(d.handle(), "tq_count", 0, SQLITE_UTF8, &calls, countCall, nullptr, nullptr);
  EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA trusted_schema")).toInt(), 0);
  EXPECT_FALSE(d.select(QStringLiteral("SELECT c FROM calls")));
  EXPECT_FALSE(d.exec(QStringLiteral("INSERT INTO t (v) VALUES ('d')")));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT tq_count()")).toInt(), 1); // our own SQL may
}

// Overwrites one page of the file (no connection holds it).
void damagePage(const QString &path, int page) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
  f.write(QByteArray(4096, '\x5a'));
}

// The page cache size a file's header asks for is not taken: the
// connection keeps SQLite's usual 2 MiB.
TEST_F(HostileFileTest, TheCacheSizeInTheFilesHeaderIsNotTaken) {
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(48));
    ASSERT_EQ(f.write(QByteArray("\x7f\xff\xff\xff", 4)), 4);
  }
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -2000);
  Database made;
  ASSERT_TRUE(made.create(folder.file(QStringLiteral("新.P17")), kPassword));
  EXPECT_EQ(made.scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -2000);
}

TEST_F(HostileFileTest, ADamagedPageIsReportedAsDamage) {
  {
    Database d;
    ASSERT_TRUE(d.open(path, kPassword));
    ASSERT_TRUE(
        d.exec(QStringLiteral("INSERT INTO t (v) SELECT hex(randomblob(2000)) FROM t, t AS b, t AS c")));
    ASSERT_TRUE(d.compact());
  }
  int metaPage = 0, dataPage = 0;
  {
    Database d;
    ASSERT_TRUE(d.open(path, kPassword));
    metaPage = d.scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'tq_meta'")).toInt();
    dataPage = d.scalar(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = 't'")).toInt();
    ASSERT_GT(metaPage, 1);
    ASSERT_GT(dataPage, metaPage);
  }
  // A page of the table: the file opens, reading the table says it is damaged.
  damagePage(path, dataPage);
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  EXPECT_FALSE(d.select(QStringLiteral("SELECT * FROM t")));
  EXPECT_TRUE(d.lastError().contains(QStringLiteral("损坏"))) << d.lastError().toStdString();
  d.close();

  // The page with the file's marker table.
  damagePage(path, metaPage);
  EXPECT_FALSE(d.open(path, kPassword));
  EXPECT_EQ(d.openFailure(), OpenFailure::Damaged) << d.lastError().toStdString();
  EXPECT_NE(d.lastError(), describe(OpenFailure::NotOurs));
}

TEST_F(HostileFileTest, AReadOnlyFileSaysSoAndRefusesWritesWithAMessage) {
  Database d;
  ASSERT_TRUE(d.openReadOnly(path, kPassword)) << d.lastError().toStdString();
  EXPECT_TRUE(d.isReadOnly());
  EXPECT_FALSE(d.exec(QStringLiteral("INSERT INTO t (v) VALUES ('lost?')")));
  EXPECT_TRUE(d.lastError().contains(QStringLiteral("只读"))) << d.lastError().toStdString();
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 3);
  d.close();
  ASSERT_TRUE(d.open(path, kPassword));
  EXPECT_FALSE(d.isReadOnly());
}

TEST_F(HostileFileTest, PermissionsOfTheFileAndItsFolderAreNamed) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root is not held back by permission bits";
  // A file without write permission opens read-only.
  QFile::setPermissions(path, QFile::ReadOwner);
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  EXPECT_TRUE(d.isReadOnly());
  EXPECT_FALSE(d.exec(QStringLiteral("INSERT INTO t (v) VALUES ('lost?')")));
  EXPECT_TRUE(d.lastError().contains(QStringLiteral("只读")));
  d.close();
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

  // A folder that refuses the files SQLite keeps beside the file.
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_FALSE(d.open(path, kPassword));
  EXPECT_EQ(d.openFailure(), OpenFailure::FolderNotWritable);
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The program makes tables and indexes only; whatever else a file's schema
// makes is found by what its statement makes, however it is written.
TEST_F(HostileFileTest, TriggersViewsAndVirtualTablesOfTheFileAreFoundAndNamed) {
  tq::test::runSqlOn(
      path,
      "CREATE INDEX t_v ON t (v); CREATE TABLE u (k TEXT UNIQUE, n INTEGER PRIMARY KEY AUTOINCREMENT);");
  {
    Database d;
    ASSERT_TRUE(d.open(path, kPassword));
    const auto none = foreignSchemaObjects(d);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
  }
  tq::test::runSqlOn(
      path,
      "CREATE TRIGGER 不留 AFTER INSERT ON t BEGIN DELETE FROM t WHERE id = new.id; END;"
      "CREATE VIEW 无尽 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n;"
      "CREATE TRIGGER 忽略 BEFORE UPDATE ON tq_meta BEGIN SELECT RAISE(IGNORE); END;"
      "CREATE VIRTUAL TABLE 全文 USING fts5(a);"
      // Saves into these would be dropped, or would delete other rows.
      "CREATE TABLE 丢弃 (a TEXT NOT NULL ON CONFLICT IGNORE);"
      "CREATE TABLE 顶替 (a TEXT, /* ON CONFLICT */ b TEXT, UNIQUE (a) on  conflict replace);"
      // A text or a name that says it is no clause.
      "CREATE TABLE 说明 (\"on conflict\" TEXT DEFAULT 'ON CONFLICT IGNORE', on_ TEXT, conflict TEXT);"
      // SQLite takes this text as written by hand.
      "PRAGMA writable_schema = ON;"
      "UPDATE sqlite_schema SET sql = 'create  /* a table */ virtual  table 全文 using fts5(a)' "
      "WHERE name = '全文';");
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  const auto found = foreignSchemaObjects(d);
  ASSERT_TRUE(found) << d.lastError().toStdString();
  using K = SchemaObject::Kind;
  EXPECT_EQ(*found, (QList<SchemaObject>{{K::Trigger, QStringLiteral("不留")},
                                         {K::View, QStringLiteral("无尽")},
                                         {K::Trigger, QStringLiteral("忽略")},
                                         {K::VirtualTable, QStringLiteral("全文")},
                                         {K::ConflictTable, QStringLiteral("丢弃")},
                                         {K::ConflictTable, QStringLiteral("顶替")}}));
  EXPECT_EQ(
      foreignObjectsText(QStringLiteral("账套文件"), *found),
      QStringLiteral("账套文件中有本系统不会建立的触发器“不留”、视图“无尽”、触发器“忽略”、虚拟表“全文”、"
                     "自带冲突处理子句的表“丢弃”等 6 个对象，可能已被其他程序改动"));
  // A file may carry thousands: a few are named.
  const QList<SchemaObject> many(1000, SchemaObject{K::View, QStringLiteral("v")});
  EXPECT_EQ(namesOf(many), QStringLiteral("视图“v”、视图“v”、视图“v”、视图“v”、视图“v”等 1000 个对象"));
}

// A page of one table over another's keeps every page well formed: only the
// whole check, which holds each index against its table, finds it.
TEST_F(HostileFileTest, AnotherTablesPageInATablesPlaceIsFoundByTheWholeCheck) {
  tq::test::runSqlOn(path,
                     "PRAGMA journal_mode = DELETE; CREATE TABLE 人 (id INTEGER PRIMARY KEY, 名 TEXT UNIQUE);"
                     "INSERT INTO 人 (名) VALUES ('系统管理员'), ('张三');");
  {
    Database d;
    ASSERT_TRUE(d.open(path, kPassword));
    for (const FileCheck check : {FileCheck::Quick, FileCheck::Whole})
      EXPECT_EQ(fileProblems(d, check), QStringList());
  }
  tq::test::runSqlOn(path, "PRAGMA journal_mode = DELETE;");
  tq::test::copyPage(path, tq::test::rootPageOf(path, QStringLiteral("t")),
                     tq::test::rootPageOf(path, QStringLiteral("人")));
  Database d;
  ASSERT_TRUE(d.open(path, kPassword));
  EXPECT_EQ(fileProblems(d, FileCheck::Quick), QStringList());
  for (const QString &table : {QString(), QStringLiteral("人")}) {
    const auto problems = fileProblems(d, FileCheck::Whole, table);
    ASSERT_TRUE(problems) << d.lastError().toStdString();
    EXPECT_FALSE(problems->isEmpty()) << table.toStdString();
  }
  EXPECT_EQ(fileProblems(d, FileCheck::Whole, QStringLiteral("t")), QStringList());
}

} // namespace

namespace {

// SQLite's own files beside the set taken away while it works: the clerk is
// told the cause in Chinese, never SQLite's English.
TEST_F(HostileFileTest, AJournalDeletedWhileASaveWritesItIsNamedInChinese) {
  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  ASSERT_TRUE(d.exec(QStringLiteral("BEGIN; UPDATE t SET v = 'y';")));
  ASSERT_TRUE(QFile::remove(path + QStringLiteral("-journal")));
  EXPECT_FALSE(d.exec(QStringLiteral("COMMIT")));
  EXPECT_TRUE(d.lastError().contains(QStringLiteral("日志文件"))) << d.lastError().toStdString();
  EXPECT_FALSE(d.lastError().contains(QStringLiteral("disk I/O error"))) << d.lastError().toStdString();
  // SQLite removes the journal last: the save is in the file, and the
  // clerk is told so instead of being sent to save it again.
  EXPECT_TRUE(d.lastError().startsWith(QStringLiteral("这次保存已写进"))) << d.lastError().toStdString();
  d.close();
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v <> 'y'")).toInt(), 0);
  EXPECT_GT(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
}

} // namespace

namespace {

// A file's CHECK constraints, defaults, generated columns and indexes run
// at every read or save of its rows: one that calls a function may take
// seconds and gigabytes in a single call, so it is refused, naming it. The
// program's own call none; plain expressions and texts that only look like
// calls are no reason to refuse a file.
TEST_F(HostileFileTest, ExpressionsOfTheFilesTablesThatCallFunctionsAreFoundAndNamed) {
  using K = SchemaObject::Kind;
  const struct {
    const char *sql;
    std::optional<K> found;
  } cases[] = {
      {"CREATE TABLE a (x TEXT CHECK(length(randomblob(900000000)) > 0))", K::CallingTable},
      {"CREATE TABLE a (x BLOB DEFAULT (zeroblob(3e8)))", K::CallingTable},
      {"CREATE TABLE a (x TEXT, y TEXT AS (upper(x)) STORED)", K::CallingTable},
      {"CREATE TABLE a (x TEXT, CONSTRAINT c CHECK (\"abs\"(x) >= 0))", K::CallingTable},
      {"CREATE TABLE a (x TEXT CHECK (x LIKE '%a%b%c%'))", K::CallingTable},
      {"CREATE TABLE a (ID INTEGER PRIMARY KEY, x TEXT); CREATE INDEX i ON a (zeroblob(2e8) || ID)",
       K::CallingIndex},
      {"CREATE TABLE a (ID INTEGER PRIMARY KEY, x TEXT); CREATE INDEX i ON a (x) WHERE abs(ID) > 0",
       K::CallingIndex},
      // As the program writes them, and plain expressions.
      {"CREATE TABLE a (ID INTEGER PRIMARY KEY AUTOINCREMENT, x TEXT(255) COLLATE NOCASE NOT NULL DEFAULT "
       "'正向', y YESNO INTEGER DEFAULT -1, z DOUBLE DEFAULT (0))",
       std::nullopt},
      {"CREATE TABLE a (x INTEGER CHECK (x > 0 AND x IN (1, 2) AND CAST(x AS VARCHAR(10)) <> ''))",
       std::nullopt},
      {"CREATE TABLE a (x CHAR(10) DEFAULT 'abs(1)', \"check\" TEXT, [default(] TEXT)", std::nullopt},
      {"CREATE TABLE a (x TEXT); CREATE UNIQUE INDEX i ON a (x COLLATE NOCASE DESC)", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    tq::test::TempFolder own;
    const QString file = own.file(QStringLiteral("f.P17"));
    {
      Database d;
      ASSERT_TRUE(d.create(file, kPassword));
      ASSERT_TRUE(d.exec(QString::fromUtf8(c.sql))) << d.lastError().toStdString();
    }
    Database d;
    ASSERT_TRUE(d.open(file, kPassword));
    const auto found = foreignSchemaObjects(d);
    ASSERT_TRUE(found);
    if (!c.found) {
      EXPECT_EQ(*found, QList<SchemaObject>());
      continue;
    }
    const QString name = *c.found == K::CallingIndex ? QStringLiteral("i") : QStringLiteral("a");
    EXPECT_EQ(*found, (QList<SchemaObject>{{*c.found, name}}));
  }
  // A default's own long text or blob, copied into every row a save adds.
  const QString longText(5000, QLatin1Char('a'));
  for (const QString &sql : {QStringLiteral("CREATE TABLE a (x BLOB DEFAULT X'%1')").arg(QString(10000, '0')),
                             QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ('%1'))").arg(longText),
                             QStringLiteral("CREATE TABLE a (x TEXT NOT NULL DEFAULT '%1')").arg(longText)}) {
    tq::test::TempFolder own;
    const QString file = own.file(QStringLiteral("f.P17"));
    Database d;
    ASSERT_TRUE(d.create(file, kPassword));
    ASSERT_TRUE(d.exec(sql)) << d.lastError().toStdString();
    EXPECT_EQ(foreignSchemaObjects(d), (QList<SchemaObject>{{K::LongDefaultTable, QStringLiteral("a")}}))
        << sql.left(60).toStdString();
  }
  EXPECT_EQ(
      namesOf({{K::CallingTable, QStringLiteral("票据查询_支票")}, {K::CallingIndex, QStringLiteral("i")}}),
      QStringLiteral("在约束、默认值或计算列中调用函数的表“票据查询_支票”、按函数结果建立的索引“i”"));
}

// What SQLite says in English when a file is damaged or a save breaks one
// of its constraints reaches the clerk in Chinese, with what to do.
TEST_F(HostileFileTest, SqlitesOwnWordsNeverReachTheClerk) {
  tq::test::runSqlOn(path,
                     "CREATE TABLE 客户 (名称 TEXT UNIQUE, 电话 TEXT NOT NULL, 金额 REAL CHECK (金额 >= 0));"
                     "INSERT INTO 客户 VALUES ('甲', '1', 1);");
  const struct {
    const char *sql;
    QString told;
  } cases[] = {
      {"INSERT INTO 客户 VALUES ('甲', '2', 2)",
       QStringLiteral("表“客户”中已有相同“名称”的记录，修改没有保存。请改成不重复的内容后再保存。")},
      {"INSERT INTO 客户 VALUES ('乙', NULL, 2)",
       QStringLiteral("表“客户”中“电话”不能为空，修改没有保存。请填写后再保存。")},
      {"INSERT INTO 客户 VALUES ('乙', '2', -5)",
       QStringLiteral(
           "数据文件中的检查约束“金额 >= 0”不允许这次修改，修改没有保存。本系统不会建立这样的约束，"
           "数据文件可能已被其他程序改动，请用备份恢复。")},
  };
  {
    Database d;
    ASSERT_TRUE(d.open(path, kPassword));
    for (const auto &c : cases) {
      EXPECT_FALSE(d.exec(QString::fromUtf8(c.sql)));
      EXPECT_EQ(d.lastError(), c.told) << c.sql;
    }
  }
  const int root = tq::test::rootPageOf(path, QStringLiteral("客户"));
  damagePage(path, root);
  Database d;
  ASSERT_TRUE(d.open(path, kPassword));
  EXPECT_FALSE(d.select(QStringLiteral("SELECT * FROM 客户")));
  EXPECT_EQ(d.lastError(),
            QStringLiteral("账套文件已损坏，操作没有完成。请关闭它，用以前完好的账套备份恢复。"));
}

// One statement takes no more than its share of memory, however the file
// asks for it: a value longer than the share is refused outright, and one
// growing step by step is ended once it has taken the share.
TEST_F(HostileFileTest, AStatementTakingTooMuchMemoryIsEndedWithAMessage) {
  Database d;
  ASSERT_TRUE(d.open(path, kPassword));
  EXPECT_EQ(d.statementMemoryLimit(), Database::kDefaultStatementMemoryBytes);
  const auto run = [&](const char *sql) {
    sqlite3_memory_highwater(1);
    const qint64 before = sqlite3_memory_used();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(d.select(QString::fromUtf8(sql))) << sql;
    EXPECT_LT(clock.elapsed(), 3000) << sql;
    return sqlite3_memory_highwater(0) - before;
  };
  EXPECT_LT(run("SELECT length(randomblob(900000000))"), 16 << 20);
  EXPECT_TRUE(d.lastError().startsWith(QStringLiteral("数据超过 256 MB"))) << d.lastError().toStdString();

  d.setStatementMemoryLimit(32 << 20);
  // 100 MB of text, a megabyte a row. (In steps of a thousand bytes the
  // text's buffer, near the length limit, is copied at every step wherever
  // the allocator cannot grow it in place; under a checking allocator the
  // time limit then ends the statement first.)
  EXPECT_LT(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                "SELECT length(group_concat(hex(zeroblob(500000)))) FROM n"),
            80 << 20);
  // The program's own statement: no other program is blamed.
  EXPECT_EQ(d.lastError(), QStringLiteral("语句占用的内存超过 32 MB，已被中止，操作没有完成。"));
  // The connection goes on.
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 3);
  // Through a view the file carries, the file's SQL may be another program's.
  ASSERT_TRUE(d.exec(QStringLiteral("CREATE VIEW big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                    "SELECT i + 1 FROM n WHERE i < 100) "
                                    "SELECT length(group_concat(hex(zeroblob(500000)))) AS n FROM n")));
  EXPECT_LT(run("SELECT n FROM big"), 80 << 20);
  EXPECT_EQ(
      d.lastError(),
      QStringLiteral("语句占用的内存超过 32 MB，已被中止（数据文件中的视图或触发器可能已被其他程序改动）。"));
}

} // namespace

namespace {

// SQLite's VACUUM of the file at `path`, on a scratch copy: its result code.
int vacuumCopy(const QString &path, const QString &scratch) {
  QFile::remove(scratch);
  if (!QFile::copy(path, scratch))
    return SQLITE_CANTOPEN;
  sqlite3 *h = nullptr;
  int rc = sqlite3_open(QFile::encodeName(scratch).constData(), &h);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(h, "VACUUM", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  return rc & 0xff;
}

} // namespace

// SQLite's VACUUM says "disk full" for some damaged index pages, with both
// disks far from full: the clerk hears of the damage.
TEST_F(HostileFileTest, CompactingADamagedSetWhereSqliteSaysFullSaysDamaged) {
  // Keys of 200 hex digits that look random, the same at every run.
  QStringList key;
  for (int k = 0; k < 25; ++k)
    key << QStringLiteral("printf('%08X', (i * %1 + %2) % 4294967291)")
               .arg(2654435761LL + k * 40503LL)
               .arg(k * 7919);
  tq::test::runSqlOn(path, QStringLiteral("CREATE TABLE 客户 (id INTEGER PRIMARY KEY, v TEXT); "
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < 3000) INSERT INTO 客户 (v) SELECT %1 FROM n; "
                                          "CREATE INDEX 客户v ON 客户 (v);")
                               .arg(key.join(QStringLiteral(" || "))));
  const QByteArray sound = tq::test::fileBytes(path);
  const int pageSize = tq::test::pageSizeOf(path);
  // A leaf page of the index whose header, spoiled so, makes VACUUM say full.
  QList<int> leaves;
  {
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT pageno FROM dbstat WHERE name = '客户v' AND pagetype = 'leaf'",
                                 -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
      leaves << sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
  }
  const QString scratch = folder.file(QStringLiteral("scratch.db"));
  bool full = false;
  for (int page : leaves) {
    QByteArray spoiled = sound;
    spoiled.replace(qsizetype(page - 1) * pageSize + 5, 4, QByteArray::fromHex("ffffff71"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(spoiled), spoiled.size());
    f.close();
    if ((full = vacuumCopy(path, scratch) == SQLITE_FULL))
      break;
  }
  ASSERT_TRUE(full) << "no damage found that VACUUM takes for a full disk";

  Database d;
  ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
  EXPECT_FALSE(d.compact());
  EXPECT_EQ(d.lastError(), damagedText(path));
  EXPECT_FALSE(d.lastError().contains(QStringLiteral("磁盘"))) << d.lastError().toStdString();
}

// SQLite's English about the file's schema and the files beside it never
// reaches the clerk, and the file named is the one at fault.
TEST_F(HostileFileTest, TroubleWithTheSchemaOrTheJournalIsToldInChineseNamingItsFile) {
  // A folder where the journal goes: the journal is named, not the set.
  {
    ASSERT_TRUE(QDir().mkdir(path + QStringLiteral("-journal")));
    Database d;
    EXPECT_FALSE(d.open(path, kPassword));
    EXPECT_TRUE(d.lastError().contains(QStringLiteral("账套.P17-journal”是一个文件夹")))
        << d.lastError().toStdString();
    ASSERT_TRUE(QDir().rmdir(path + QStringLiteral("-journal")));
  }
  // A relation to a table the file lacks.
  tq::test::runSqlOn(path, "CREATE TABLE 明细 (id INTEGER PRIMARY KEY, 客户 TEXT REFERENCES 客户 (名称))");
  {
    Database d;
    ASSERT_TRUE(d.open(path, kPassword)) << d.lastError().toStdString();
    EXPECT_FALSE(d.exec(QStringLiteral("INSERT INTO 明细 (客户) VALUES ('甲')")));
    EXPECT_EQ(
        d.lastError(),
        QStringLiteral("数据文件中的表间关系引用的表“客户”不存在，修改没有保存。本系统不会建立这样的关系，"
                       "数据文件可能已被其他程序改动，请用备份恢复。"));
  }
  // A function SQLite runs only for a schema it trusts: the file is whole,
  // and it is told as changed, not as damaged.
  for (const char *check : {"json_valid(x)", "x ->> '$.n' > 0"}) {
    tq::test::TempFolder own;
    const QString file = own.file(QStringLiteral("f.P17"));
    {
      Database d;
      ASSERT_TRUE(d.create(file, kPassword));
    }
    tq::test::runSqlOn(file, QStringLiteral("CREATE TABLE j (x TEXT CHECK (%1))").arg(QLatin1String(check)));
    Database d;
    EXPECT_FALSE(d.open(file, kPassword)) << check;
    EXPECT_NE(d.openFailure(), OpenFailure::Damaged) << check;
    EXPECT_TRUE(d.lastError().contains(QStringLiteral("“j”在约束、默认值或索引中调用了函数")))
        << d.lastError().toStdString();
  }
}
