// Rows held in memory and read by SQL as the table they were read from.
#include "platform/db/database.h"
#include "platform/db/held_rows.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "support/temp_folder.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace tq::db;

namespace {

// Checks that rows read out of a table and held in memory answer SQL as the table itself does.
// Each test starts from a fresh file with one six-row table. holdAll reads that table through a
// Recordset and hands the values to HeldRows::hold, and rowsOf runs the statements whose results
// are compared. The tests also cover letting the rows go and input that hold refuses by returning
// null.
struct HeldRowsTest : ::testing::Test {
  tq::test::TempFolder folder;
  Database db;

  void SetUp() override {
    ASSERT_TRUE(db.create(folder.file(QStringLiteral("h.P17")), QStringLiteral("pw")));
    ASSERT_TRUE(createTable(db, {QStringLiteral("账"),
                                 {{QStringLiteral("ID"), columnType(JetType::Counter)},
                                  {QStringLiteral("户名"), textType(50)},
                                  {QStringLiteral("笔数"), columnType(JetType::Long)},
                                  {QStringLiteral("金额"), columnType(JetType::Double)}}}));
    // Values chosen so that a careless copy shows. Three names differ only in case, one count is
    // the text "5", and "n/a" is text in a number column. In plain double addition 1e16 + 1.0 -
    // 1e16 gives 0, while 1e16 - 1e16 + 1.0 gives 1, so the order of adding matters.
    const QList<QVariantList> rows = {{"Acme", 5, 1e16}, {"ACME", "5", 1.0},          {"acme", 7, -1e16},
                                      {"Bolt", 5, 0.1},  {"bolt", QVariant(), "n/a"}, {QVariant(), 9, 2.5}};
    for (const QVariantList &r : rows)
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 账 (户名, 笔数, 金额) VALUES (?, ?, ?)"), r));
  }

  std::shared_ptr<HeldRows> holdAll() {
    Recordset rs;
    // Deliberately not in ID order: text sorts above numbers, so "n/a" comes first, then 1e16,
    // 2.5, 1.0, 0.1 and -1e16.
    EXPECT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM 账 ORDER BY 金额 DESC")));
    QStringList columns;
    for (int f = 0; f < rs.fieldCount(); ++f)
      columns << rs.fieldName(f);
    QList<QVariantList> rows;
    for (int r = 0; r < rs.recordCount(); ++r)
      rows << rs.rowValues(r);
    return HeldRows::hold(db, QStringLiteral("账"), columns, rows);
  }

  QList<QVariantList> rowsOf(const QString &sql, const QVariantList &params = {}) {
    const auto rows = db.select(sql, params);
    EXPECT_TRUE(rows) << db.lastError().toStdString() << " " << sql.toStdString();
    // A failed select becomes an empty list so the caller can go on; the expectation above has
    // already failed the test, even if both sides come back empty.
    return rows ? rows->values : QList<QVariantList>();
  }
};

// What a statement gives over the held rows is what it gives over the
// table: equality without case, numbers compared to text by the column's
// affinity, the order a sum adds in, and what is stored as what.
TEST_F(HeldRowsTest, StatementsGiveWhatTheyGiveOverTheTable) {
  std::shared_ptr<HeldRows> held = holdAll();
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->rowCount(), 6);
  const QString table = QStringLiteral("[") + held->tableName() + QStringLiteral("]");
  const QString where = QStringLiteral(" WHERE ") + held->keyCondition();
  const QStringList statements = {
      "SELECT ID, 户名 FROM %1 WHERE 户名 = 'ACME' ORDER BY ID",
      "SELECT ID FROM %1 WHERE 笔数 = '5' ORDER BY ID",
      "SELECT 户名, COUNT(*), SUM(金额), TOTAL(笔数) FROM %1 GROUP BY 户名 ORDER BY 户名",
      "SELECT SUM(金额) FROM %1",
      "SELECT typeof(户名), typeof(笔数), typeof(金额) FROM %1 ORDER BY ID",
      "SELECT 户名 FROM %1 ORDER BY 户名, ID",
  };
  for (const QString &s : statements) {
    SCOPED_TRACE(s.toStdString());
    // Both sides are wrapped as a subquery, so the two statements differ only in where the rows
    // come from.
    const QString overTable = s.arg(QStringLiteral("(SELECT * FROM 账)"));
    const QString overHeld = s.arg(QStringLiteral("(SELECT * FROM ") + table + where + QLatin1Char(')'));
    // The text offered is exactly the text run next, with the key bound to its one parameter.
    ASSERT_TRUE(held->offer(db, overHeld)) << db.lastError().toStdString();
    EXPECT_EQ(rowsOf(overHeld, {held->key()}), rowsOf(overTable));
  }
  // Rows let go of are read as none.
  const qint64 key = held->key();
  const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table + where;
  held.reset();
  EXPECT_EQ(rowsOf(sql, {key}), (QList<QVariantList>{{0}}));
}

// Rows that cannot stand for the table's are not held.
TEST_F(HeldRowsTest, RowsThatCannotStandForTheTablesAreRefused) {
  const QStringList columns = {"ID", "户名", "笔数", "金额"};
  struct Case {
    const char *what;
    QStringList columns;
    QVariantList row;
  };
  // Each case breaks one thing; the first keeps four columns and four values, so only the unknown
  // name can cause the refusal.
  const QList<Case> cases = {
      {"a column the table lacks", {"ID", "户名", "别名", "金额"}, {qlonglong(1), "a", "b", 1.0}},
      {"no ID", {"户名", "笔数", "金额"}, {"a", qlonglong(1), 1.0}},
      {"an ID that is not a whole number", columns, {"1", "a", qlonglong(1), 1.0}},
      {"a value SQLite does not store", columns, {qlonglong(1), QDate(2024, 3, 1), qlonglong(1), 1.0}},
      {"fewer values than columns", columns, {qlonglong(1), "a"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(HeldRows::hold(db, QStringLiteral("账"), c.columns, {c.row}), nullptr) << c.what;
  // Here the row itself is well formed; what differs is the table's own column named tq_held_key.
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE 旁 (ID INTEGER PRIMARY KEY, tq_held_key TEXT)")));
  EXPECT_EQ(HeldRows::hold(db, QStringLiteral("旁"), {"ID", "tq_held_key"}, {{qlonglong(1), "a"}}), nullptr);
}

} // namespace
