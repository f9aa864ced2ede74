// Schema operations: create, change, rename, copy and drop tables and columns.
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace tq::db;

namespace {

// Runs the schema functions against a real database file and checks both the resulting definition
// and the rows, keys and counter behind it. The fixture builds a parent table and a child that
// cascades from it, so an operation that rebuilds or renames one table can be seen to damage the
// other. Each test gets its own fixture, so changes in one never reach the next. The expected
// numbers in the tests come from the rows inserted in SetUp, so changing those rows means working
// the numbers out again.
struct SchemaTest : ::testing::Test {
  tq::test::TempFolder folder;
  // Declared after the folder so that it is destroyed first, before the folder that holds its
  // file.
  Database db;

  void SetUp() override {
    ASSERT_TRUE(db.create(folder.file(QStringLiteral("s.P17")), QStringLiteral("pw")));
    // A parent with a child that cascades, as templates and their elements do.
    ASSERT_TRUE(createTable(db, {QStringLiteral("票据查询_发票"),
                                 {{QStringLiteral("ID"), columnType(JetType::Counter)},
                                  {QStringLiteral("金额"), textType(255)},
                                  {QStringLiteral("备注"), columnType(JetType::Memo)}},
                                 {},
                                 {},
                                 {},
                                 {{QStringLiteral("ix_备注"), {QStringLiteral("备注")}}}}));
    ASSERT_TRUE(createTable(db, {QStringLiteral("明细"),
                                 {{QStringLiteral("ID"), columnType(JetType::Counter)},
                                  {QStringLiteral("票据ID"), columnType(JetType::Long)}},
                                 {},
                                 {},
                                 {{{QStringLiteral("票据ID")},
                                   QStringLiteral("票据查询_发票"),
                                   {QStringLiteral("ID")},
                                   QStringLiteral("CASCADE"),
                                   QStringLiteral("CASCADE")}}}));
    // The rows get IDs 1 to 4 in this order. Both columns hold the same text, so after 金额 is
    // converted, 备注 still shows what was stored.
    for (const char *v : {"12.50", "007", "abc", "3"})
      db.exec(QStringLiteral("INSERT INTO 票据查询_发票 (金额, 备注) VALUES (?, ?)"),
              {QString::fromLatin1(v), QString::fromLatin1(v)});
    // The last rows go, so the counter stands above the highest key.
    db.exec(QStringLiteral("INSERT INTO 票据查询_发票 (金额) VALUES ('x'), ('y')"));
    // IDs 5 and 6 were used and are gone: the highest key is 4, but the next one must be 7.
    db.exec(QStringLiteral("DELETE FROM 票据查询_发票 WHERE ID > 4"));
    // Three child rows, with none for parent 3. Deleting parent 1 must leave two.
    db.exec(QStringLiteral("INSERT INTO 明细 (票据ID) VALUES (1), (2), (4)"));
  }

  // Gives the first column of each row as text, in query order. The result is dereferenced
  // unchecked, so the SQL must be a query that succeeds.
  QStringList column(const QString &sql) {
    QStringList out;
    const auto rows = db.select(sql);
    for (const auto &r : rows->values)
      out << r.at(0).toString();
    return out;
  }
};

TEST_F(SchemaTest, ChangingAColumnTypeRebuildsTheTableWhole) {
  ASSERT_TRUE(changeColumnType(db, QStringLiteral("票据查询_发票"), QStringLiteral("金额"),
                               columnType(JetType::Double)))
      << db.lastError().toStdString();
  const auto cols = columns(db, QStringLiteral("票据查询_发票"));
  ASSERT_EQ(cols.size(), 3);
  EXPECT_EQ(cols[0].name, QStringLiteral("ID"));
  EXPECT_EQ(cols[0].type.type, JetType::Counter);
  EXPECT_EQ(cols[1].name, QStringLiteral("金额"));
  EXPECT_EQ(cols[1].type.type, JetType::Double);
  EXPECT_EQ(cols[2].name, QStringLiteral("备注"));
  // Rows, their order and keys stay; numbers become numbers, other text stays.
  const auto rows =
      db.select(QStringLiteral("SELECT ID, 金额, typeof(金额), 备注 FROM 票据查询_发票 ORDER BY ID"));
  ASSERT_EQ(rows->size(), 4);
  EXPECT_EQ(rows->value(0, 1).toDouble(), 12.5);
  EXPECT_EQ(rows->value(0, 2).toString(), QStringLiteral("real"));
  // SQLite lets a numeric column hold text, so a value that is no number can survive the
  // conversion.
  EXPECT_EQ(rows->value(2, 1).toString(), QStringLiteral("abc"));
  EXPECT_EQ(rows->value(1, 3).toString(), QStringLiteral("007"));
  EXPECT_EQ(rows->value(3, 0).toInt(), 4);
  // The index and the next counter value survive; the child rows too.
  EXPECT_EQ(tableDef(db, QStringLiteral("票据查询_发票")).indexes.size(), 1);
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 票据查询_发票 (金额) VALUES (1)")));
  // A counter restarted from the highest remaining key would give 5 here.
  EXPECT_EQ(db.lastInsertId(), 7);
  // With foreign keys on, SQLite's DROP TABLE first deletes the rows, which would cascade into 明细
  // if the rebuild dropped the old parent that way.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM 明细")).toInt(), 3);
  // The relation still holds after the rebuild.
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM 票据查询_发票 WHERE ID = 1")));
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM 明细")).toInt(), 2);
  // This setting belongs to the connection, not the file, so it must be on again once the rebuild
  // ends.
  EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

TEST_F(SchemaTest, ColumnsAreAddedDroppedAndRenamed) {
  const QString t = QStringLiteral("票据查询_发票");
  ASSERT_TRUE(addColumn(db, t, {QStringLiteral("出票"), textType(1)}));
  // The trailing -1 is the value that rows already in the table read for the new column.
  ASSERT_TRUE(addColumn(db, t, {QStringLiteral("显示"), columnType(JetType::YesNo), true, -1}));
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT 显示 FROM 票据查询_发票 WHERE ID = 1")).toInt(), -1);
  EXPECT_FALSE(addColumn(db, t, {QStringLiteral("号"), columnType(JetType::Counter)}));
  EXPECT_FALSE(addColumn(db, t, {QStringLiteral("出票"), textType(1)})) << "duplicate name";

  ASSERT_TRUE(renameColumn(db, t, QStringLiteral("出票"), QStringLiteral("作废")));
  ASSERT_TRUE(renameColumn(db, t, QStringLiteral("备注"), QStringLiteral("说明")));
  // SQLite's own DROP COLUMN refuses an indexed column, so the index has to go as well.
  ASSERT_TRUE(dropColumn(db, t, QStringLiteral("说明"))) << db.lastError().toStdString(); // indexed column
  QStringList names;
  for (const ColumnInfo &c : columns(db, t))
    names << c.name;
  // A renamed column keeps its place, and added ones go to the end.
  EXPECT_EQ(names, (QStringList{"ID", "金额", "作废", "显示"}));
  EXPECT_TRUE(tableDef(db, t).indexes.isEmpty());
  EXPECT_EQ(column(QStringLiteral("SELECT 金额 FROM 票据查询_发票 ORDER BY ID")),
            (QStringList{"12.50", "007", "abc", "3"}));
  EXPECT_FALSE(dropColumn(db, t, QStringLiteral("没有")));

  // A letter-case change alone is a rename too.
  ASSERT_TRUE(addColumn(db, t, {QStringLiteral("abc"), textType(10)}));
  // SQLite compares column names without case, so the old name must not count as a duplicate of
  // the new one.
  ASSERT_TRUE(renameColumn(db, t, QStringLiteral("abc"), QStringLiteral("ABC")));
  EXPECT_EQ(columns(db, t).last().name, QStringLiteral("ABC"));
}

TEST_F(SchemaTest, TablesAreRenamedCopiedAndDropped) {
  ASSERT_TRUE(renameTable(db, QStringLiteral("票据查询_发票"), QStringLiteral("票据查询_收据")));
  EXPECT_FALSE(hasTable(db, QStringLiteral("票据查询_发票")));
  // The relation follows the rename.
  EXPECT_EQ(tableDef(db, QStringLiteral("明细")).foreignKeys.first().refTable,
            QStringLiteral("票据查询_收据"));
  // Renaming a table to its own name succeeds.
  ASSERT_TRUE(renameTable(db, QStringLiteral("明细"), QStringLiteral("明细")));

  // Without the last argument only the structure is copied, hence no rows.
  ASSERT_TRUE(copyTable(db, QStringLiteral("票据查询_收据"), QStringLiteral("批量套打_收据")));
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM 批量套打_收据")).toInt(), 0);
  const auto cols = columns(db, QStringLiteral("批量套打_收据"));
  ASSERT_EQ(cols.size(), 3);
  EXPECT_EQ(cols[0].type.type, JetType::Counter);
  EXPECT_EQ(cols[1].type, textType(255));

  ASSERT_TRUE(copyTable(db, QStringLiteral("票据查询_收据"), QStringLiteral("副本"), true));
  EXPECT_EQ(column(QStringLiteral("SELECT ID FROM 副本 ORDER BY ID")), (QStringList{"1", "2", "3", "4"}));
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 副本 (金额) VALUES ('n')")));
  // The copy takes over the counter position too: 7, although its highest key is 4.
  EXPECT_EQ(db.lastInsertId(), 7);

  // The order counts: the renamed table stays first and the copies follow in the order they were
  // made.
  EXPECT_EQ(tables(db), (QStringList{"票据查询_收据", "明细", "批量套打_收据", "副本"}));
  ASSERT_TRUE(dropTable(db, QStringLiteral("副本")));
  EXPECT_FALSE(dropTable(db, QStringLiteral("副本")));
  EXPECT_FALSE(hasTable(db, QStringLiteral("副本")));
}

TEST_F(SchemaTest, AFailedOperationLeavesTheSchemaAsItWas) {
  const auto before = tableDef(db, QStringLiteral("明细")).columns.size();
  // Refused because the child already has a column named ID.
  EXPECT_FALSE(renameColumn(db, QStringLiteral("明细"), QStringLiteral("票据ID"), QStringLiteral("ID")));
  EXPECT_FALSE(
      changeColumnType(db, QStringLiteral("明细"), QStringLiteral("无"), columnType(JetType::Double)));
  EXPECT_EQ(tableDef(db, QStringLiteral("明细")).columns.size(), before);
  // A transaction left open by a failure would take in whatever the connection writes next.
  EXPECT_FALSE(db.inTransaction());
}

} // namespace
