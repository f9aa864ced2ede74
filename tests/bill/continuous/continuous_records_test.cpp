#include "bill/continuous/continuous_records.h"
#include "platform/db/database.h"
#include "support/temp_folder.h"

#include <QDate>
#include <gtest/gtest.h>

#include <malloc.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

using namespace tq;
using namespace tq::bill;

namespace {

// Every kind of value a record brings comes back as it went in: its kind,
// its value, a null text apart from an empty one; a short row reads Null
// for the fields it lacks.
TEST(ContinuousRecords, EachValueComesBackOfItsOwnKind) {
  const QStringList fields{QStringLiteral("ID"),   QStringLiteral("金额"), QStringLiteral("收款人"),
                           QStringLiteral("用途"), QStringLiteral("图片"), QStringLiteral("日期"),
                           QStringLiteral("空"),   QStringLiteral("备注"), QStringLiteral("无")};
  const QByteArray blob("\x89PNG\0\x01\xff", 7);
  const QString wide = QString(QStringLiteral("甲乙 ")) + QChar(0xd83d) + QChar(0xde00); // and a pair
  const QList<QVariantList> rows{
      {QVariant(qlonglong(1) << 40), QVariant(1234.5), QVariant(QStringLiteral("Café Payee")), QVariant(wide),
       QVariant(blob), QVariant(QDate(2024, 5, 17)), QVariant(QString()), QVariant(QStringLiteral("")),
       QVariant()},
      {QVariant(qlonglong(-2)), QVariant(-0.0), QVariant(QString(300, QChar(0xe9))), QVariant(QByteArray())},
  };
  ContinuousRecords records;
  records.setRows(fields, rows);
  ASSERT_EQ(records.recordCount(), 2);
  for (int r = 0; r < 2; ++r) {
    records.move(r);
    for (qsizetype c = 0; c < fields.size(); ++c) {
      const QVariant want = rows[r].value(c);
      const QVariant got = records.value(fields[c]);
      EXPECT_EQ(got.typeId(), want.typeId()) << r << " " << fields[c].toStdString();
      EXPECT_EQ(got, want) << r << " " << fields[c].toStdString();
      if (want.typeId() == QMetaType::QString) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << r << " " << fields[c].toStdString();
      }
    }
    // Read in one walk along the record, every kind steps over its own bytes.
    std::vector<qsizetype> every(std::size_t(fields.size()));
    std::iota(every.begin(), every.end(), 0);
    std::vector<QVariant> walked(every.size());
    records.values(every.data(), qsizetype(every.size()), walked.data());
    for (qsizetype c = 0; c < fields.size(); ++c)
      EXPECT_EQ(walked[std::size_t(c)], rows[r].value(c)) << r << " " << fields[c].toStdString();
  }
  records.move(1);
  EXPECT_TRUE(std::signbit(records.value(QStringLiteral("金额")).toDouble()));
  EXPECT_FALSE(records.value(QStringLiteral("无字段")).isValid());
  records.move(2);
  EXPECT_FALSE(records.value(QStringLiteral("ID")).isValid());
}

// Records read from a table bring every value as the program reads any
// other row: numbers, Nulls, texts of every script (and ones SQLite must
// translate), blobs, empty or not.
TEST(ContinuousRecords, ReadRowsComeBackAsTheDatabaseReadsThem) {
  test::TempFolder folder;
  db::Database db;
  ASSERT_TRUE(db.create(folder.file(QStringLiteral("records.db")), QString()));
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, v)")));
  const QList<QByteArray> texts{
      "",
      "No.10000001",
      "Caf\xc3\xa9 Payee",                       // Latin-1 range
      "\xe6\x94\xb6\xe6\xac\xbe\xe4\xba\xba 12", // 收款人 12
      "\xef\xbb\xbf\xe7\x94\xb2",                // a leading byte-order mark, then 甲
      "\xef\xbb\xbf\xef\xbb\xbfx\xef\xbb\xbf",   // three marks
      "a\xf0\x9f\x98\x80"
      "b", // a character beyond 16 bits
      QByteArray("nul\0inside", 10),
      "bad \xff\xfe bytes",   // not UTF-8: SQLite's translation
      "\xef\xbf\xbf",         // U+FFFF
      "\xc3\xa9\xe4\xb8\x80", // é then 一
  };
  for (const QByteArray &t : texts)
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t (v) VALUES (CAST(? AS TEXT))"), {QVariant(t)}));
  const QList<QVariant> others{QVariant(qlonglong(-7) << 40), QVariant(0.1), QVariant(),
                               QVariant(QByteArray("\x89PNG\0", 5)), QVariant(QByteArray(""))};
  for (const QVariant &v : others)
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v}));

  const QString sql = QStringLiteral("SELECT v, ID FROM t ORDER BY ID");
  ContinuousRecords records;
  ASSERT_TRUE(records.load(db, sql, {}));
  ASSERT_EQ(records.recordCount(), texts.size() + others.size());
  sqlite3_stmt *stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
  for (int r = 0; sqlite3_step(stmt) == SQLITE_ROW; ++r) {
    records.move(r);
    for (int c = 0; c < 2; ++c) {
      const QVariant want = db::columnValue(stmt, c);
      const QVariant got = records.value(c);
      EXPECT_EQ(got.typeId(), want.typeId()) << r;
      EXPECT_EQ(got, want) << r;
      if (want.typeId() == QMetaType::QString) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << r;
      }
      if (want.typeId() == QMetaType::QByteArray) {
        EXPECT_EQ(got.toByteArray().isNull(), want.toByteArray().isNull()) << r;
      }
    }
  }
  sqlite3_finalize(stmt);
}

// A long run's records, read from the record table, are held in little
// more than their own bytes, not as an object for every value.
TEST(ContinuousRecords, ALongRunsRecordsTakeLittleMoreThanTheirBytes) {
  test::TempFolder folder;
  db::Database db;
  ASSERT_TRUE(db.create(folder.file(QStringLiteral("records.db")), QString()));
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, 收款人 TEXT, 账号 TEXT, "
                                     "开户行 TEXT, 金额 REAL)")));
  constexpr int kRecords = 50000;
  ASSERT_TRUE(
      db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                             "%1) INSERT INTO t SELECT i + 1, '收款人' || i, printf('6222%08d', i), "
                             "'Branch' || (i % 17), 1000 + i * 37.25 FROM n")
                  .arg(kRecords - 1)));
  const auto heapInUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return std::int64_t(m.uordblks + m.hblkhd);
  };
  const std::int64_t before = heapInUse();
  ContinuousRecords records;
  ASSERT_TRUE(records.load(db, QStringLiteral("SELECT * FROM t ORDER BY ID"), {}));
  const std::int64_t held = heapInUse() - before;
  ASSERT_EQ(records.recordCount(), kRecords);
  // The values' own bytes: 9 + (2 + 2 * 8) + (2 + 12) + (2 + 8) + 9, about 60 a record.
  EXPECT_LT(held / kRecords, 100) << held << " bytes for " << kRecords << " records";
  records.move(kRecords - 1);
  EXPECT_EQ(records.value(QStringLiteral("收款人")).toString(), QStringLiteral("收款人%1").arg(kRecords - 1));
  EXPECT_EQ(records.value(QStringLiteral("账号")).toString(), QStringLiteral("622200049999"));
  EXPECT_EQ(records.value(QStringLiteral("金额")).toDouble(), 1000 + (kRecords - 1) * 37.25);
}

} // namespace
