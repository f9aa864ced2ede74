// Opening, value types, names, compaction and copies of our SQLite files,
// and the statements a connection keeps.
#include "platform/db/column_type.h"
#include "platform/db/content_stamp.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "support/temp_folder.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace tq::db;

namespace {

const QString kPassword = QStringLiteral("46093827c");

struct StoreTest : ::testing::Test {
  tq::test::TempFolder folder;
  Database db;
  QString path = folder.file(QStringLiteral("账套.P17"));
  void SetUp() override { ASSERT_TRUE(db.create(path, kPassword)) << db.lastError().toStdString(); }
  QStringList columnsOfT() {
    QStringList out;
    if (const auto rows = db.selectKept(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {"t"}))
      for (int i = 0; i < rows->size(); ++i)
        out << rows->value(i, 0).toString();
    return out;
  }
  // Descriptors of this process open on the file.
  int descriptorsOnFile() const {
    int n = 0;
    const auto target = std::filesystem::canonical(path.toStdString());
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code e;
      if (std::filesystem::read_symlink(fd.path(), e) == target)
        ++n;
    }
    return n;
  }
};

TEST(ColumnTypeTest, EveryJetTypeComesBackFromItsDeclaredType) {
  for (JetType t : {JetType::Byte, JetType::Integer, JetType::Long, JetType::Single, JetType::Double,
                    JetType::Currency, JetType::YesNo, JetType::DateTime, JetType::Memo, JetType::Binary}) {
    const ColumnType ct = columnType(t);
    EXPECT_EQ(ColumnType::fromDeclared(ct.declaredType()), ct) << ct.jetName().toStdString();
  }
  EXPECT_EQ(ColumnType::fromDeclared(QStringLiteral("TEXT(50)")), textType(50));
  EXPECT_EQ(ColumnType::fromDeclared(QStringLiteral("INTEGER"), true).type, JetType::Counter);
}

TEST(ColumnTypeTest, JetNotationAndKinds) {
  struct Case {
    const char *jet;
    JetType type;
    ColumnKind kind;
    int ado;
  } cases[] = {
      {"TEXT(255)", JetType::Text, ColumnKind::Text, 202},
      {"MEMO", JetType::Memo, ColumnKind::LongText, 203},
      {"Time", JetType::DateTime, ColumnKind::Date, 7},
      {"OLEObject", JetType::Binary, ColumnKind::Binary, 205},
      {"DOUBLE", JetType::Double, ColumnKind::Number, 5},
      {"bit", JetType::YesNo, ColumnKind::YesNo, 11},
      {"AUTOINCREMENT", JetType::Counter, ColumnKind::Number, 3},
      {"Single", JetType::Single, ColumnKind::Number, 4},
      {"LONG", JetType::Long, ColumnKind::Number, 3},
  };
  for (const Case &c : cases) {
    ColumnType t;
    ASSERT_TRUE(ColumnType::fromJet(QString::fromLatin1(c.jet), &t)) << c.jet;
    EXPECT_EQ(t.type, c.type) << c.jet;
    EXPECT_EQ(t.kind(), c.kind) << c.jet;
    EXPECT_EQ(t.adoType(), c.ado) << c.jet;
  }
  ColumnType t;
  EXPECT_FALSE(ColumnType::fromJet(QStringLiteral("HYPERLINK"), &t));
  // A date column says "date" in its declared type and keeps text affinity.
  EXPECT_TRUE(columnType(JetType::DateTime).declaredType().contains(QLatin1String("DATE")));
}

TEST(ColumnTypeTest, ValuesAreStoredAsTheColumnKindWants) {
  EXPECT_EQ(toStored(ColumnKind::YesNo, 1), QVariant(-1));
  EXPECT_EQ(toStored(ColumnKind::YesNo, true), QVariant(-1));
  EXPECT_EQ(toStored(ColumnKind::YesNo, QStringLiteral("False")), QVariant(0));
  EXPECT_EQ(toStored(ColumnKind::Date, QDate(2017, 5, 3)), QVariant(QStringLiteral("2017-05-03")));
  EXPECT_EQ(toStored(ColumnKind::Date, QStringLiteral("2017-5-3 8:05:09")),
            QVariant(QStringLiteral("2017-05-03 08:05:09")));
  EXPECT_TRUE(toStored(ColumnKind::Number, QStringLiteral("")).isNull());
  bool ok = true;
  toStored(ColumnKind::Number, QStringLiteral("abc"), &ok);
  EXPECT_FALSE(ok);
  toStored(ColumnKind::Date, QStringLiteral("2017-13-45"), &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(isYes(-1));
  EXPECT_TRUE(isYes(1));
  EXPECT_FALSE(isYes(0));
  EXPECT_FALSE(isYes(QVariant()));
}

TEST_F(StoreTest, ValuesComeBackAsTheyWentIn) {
  TableDef def{QStringLiteral("值"),
               {{QStringLiteral("ID"), columnType(JetType::Counter)},
                {QStringLiteral("备注"), columnType(JetType::Memo)},
                {QStringLiteral("名称"), textType(50)},
                {QStringLiteral("标志"), columnType(JetType::YesNo)},
                {QStringLiteral("日期"), columnType(JetType::DateTime)},
                {QStringLiteral("图片"), columnType(JetType::Binary)},
                {QStringLiteral("金额"), columnType(JetType::Double)}}};
  ASSERT_TRUE(createTable(db, def)) << db.lastError().toStdString();
  const QByteArray bytes("\x00\x01\xff\x7f"
                         "GIF89a",
                         10);
  ASSERT_TRUE(
      db.exec(QStringLiteral("INSERT INTO 值 (备注, 名称, 标志, 日期, 图片, 金额) VALUES (?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("00123"), QStringLiteral("00123"), true, QDate(2017, 5, 3), bytes, 1.5}));
  const auto rows = db.select(QStringLiteral("SELECT 备注, 名称, 标志, 日期, 图片, 金额 FROM 值"));
  ASSERT_TRUE(rows && rows->size() == 1);
  EXPECT_EQ(rows->value(0, 0), QVariant(QStringLiteral("00123")));
  EXPECT_EQ(rows->value(0, 1), QVariant(QStringLiteral("00123")));
  EXPECT_EQ(rows->value(0, 2).toInt(), -1);
  EXPECT_EQ(rows->value(0, 3), QVariant(QStringLiteral("2017-05-03")));
  EXPECT_EQ(readDateTime(rows->value(0, 3)).date(), QDate(2017, 5, 3));
  EXPECT_EQ(rows->value(0, 4).toByteArray(), bytes);
  EXPECT_DOUBLE_EQ(rows->value(0, 5).toDouble(), 1.5);
  // Text compares without case, as the system's names do.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM 值 WHERE 名称 = ? AND 备注 = ?"),
                      {QStringLiteral("00123"), QStringLiteral("00123")})
                .toInt(),
            1);
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE 值 SET 名称 = 'Abc'")));
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT count(*) FROM 值 WHERE 名称 = ?"), {QStringLiteral("aBC")}).toInt(),
      1);
  // Kinds come back from the file for the dialogs.
  const auto cols = columns(db, QStringLiteral("值"));
  ASSERT_EQ(cols.size(), 7);
  EXPECT_EQ(cols[0].type.type, JetType::Counter);
  EXPECT_EQ(cols[1].kind(), ColumnKind::LongText);
  EXPECT_EQ(cols[2].type, textType(50));
  EXPECT_EQ(cols[3].kind(), ColumnKind::YesNo);
  EXPECT_EQ(cols[4].kind(), ColumnKind::Date);
  EXPECT_EQ(cols[5].kind(), ColumnKind::Binary);
  EXPECT_EQ(cols[6].kind(), ColumnKind::Number);
}

TEST_F(StoreTest, NamesAreQuotedAndCheckedWhereGiven) {
  const QString odd = QStringLiteral("a\"b c;DROP");
  EXPECT_EQ(quoteName(odd), QStringLiteral("\"a\"\"b c;DROP\""));
  // Quoting holds even for a name that validation would refuse.
  ASSERT_TRUE(createTable(db, {odd, {{QStringLiteral("x\"y"), textType(10)}}}))
      << db.lastError().toStdString();
  EXPECT_TRUE(tables(db).contains(odd));
  EXPECT_EQ(columns(db, odd).first().name, QStringLiteral("x\"y"));

  for (const QString &bad :
       {QStringLiteral("a]b"), QStringLiteral("a\"b"), QStringLiteral("[x"), QStringLiteral(""),
        QStringLiteral("  "), QStringLiteral("a\nb"), QStringLiteral("a\tb"), QString(65, QLatin1Char('x'))})
    EXPECT_FALSE(nameProblem(bad).isEmpty()) << bad.toStdString();
  EXPECT_TRUE(isValidName(QString(64, QChar(0x7968)))); // 64 Chinese characters
  EXPECT_TRUE(isValidName(QStringLiteral("金额 (元)_1'")));
}

TEST_F(StoreTest, OpeningRefusesWhatIsNotOurFileUnderOurPassword) {
  db.close();
  Database other;
  EXPECT_TRUE(other.open(path, kPassword));
  other.close();

  EXPECT_FALSE(other.open(path, QStringLiteral("another")));
  EXPECT_EQ(other.openFailure(), OpenFailure::WrongPassword);
  EXPECT_FALSE(other.lastError().contains(kPassword));
  EXPECT_FALSE(other.lastError().contains(QLatin1String("another")));

  EXPECT_FALSE(other.open(folder.file(QStringLiteral("none.P17")), kPassword));
  EXPECT_EQ(other.openFailure(), OpenFailure::NotFound);

  const QString text = folder.write(QStringLiteral("text.P17"), "Standard Jet DB, not really");
  EXPECT_FALSE(other.open(text, kPassword));
  EXPECT_EQ(other.openFailure(), OpenFailure::NotSqlite);

  // A SQLite file that another program made.
  const QString foreign = folder.file(QStringLiteral("foreign.P17"));
  sqlite3 *h = nullptr;
  sqlite3_open(QFile::encodeName(foreign).constData(), &h);
  sqlite3_exec(h, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  EXPECT_FALSE(other.open(foreign, kPassword));
  EXPECT_EQ(other.openFailure(), OpenFailure::NotOurs);
  EXPECT_FALSE(describe(OpenFailure::NotOurs).isEmpty());

  // A file another program holds exclusively.
  sqlite3_open(QFile::encodeName(path).constData(), &h);
  sqlite3_exec(h, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
  EXPECT_FALSE(other.open(path, kPassword, 50));
  EXPECT_EQ(other.openFailure(), OpenFailure::Locked);
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  EXPECT_TRUE(other.open(path, kPassword));

  EXPECT_FALSE(Database().create(path, kPassword)) << "create never replaces a file";
}

// Opened with the password check left for later, a file is read at once
// and written only after the check passed, however the check is settled;
// under another password nothing is written and the open fails as a wrong
// password does.
TEST_F(StoreTest, APasswordCheckLeftForLaterComesBeforeAnyWrite) {
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1)")));
  db.close();
  const auto insert = QStringLiteral("INSERT INTO t VALUES (2)");
  struct Case {
    const char *what;
    std::function<bool(Database &)> settle;
    bool writes;
  };
  const Case cases[] = {
      {"waited for", [](Database &d) { return d.finishPasswordCheck(); }, false},
      {"run beside",
       [](Database &d) {
         std::atomic<bool> told{false};
         std::thread::id on;
         d.startPasswordCheck([&] {
           on = std::this_thread::get_id();
           told = true;
         });
         while (!told)
           std::this_thread::sleep_for(std::chrono::milliseconds(2));
         EXPECT_NE(on, std::this_thread::get_id());
         return d.finishPasswordCheck();
       },
       false},
      {"a write", [&](Database &d) { return d.exec(insert); }, true},
      {"a prepared write", [&](Database &d) { return Statement(d, insert).exec({}); }, true},
  };
  int written = 0;
  for (const bool right : {true, false})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (right ? ", our password" : ", another password"));
      Database other;
      ASSERT_TRUE(other.open(path, right ? kPassword : QStringLiteral("another"),
                             Database::kDefaultBusyTimeoutMs, Database::PasswordCheck::Later));
      EXPECT_TRUE(other.passwordCheckPending());
      EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM t WHERE x = 1")).toInt(), 1);
      EXPECT_EQ(c.settle(other), right);
      EXPECT_FALSE(other.passwordCheckPending());
      EXPECT_EQ(other.isOpen(), right);
      if (right) {
        EXPECT_EQ(other.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        written += c.writes;
      } else {
        EXPECT_EQ(other.openFailure(), OpenFailure::WrongPassword);
      }
    }
  ASSERT_TRUE(db.open(path, kPassword));
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE x = 2")).toInt(), written);

  // Closed while the check still runs: the close waits for it.
  Database closing;
  ASSERT_TRUE(closing.open(path, kPassword, Database::kDefaultBusyTimeoutMs, Database::PasswordCheck::Later));
  closing.startPasswordCheck();
  closing.close();
  EXPECT_FALSE(closing.isOpen());
  EXPECT_FALSE(closing.passwordCheckPending());
}

TEST_F(StoreTest, ConnectionHasForeignKeysAndTheRollbackJournal) {
  EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
  db.close();
  ASSERT_TRUE(db.open(path, kPassword));
  EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
  EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

TEST_F(StoreTest, TransactionsRollBackUnlessCommittedAndNest) {
  ASSERT_TRUE(createTable(db, {QStringLiteral("t"), {{QStringLiteral("x"), columnType(JetType::Long)}}}));
  {
    Transaction outer(db);
    db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    {
      Transaction inner(db);
      db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    } // rolled back
    ASSERT_TRUE(outer.commit());
  }
  {
    Transaction dropped(db);
    db.exec(QStringLiteral("INSERT INTO t VALUES (3)"));
  }
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(x) FROM t")).toString(), QStringLiteral("1"));
}

// A read transaction leaves writing to others while it stands, and is no
// transaction inside another one.
TEST_F(StoreTest, AReadTransactionTakesNoWriteLockAndNestsInNothing) {
  ASSERT_TRUE(createTable(db, {QStringLiteral("t"), {{QStringLiteral("x"), columnType(JetType::Long)}}}));
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
  {
    ReadTransaction read(db);
    ASSERT_TRUE(read.isActive());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
    // Another connection still takes the write lock (its commit waits for
    // the readers, in the rollback journal).
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_TRUE(read.end());
    EXPECT_FALSE(db.inTransaction());
  }
  sqlite3_close(other);
  Transaction write(db);
  ReadTransaction inside(db);
  EXPECT_FALSE(inside.isActive());
  EXPECT_FALSE(inside.end());
  EXPECT_TRUE(write.commit());
}

// Every row of every table, for comparing two files.
QStringList dump(Database &d) {
  QStringList out;
  for (const QString &t : tables(d)) {
    const auto rows = d.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteName(t)));
    out << t + QLatin1Char(':') + QString::number(rows ? rows->size() : -1);
    if (rows)
      for (const auto &r : rows->values)
        for (const QVariant &v : r)
          out << v.toString();
  }
  return out;
}

TEST_F(StoreTest, CompactionAndCopyKeepDataAndPassword) {
  ASSERT_TRUE(createTable(db, {QStringLiteral("t"),
                               {{QStringLiteral("ID"), columnType(JetType::Counter)},
                                {QStringLiteral("v"), columnType(JetType::Memo)}}}));
  for (int i = 0; i < 200; ++i)
    db.exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QString(500, QLatin1Char('a' + i % 26))});
  db.exec(QStringLiteral("DELETE FROM t WHERE ID > 20"));
  const QStringList before = dump(db);

  // The copy is taken while the file is open and holds uncheckpointed pages.
  const QString copy = folder.file(QStringLiteral("copy.P17"));
  ASSERT_TRUE(db.copyTo(copy)) << db.lastError().toStdString();
  EXPECT_FALSE(db.copyTo(copy)) << "a copy does not replace a file unless asked";
  EXPECT_FALSE(db.copyTo(path, true)) << "never onto the open file itself";

  ASSERT_TRUE(db.compact()) << db.lastError().toStdString();
  EXPECT_EQ(dump(db), before);
  db.close();
  ASSERT_TRUE(db.open(path, kPassword));
  EXPECT_EQ(dump(db), before);
  EXPECT_FALSE(Database().open(path, QStringLiteral("x")));

  Database c;
  ASSERT_TRUE(c.open(copy, kPassword)) << c.lastError().toStdString();
  EXPECT_EQ(dump(c), before);
  EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_FALSE(Database().open(copy, QStringLiteral("x")));

  // Replacing a copy that a connection holds goes through SQLite's locks:
  // the holder reads the new content, nothing is removed under it.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t (v) VALUES ('new')")));
  ASSERT_TRUE(db.copyTo(copy, true)) << db.lastError().toStdString();
  EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 21);
  EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  // A file of another format in the way is replaced whole.
  const QString text = folder.write(QStringLiteral("text.P17"), "not a database");
  ASSERT_TRUE(db.copyTo(text, true)) << db.lastError().toStdString();
  EXPECT_TRUE(Database().open(text, kPassword));
}

// Stored text reads as SQLite's own translation reads it, whatever its bytes:
// well-formed UTF-8 and every kind of malformed or special sequence, in a
// file kept in UTF-8 and in one kept in UTF-16.
TEST(ColumnValueTest, TextReadsAsSqliteTranslatesIt) {
  const QByteArray texts[] = {
      // well-formed: plain, empty, a NUL inside, Chinese, outside the basic
      // plane, U+FFFD itself, a noncharacter, U+10FFFF, a byte order mark
      // ahead and within
      "plain",
      "",
      QByteArray("a\0b", 3),
      "\xE4\xB8\xAD\xE6\x96\x87",
      "\xF0\x9F\x98\x80",
      "\xEF\xBF\xBD",
      "\xEF\xB7\x90",
      "\xF4\x8F\xBF\xBF",
      "\xEF\xBB\xBFx",
      "x\xEF\xBB\xBF",
      // U+FFFE, U+FFFF (SQLite changes them), U+1FFFE
      "\xEF\xBF\xBE",
      "\xEF\xBF\xBF",
      "x\xF0\x9F\xBF\xBEy",
      // overlong, surrogates, past U+10FFFF, no UTF-8 at all
      "\xC0\x80",
      "\xE0\x80\x80",
      "\xF0\x80\x80\x80",
      "\xED\xA0\x80",
      "\xED\xBF\xBF",
      "\xF4\x90\x80\x80",
      "\xF8\x88\x80\x80\x80",
      "\xFF",
      // stray continuation bytes, sequences cut short
      "\x80",
      QByteArray("a\xBF") + "b",
      "\xE4\xB8",
      "\xE4\xB8x",
      "\xC3",
      "\xC3\xA9\xC3",
  };

  for (const char *encoding : {"UTF-8", "UTF-16le"}) {
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    sqlite3_exec(h, (QByteArray("PRAGMA encoding = '") + encoding + "'").constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(h, "CREATE TABLE t (v TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO t VALUES (?)", -1, &insert, nullptr);
    for (const QByteArray &t : texts) {
      sqlite3_bind_text(insert, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt *read = nullptr, *reference = nullptr;
    sqlite3_prepare_v2(h, "SELECT v FROM t ORDER BY rowid", -1, &read, nullptr);
    sqlite3_prepare_v2(h, "SELECT v FROM t ORDER BY rowid", -1, &reference, nullptr);
    int row = 0;
    while (sqlite3_step(read) == SQLITE_ROW && sqlite3_step(reference) == SQLITE_ROW) {
      const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(reference, 0));
      const QString expected = QString::fromUtf16(p, sqlite3_column_bytes16(reference, 0) / 2);
      const QVariant got = columnValue(read, 0);
      EXPECT_EQ(got.typeId(), QMetaType::QString);
      EXPECT_EQ(got.toString(), expected)
          << encoding << " row " << row << ": " << texts[row].toHex().constData();
      ++row;
    }
    EXPECT_EQ(row, int(std::size(texts)));
    sqlite3_finalize(read);
    sqlite3_finalize(reference);
    sqlite3_close(h);
  }
}

// Kept statements: a read run again sees the file as it is now, takes no
// value of an earlier call, holds no lock between calls, and lets the file
// go when the connection closes.
TEST_F(StoreTest, AKeptReadSeesTheSchemaAndValuesOfNow) {
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (a TEXT)")));
  EXPECT_EQ(columnsOfT(), QStringList{"a"});
  ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN b INTEGER")));
  EXPECT_EQ(columnsOfT(), (QStringList{"a", "b"}));
  ASSERT_TRUE(db.exec(QStringLiteral("DROP TABLE t; CREATE TABLE t (c BLOB)")));
  EXPECT_EQ(columnsOfT(), QStringList{"c"});

  // A SELECT * takes the columns the table has when it runs.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (x'01')")));
  EXPECT_EQ(db.selectKept(QStringLiteral("SELECT * FROM t"))->columns, QStringList{"c"});
  ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN d TEXT")));
  EXPECT_EQ(db.selectKept(QStringLiteral("SELECT * FROM t"))->columns, (QStringList{"c", "d"}));

  // A value bound in one call is not there in the next.
  const QString echo = QStringLiteral("SELECT ?1 IS NULL, ?1");
  EXPECT_EQ(db.selectKept(echo, {7})->value(0, 1).toInt(), 7);
  EXPECT_EQ(db.selectKept(echo)->value(0, 0).toInt(), 1);

  // A read that fails says why, as any read does, and the next one works.
  EXPECT_FALSE(db.selectKept(QStringLiteral("SELECT * FROM gone")));
  EXPECT_TRUE(db.lastError().contains(QStringLiteral("gone"))) << db.lastError().toStdString();
  EXPECT_EQ(columnsOfT(), (QStringList{"c", "d"}));
}

TEST_F(StoreTest, AKeptReadHoldsNoLockAndTheFileGoesWithTheConnection) {
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (a TEXT)")));
  EXPECT_EQ(columnsOfT(), QStringList{"a"});
  ASSERT_TRUE(db.selectKept(QStringLiteral("SELECT count(*) FROM t")));
  // Another program writes with the whole file to itself: a read left open
  // would hold a lock it waits for.
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO t VALUES ('x'); COMMIT", nullptr, nullptr, nullptr),
      SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  EXPECT_EQ(db.selectKept(QStringLiteral("SELECT count(*) FROM t"))->value(0, 0).toInt(), 1);

  ASSERT_GT(descriptorsOnFile(), 0);
  db.close();
  EXPECT_EQ(descriptorsOnFile(), 0);
  // Opened again, the connection prepares its reads afresh.
  ASSERT_TRUE(db.open(path, kPassword)) << db.lastError().toStdString();
  EXPECT_EQ(columnsOfT(), QStringList{"a"});
}

TEST_F(StoreTest, AStretchOfReadsAsksOnceWhatOthersCommittedAndSeesItsOwnChangesAtOnce) {
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
  Database other;
  ASSERT_TRUE(other.open(path, kPassword)) << other.lastError().toStdString();
  const auto commitElsewhere = [&] { ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO t VALUES (1)"))); };
  const auto before = contentStamp(db);
  ASSERT_TRUE(before);
  commitElsewhere();
  std::optional<ContentStamp> last;
  {
    const ContentStampSpan span(db);
    const auto first = contentStamp(db);
    EXPECT_NE(first, before) << "a stretch starts from the file as it is now";
    commitElsewhere();
    EXPECT_EQ(contentStamp(db), first) << "others are asked once in a stretch";
    {
      const ContentStampSpan elsewhere(other); // stands for the other connection only
      EXPECT_EQ(contentStamp(db), first);
    }
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
    const auto rows = contentStamp(db);
    EXPECT_NE(rows, first) << "this connection's own rows move it at once";
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE u (b TEXT)")));
    const auto schema = contentStamp(db);
    EXPECT_NE(schema, rows) << "so does its own schema";
    {
      const ContentStampSpan inner(db);
      EXPECT_NE(contentStamp(db), schema) << "a stretch inside another asks the file afresh";
    }
    commitElsewhere();
    last = contentStamp(db);
  }
  EXPECT_NE(contentStamp(db), last) << "what others committed during the stretch is seen after it";
  // The same file opened again is another connection, in a stretch or not.
  const ContentStampSpan span(db);
  const auto held = contentStamp(db);
  db.close();
  ASSERT_TRUE(db.open(path, kPassword)) << db.lastError().toStdString();
  const auto reopened = contentStamp(db);
  ASSERT_TRUE(reopened);
  EXPECT_NE(reopened->connection, held->connection);
}

// A message box or dialog inside a stretch runs an event loop of its own,
// where the clerk's time passes: a stamp taken there asks the file.
TEST_F(StoreTest, AStretchDoesNotReachIntoAnEventLoopRunInsideIt) {
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
  Database other;
  ASSERT_TRUE(other.open(path, kPassword)) << other.lastError().toStdString();
  const ContentStampSpan span(db);
  const auto first = contentStamp(db);
  ASSERT_TRUE(first);
  ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
  ASSERT_EQ(contentStamp(db), first);
  std::optional<ContentStamp> inLoop;
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    inLoop = contentStamp(db);
    loop.quit();
  });
  loop.exec();
  ASSERT_TRUE(inLoop);
  EXPECT_NE(inLoop, first);
}

} // namespace
