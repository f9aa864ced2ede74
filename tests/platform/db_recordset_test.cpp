// Client-side recordsets with batch updates, and the grid model over them.
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/db/schema.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace tq::db;

namespace {

const QString kPassword = QStringLiteral("pw");

// Members initialise in declaration order, so folder must stay above path, whose initialiser calls
// it. With db declared last, it is destroyed before the folder that holds its file. GoogleTest
// builds a new fixture for each test, so IDs and rows start over every time.
struct RecordsetTest : ::testing::Test {
  tq::test::TempFolder folder;
  QString path = folder.file(QStringLiteral("r.P17"));
  Database db;

  void SetUp() override {
    ASSERT_TRUE(db.create(path, kPassword));
    // Later tests lean on this layout: 项目名称 is unique, which the clash test needs, and 排序 and 启用
    // default to 0, which added rows pick up. SELECT * gives the indexes ID 0, 项目名称 1, 排序 2, 启用 3.
    ASSERT_TRUE(createTable(db, {QStringLiteral("凭证字"),
                                 {{QStringLiteral("ID"), columnType(JetType::Counter)},
                                  {QStringLiteral("项目名称"), textType(50), true},
                                  {QStringLiteral("排序"), columnType(JetType::Long), false, 0},
                                  {QStringLiteral("启用"), columnType(JetType::YesNo), false, 0}},
                                 {},
                                 {{QStringLiteral("项目名称")}}}));
    // The subquery counts the rows before its own insert, so 排序 runs 0, 1, 2, 3 while ID runs 1 to
    // 4.
    for (const char *name : {"记", "收", "付", "转"})
      db.exec(QStringLiteral("INSERT INTO 凭证字 (项目名称, 排序) VALUES (?, (SELECT count(*) FROM 凭证字))"),
              {QString::fromUtf8(name)});
  }

  QStringList names() {
    // Reads through db and not through a recordset, so it shows what has been written and no
    // pending edit. Ordering by ID keeps the result comparable as a fixed list.
    const auto rows = db.select(QStringLiteral("SELECT 项目名称 || ':' || 排序 FROM 凭证字 ORDER BY ID"));
    QStringList out;
    for (const auto &r : rows->values)
      out << r.at(0).toString();
    return out;
  }
};

TEST_F(RecordsetTest, EditsStayPendingUntilUpdateBatch) {
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM 凭证字 ORDER BY ID")));
  EXPECT_EQ(rs.baseTable(), QStringLiteral("凭证字"));
  ASSERT_EQ(rs.recordCount(), 4);
  rs.moveFirst();
  EXPECT_EQ(rs.value(QStringLiteral("项目名称")).toString(), QStringLiteral("记"));
  rs.moveNext();
  ASSERT_TRUE(rs.setValue(QStringLiteral("项目名称"), QStringLiteral("收款")));
  ASSERT_TRUE(rs.setValue(QStringLiteral("启用"), 1)); // a write of 1 is Yes
  // The last row is 转 at index 3. Once it is deleted, addNew puts the new row at that same index
  // and makes it current, so the setValue by name below lands on the new row.
  rs.moveLast();
  rs.deleteCurrent();
  rs.addNew();
  ASSERT_TRUE(rs.setValue(QStringLiteral("项目名称"), QStringLiteral("现")));
  EXPECT_EQ(names(), (QStringList{"记:0", "收:1", "付:2", "转:3"})) << "nothing written yet";
  EXPECT_TRUE(rs.hasPendingChanges());

  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_FALSE(rs.hasPendingChanges());
  EXPECT_EQ(names(), (QStringList{"记:0", "收款:1", "付:2", "现:0"}));
  // The edit above wrote 1, yet the file holds -1, the value a Yes takes in a YesNo column.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT 启用 FROM 凭证字 WHERE ID = 2")).toInt(), -1);
  // The added row reads back its key and column defaults.
  EXPECT_EQ(rs.value(3, rs.fieldIndex(QStringLiteral("id"))).toInt(), 5);
  // 排序 was never set on the added row, so this 0 can only have come from the column default.
  EXPECT_EQ(rs.value(3, rs.fieldIndex(QStringLiteral("排序"))).toInt(), 0);
}

TEST_F(RecordsetTest, AFailureInTheMiddleWritesNothingAndKeepsTheBatch) {
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT ID, 项目名称, 排序 FROM 凭证字 ORDER BY ID")));
  ASSERT_TRUE(rs.setValue(0, 1, QStringLiteral("甲")));
  ASSERT_TRUE(rs.setValue(1, 1, QStringLiteral("转"))); // clashes with row 3: UNIQUE fails
  ASSERT_TRUE(rs.setValue(3, 2, 9));
  // Deleting index 2 (付) moves 转, with its pending 9, from index 3 to 2. The added row then takes
  // index 3, so the setValue below names the new row and not 转.
  rs.deleteRow(2);
  rs.addRow();
  ASSERT_TRUE(rs.setValue(3, 1, QStringLiteral("新")));

  EXPECT_FALSE(rs.updateBatch());
  EXPECT_FALSE(rs.lastError().isEmpty());
  // The rename to 甲 would have succeeded alone, but it must not reach the file either: a batch is
  // written whole or not at all.
  EXPECT_EQ(names(), (QStringList{"记:0", "收:1", "付:2", "转:3"}));
  EXPECT_TRUE(rs.hasPendingChanges());
  EXPECT_EQ(rs.value(0, 1).toString(), QStringLiteral("甲"));

  // The user mends the clash and saves again.
  ASSERT_TRUE(rs.setValue(1, 1, QStringLiteral("乙")));
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  // The second save carries everything kept from the first: both renames, the 9 on 转, the delete
  // of 付 and the new row, not just the mended cell.
  EXPECT_EQ(names(), (QStringList{"甲:0", "乙:1", "转:9", "新:0"}));
}

TEST_F(RecordsetTest, ARowChangedOrDeletedByAnotherConnectionIsAConflict) {
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM 凭证字 ORDER BY ID")));
  Database other;
  ASSERT_TRUE(other.open(path, kPassword));
  // The recordset has already loaded this row as 记, so its idea of the original name is now out of
  // date.
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE 凭证字 SET 项目名称 = '别人改的' WHERE ID = 1")));

  ASSERT_TRUE(rs.setValue(0, 1, QStringLiteral("我改的")));
  ASSERT_TRUE(rs.setValue(2, 1, QStringLiteral("也改")));
  EXPECT_FALSE(rs.updateBatch());
  EXPECT_EQ(rs.conflictCount(), 1);
  EXPECT_TRUE(rs.isConflict(0));
  EXPECT_FALSE(rs.isConflict(2));
  // 也改 is missing although row 2 had no conflict, because one conflicting row holds back the whole
  // batch.
  EXPECT_EQ(names(), (QStringList{"别人改的:0", "收:1", "付:2", "转:3"}));
  EXPECT_TRUE(rs.hasPendingChanges());

  // A change to another column of that row does not clash with theirs.
  rs.cancelBatch();
  EXPECT_FALSE(rs.hasPendingChanges());
  ASSERT_TRUE(rs.setValue(0, 2, 7));
  EXPECT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  // Their name survives beside our 7, so saving writes the edited column and leaves the others
  // alone.
  EXPECT_EQ(names().first(), QStringLiteral("别人改的:7"));

  // Deleted meanwhile.
  ASSERT_TRUE(other.exec(QStringLiteral("DELETE FROM 凭证字 WHERE ID = 4")));
  rs.deleteRow(3);
  EXPECT_FALSE(rs.updateBatch());
  // A delete that finds its row already gone counts as a conflict, just as a clashing edit does.
  EXPECT_EQ(rs.conflictCount(), 1);
}

TEST_F(RecordsetTest, ResyncLetsOurValuesWinOverAnotherConnectionsChange) {
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM 凭证字 ORDER BY ID")));
  Database other;
  ASSERT_TRUE(other.open(path, kPassword));
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE 凭证字 SET 项目名称 = '别人改的', 排序 = 9 WHERE ID = 1")));
  ASSERT_TRUE(other.exec(QStringLiteral("DELETE FROM 凭证字 WHERE ID IN (3, 4)")));
  ASSERT_TRUE(rs.setValue(0, 1, QStringLiteral("我改的")));
  rs.deleteRow(3); // already gone: nothing left to do
  ASSERT_FALSE(rs.updateBatch());
  // The two are the rename of ID 1 and the delete of ID 4. ID 3 is gone from the file too, but the
  // recordset has no pending change on it, so it is not counted.
  EXPECT_EQ(rs.conflictCount(), 2);
  EXPECT_TRUE(rs.resyncConflicts());
  EXPECT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  // Ours wins only in the column we edited: the name is 我改的, while their 排序 of 9 stays.
  EXPECT_EQ(names(), (QStringList{"我改的:9", "收:1"}));

  // A changed row deleted meanwhile cannot be found again.
  ASSERT_TRUE(rs.setValue(2, 1, QStringLiteral("改已删的")));
  EXPECT_FALSE(rs.updateBatch());
  EXPECT_FALSE(rs.resyncConflicts());
  // A failed resync leaves the edit pending and still in conflict. The lost row is not inserted
  // anew, as the names below show.
  EXPECT_FALSE(rs.updateBatch());
  EXPECT_EQ(names(), (QStringList{"我改的:9", "收:1"}));
}

TEST_F(RecordsetTest, CancelBatchPutsEverythingBack) {
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM 凭证字 ORDER BY ID")));
  rs.setValue(0, 1, QStringLiteral("x"));
  rs.deleteRow(1);
  rs.addRow();
  rs.cancelBatch();
  ASSERT_EQ(rs.recordCount(), 4);
  QStringList seen;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext())
    seen << rs.value(QStringLiteral("项目名称")).toString();
  // One delete and one add already balance to 4 rows, so only the names in order show that the
  // edit, the delete and the add were all undone.
  EXPECT_EQ(seen, (QStringList{"记", "收", "付", "转"}));
  EXPECT_FALSE(rs.hasPendingChanges());
}

// Many rows at once, in any order, with repeats and rows out of range: the
// rest keep their order, an added row leaves no delete behind, the file
// loses just those rows, and a cancel brings them back in place.
TEST_F(RecordsetTest, DeletingManyRowsAtOnce) {
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM 凭证字 ORDER BY ID")));
  rs.addRow();
  ASSERT_TRUE(rs.setValue(4, 1, QStringLiteral("新")));
  // Indexes refer to the rows as they stand before the call: 0 记, 1 收, 2 付, 3 转, 4 新. The repeated
  // 2 counts once, -1 and 99 are ignored, and 收 and 转 remain.
  rs.deleteRows({4, 2, -1, 0, 2, 99});
  QStringList seen;
  for (int r = 0; r < rs.recordCount(); ++r)
    seen << rs.value(r, 1).toString();
  EXPECT_EQ(seen, (QStringList{"收", "转"}));
  // The argument is a column index. 新 is absent because it was never in the file, and 付 (index 2)
  // comes before 记 (index 0).
  EXPECT_EQ(rs.deletedValues(1), (QVariantList{QStringLiteral("付"), QStringLiteral("记")}));
  rs.cancelBatch();
  EXPECT_EQ(rs.recordCount(), 4);
  EXPECT_EQ(names(), (QStringList{"记:0", "收:1", "付:2", "转:3"}));
  seen.clear();
  for (int r = 0; r < rs.recordCount(); ++r)
    seen << rs.value(r, 1).toString();
  EXPECT_EQ(seen, (QStringList{"记", "收", "付", "转"}));

  rs.deleteRows({3, 0});
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_EQ(names(), (QStringList{"收:1", "付:2"}));
}

TEST_F(RecordsetTest, KeylessTablesAndExpressions) {
  ASSERT_TRUE(createTable(db, {QStringLiteral("对账设置"),
                               {{QStringLiteral("日期相同"), columnType(JetType::YesNo)},
                                {QStringLiteral("左右排列"), columnType(JetType::YesNo)}}}));
  db.exec(QStringLiteral("INSERT INTO 对账设置 VALUES (0, -1)"));
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT 日期相同, 左右排列, 日期相同 + 1 AS 计算 FROM 对账设置")));
  EXPECT_TRUE(rs.isUpdatable(0));
  // An expression has no column to write back to, so setValue on it must refuse.
  EXPECT_FALSE(rs.isUpdatable(2));
  EXPECT_FALSE(rs.setValue(0, 2, 5));
  ASSERT_TRUE(rs.setValue(0, 0, true));
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT 日期相同 FROM 对账设置")).toInt(), -1);

  // A join has no single base table: readable, not writable.
  Recordset joined;
  ASSERT_TRUE(joined.open(db, QStringLiteral("SELECT a.项目名称, b.左右排列 FROM 凭证字 a, 对账设置 b")));
  // Four rows of 凭证字 times the single row of 对账设置.
  EXPECT_EQ(joined.recordCount(), 4);
  EXPECT_FALSE(joined.isUpdatable(0));

  Recordset bad;
  EXPECT_FALSE(bad.open(db, QStringLiteral("SELECT * FROM 没有这个表")));
  EXPECT_FALSE(bad.lastError().isEmpty());
}

TEST_F(RecordsetTest, ModelShowsAndEditsTheRecordset) {
  Recordset rs;
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT ID, 项目名称, 启用 FROM 凭证字 ORDER BY ID")));
  // The model works on rs through a pointer, so rs is declared first and outlives it.
  RecordsetModel model(&rs);
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("项目名称"));
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("收"));
  EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(model.flags(model.index(1, 2)) & Qt::ItemIsUserCheckable);
  ASSERT_TRUE(model.setData(model.index(1, 2), Qt::Checked, Qt::CheckStateRole));
  ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("收入")));
  const int added = model.addRow();
  EXPECT_EQ(model.rowCount(), 5);
  model.setData(model.index(added, 1), QStringLiteral("新"));
  ASSERT_TRUE(model.updateBatch());
  // Finding the row by its new name checks both edits at once: 收入 was saved, and the ticked box
  // was stored as -1.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT 启用 FROM 凭证字 WHERE 项目名称 = '收入'")).toInt(), -1);
  // The new row's key is given by the file during the save, and the model shows it without the
  // recordset being reopened.
  EXPECT_EQ(model.data(model.index(added, 0)).toInt(), 5);
}

} // namespace
