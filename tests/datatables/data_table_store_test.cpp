// How data tables are listed, sorted and patched, and how their rows are
// saved: what the window and the pickers read from the catalogue.
#include "datatables/data_table_records.h"
#include "datatables/data_table_store.h"
#include "platform/db/schema.h"

#include "data_table_fixture.h"

namespace tq::datatables {
namespace {

// Checks catalogue reading, sort clauses and batch saving against the fixture's database. The
// fixture tests build tables with makeTable, change catalogue or data rows directly with SQL, then
// compare what the store or the records object answers. Flags and table order sit in 资料总表 and sort
// keys in 资料排序, so the SQL must run before the call that reads them. Saves are judged by reading
// the table back, not by looking at the recordset.
class DataTableStoreTest : public test::DataTableFixture {};

TEST_F(DataTableStoreTest, TablesComeInTableOrderWithoutThoseLackingATableRowOrOrder) {
  // Creation order is 乙, 甲, 丙 but the table orders are 1, 0, 2, so a listing by creation would
  // fail the comparison below.
  makeTable(QStringLiteral("乙"), {QStringLiteral("A")}, 1);
  makeTable(QStringLiteral("甲"), {QStringLiteral("A")}, 0);
  makeTable(QStringLiteral("丙"), {QStringLiteral("A")}, 2);
  makeTable(QStringLiteral("无序"), {QStringLiteral("A")}, 3);
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 表排序 = NULL WHERE 表名 = '无序'")));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 保护 = -1 WHERE 表名 = '丙'")));
  const QList<DataTableEntry> tables = DataTableStore(db()).tables();
  QStringList names;
  for (const DataTableEntry &t : tables)
    names << t.name;
  EXPECT_EQ(names, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
  EXPECT_TRUE(tables.at(2).isProtected);
  EXPECT_FALSE(tables.at(0).isProtected);
}

TEST_F(DataTableStoreTest, SortClauseTakesStoredKeysInOrderAndSkipsStaleOrUnsafeOnes) {
  makeTable(QStringLiteral("客户"), {QStringLiteral("名称"), QStringLiteral("编码")});
  makeTable(QStringLiteral("其他"), {QStringLiteral("X")}, 1);
  DataTableStore store(db());
  EXPECT_EQ(store.sortClause(QStringLiteral("客户")), QStringLiteral(" ORDER BY ID ASC"));

  // A sort key refers to its column by the ID of that column's row in 资料总表, so the lookup needs
  // both table and column name.
  auto idOf = [&](const QString &table, const QString &column) {
    return db().scalar(QStringLiteral("SELECT ID FROM 资料总表 WHERE 表名 = ? AND 列名 = ?"),
                       {table, column});
  };
  // The ASSERT inside leaves only this lambda: a failed insert marks the test as failed, but the
  // body carries on.
  auto key = [&](const QVariant &columnId, const QString &direction) {
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 资料排序 (表名, 列名ID, 排序) VALUES ('客户', ?, ?)"),
                          {columnId, direction}));
  };
  key(idOf(QStringLiteral("客户"), QStringLiteral("编码")), QStringLiteral("DESC"));
  // A key left behind on another table's column, and a direction that is
  // not one: neither reaches the statement.
  key(idOf(QStringLiteral("其他"), QStringLiteral("X")), QStringLiteral("ASC"));
  key(idOf(QStringLiteral("客户"), QStringLiteral("名称")), QStringLiteral("ASC; DROP TABLE x"));
  // This is the same column as the rejected key before it: skipping a bad key must not block a
  // later good one. The lower-case direction is accepted and comes out as ASC.
  key(idOf(QStringLiteral("客户"), QStringLiteral("名称")), QStringLiteral("asc"));
  EXPECT_EQ(store.sortClause(QStringLiteral("客户")), QStringLiteral(" ORDER BY \"编码\" DESC,\"名称\" ASC"));

  DataTableRecords records(db());
  addRow(QStringLiteral("客户"), {QStringLiteral("编码")}, {QStringLiteral("001")});
  addRow(QStringLiteral("客户"), {QStringLiteral("编码")}, {QStringLiteral("002")});
  ASSERT_TRUE(records.load(QStringLiteral("客户"))) << records.lastError().toStdString();
  // Field 0 is ID, 1 is 名称 and 2 is 编码. The row with 002 was added second, so finding it first
  // shows that load applies the stored DESC key.
  EXPECT_EQ(records.recordset().value(0, 2).toString(), QStringLiteral("002"));
}

TEST_F(DataTableStoreTest, ClassificationColumnIsAddedOnlyWhenTheCatalogueLacksIt) {
  auto hasIt = [&] {
    for (const db::ColumnInfo &c : db::columns(db(), QStringLiteral("资料总表")))
      if (c.name == QStringLiteral("分类"))
        return true;
    return false;
  };
  DataTableStore store(db());
  ASSERT_TRUE(hasIt());
  // The whole definition is kept as text, so the next call is shown to leave every part of an
  // already complete catalogue alone.
  const QString before = db::createTableSql(db::tableDef(db(), QStringLiteral("资料总表")));
  EXPECT_TRUE(store.ensureClassificationColumn());
  EXPECT_EQ(db::createTableSql(db::tableDef(db(), QStringLiteral("资料总表"))), before);

  makeTable(QStringLiteral("客户"), {QStringLiteral("A")});
  ASSERT_TRUE(db::dropColumn(db(), QStringLiteral("资料总表"), QStringLiteral("分类")));
  EXPECT_TRUE(store.ensureClassificationColumn());
  EXPECT_TRUE(hasIt());
  // 客户 was catalogued before the column was dropped, so its rows get the new column with no flag
  // set and count as unclassified.
  EXPECT_TRUE(store.classificationColumns(QStringLiteral("客户")).isEmpty());
}

TEST_F(DataTableStoreTest, YesNoFlagsReadAsAnythingButZero) {
  makeTable(QStringLiteral("客户"), {QStringLiteral("A"), QStringLiteral("B")});
  // The flags are 1 here and -1 in other tests; both must read as yes.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 无重复 = 1, 分类 = 1 WHERE 列名 = 'B'")));
  DataTableStore store(db());
  EXPECT_TRUE(store.isUniqueColumn(QStringLiteral("客户"), QStringLiteral("B")));
  EXPECT_FALSE(store.isUniqueColumn(QStringLiteral("客户"), QStringLiteral("A")));
  EXPECT_EQ(store.classificationColumns(QStringLiteral("客户")), QStringList{QStringLiteral("B")});
}

TEST(DataTableRecordsTest, DuplicateSearchFindsTheFirstOtherRowWithoutCase) {
  const QStringList texts{QStringLiteral("a"), QStringLiteral("001"), QStringLiteral("001"),
                          QStringLiteral(""),  QStringLiteral("Abc"), QStringLiteral("")};
  struct Case {
    int row;
    int found;
  };
  // Rows count from zero. Row 2 finds the earlier 001 at 1, while row 1 passes over itself and
  // finds 2. Row 3 is empty and finds nothing although row 5 is empty too: blanks are not
  // duplicates.
  const Case cases[] = {{2, 1}, {1, 2}, {4, -1}, {0, -1}, {3, -1}};
  for (const Case &c : cases)
    EXPECT_EQ(DataTableRecords::findDuplicate(texts, c.row), c.found) << c.row;
  EXPECT_EQ(
      DataTableRecords::findDuplicate({QStringLiteral("ABC"), QStringLiteral("x"), QStringLiteral("abc")}, 2),
      0);
  // The number is printed as given, so a caller holding findDuplicate's zero-based result must add
  // one first.
  EXPECT_EQ(DataTableRecords::duplicateMessage(QStringLiteral("编码"), QStringLiteral("001"), 3),
            QStringLiteral("列【编码】已设置了无重复,【001】内容已在第3行存在！"));
}

TEST_F(DataTableStoreTest, SaveWritesOverAnotherUsersChangeAndReportsWhatItCannotWrite) {
  makeTable(QStringLiteral("客户"), {QStringLiteral("A"), QStringLiteral("B")});
  const qint64 id = addRow(QStringLiteral("客户"), {QStringLiteral("A"), QStringLiteral("B")},
                           {QStringLiteral("old"), QStringLiteral("b")});
  DataTableRecords records(db());
  ASSERT_TRUE(records.load(QStringLiteral("客户")));
  ASSERT_TRUE(records.recordset().setValue(0, 1, QStringLiteral("mine")));
  // Both fields change behind the loaded recordset, but only A was edited in it.
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE \"资料表_客户\" SET A = 'theirs', B = 'theirs' WHERE ID = ?"), {id}));
  EXPECT_TRUE(records.saveBatch()) << records.lastError().toStdString();
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("A"), id).toString(), QStringLiteral("mine"));
  // B keeps the other user's value because the save writes only edited fields, not the whole row.
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("B"), id).toString(), QStringLiteral("theirs"));

  // A value longer than the column holds stops the whole batch.
  const int added = records.addRecord();
  ASSERT_TRUE(records.recordset().setValue(added, 1, QStringLiteral("new")));
  ASSERT_TRUE(records.recordset().setValue(0, 2, QString(256, QLatin1Char('x'))));
  EXPECT_FALSE(records.saveBatch());
  EXPECT_TRUE(records.lastError().contains(QStringLiteral("255")));
  // Still one row: the added record is valid by itself, yet the overlong B in row 0 keeps it out
  // as well.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"资料表_客户\"")).toInt(), 1);
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("B"), id).toString(), QStringLiteral("theirs"));

  // A changed row that someone else deleted cannot be written: the save
  // fails whole and says so.
  ASSERT_TRUE(records.recordset().setValue(0, 2, QStringLiteral("b2")));
  // B is short again by now, so length can no longer be what makes the save fail.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"资料表_客户\" WHERE ID = ?"), {id}));
  EXPECT_FALSE(records.saveBatch());
  EXPECT_FALSE(records.lastError().isEmpty());
  // Zero rows means the deleted row was not recreated and the record added earlier was not
  // inserted on its own.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"资料表_客户\"")).toInt(), 0);
}

} // namespace
} // namespace tq::datatables

#include "datatables/data_table_layout.h"

namespace tq::datatables {
namespace {

// Checks the pure geometry without a window or database: outer rectangles are in pixels, while the
// grid, the tree and the mouse position are in twips, 15 to a pixel. A layout without room for its
// parts is reported as not valid.
TEST(DataTableLayoutTest, GridBesideTheTreeOrAloneAndTheRowUnderTheMouse) {
  const DataTableLayout alone = DataTableLayout::compute(918, 589, false);
  ASSERT_TRUE(alone.valid);
  EXPECT_EQ(alone.tabControl, QRect(0, 85, 918, 503));
  // For 918 by 589 this gives 13650 by 6930 twips: 60 is left free on each side and 1905 is taken
  // from the height.
  EXPECT_EQ(alone.grid, QRect(60, 15, 918 * 15 - 120, 589 * 15 - 1905));
  const DataTableLayout withTree = DataTableLayout::compute(918, 589, true);
  EXPECT_EQ(withTree.tree, QRect(60, 15, 4455, 589 * 15 - 1905));
  EXPECT_EQ(withTree.grid.left(), 4500);
  EXPECT_FALSE(DataTableLayout::compute(918, 86, false).valid);
  // 127 pixels are 1905 twips, exactly what is taken from the height, so the grid would be 0 high.
  EXPECT_FALSE(DataTableLayout::compute(918, 127, false).valid);

  // Header 300 twips, rows 300 twips (+15 for the line), 3 records.
  struct Case {
    // y is in twips; first is the topmost row shown, counted from one, and row 0 means no row.
    int y, first, row;
    bool editing;
  };
  // Rows repeat every 315 twips below the header: row 1 covers 300 to 615, so 610 hits it and 620
  // hits row 2. Three rows end at 1245, so 1240 is row 3 and 1250 is none. Scrolled to first 2, y
  // 310 is row 2; during editing nothing is highlighted.
  const Case cases[] = {{200, 1, 0, false},  {310, 1, 1, false},  {610, 1, 1, false}, {620, 1, 2, false},
                        {1250, 1, 0, false}, {1240, 1, 3, false}, {310, 2, 2, false}, {310, 1, 0, true}};
  for (const Case &c : cases)
    EXPECT_EQ(hoverRowAt(c.y, 300, 300, 3, c.first, c.editing), c.row) << c.y << " " << c.first;
}

} // namespace
} // namespace tq::datatables
