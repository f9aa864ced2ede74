// The structural changes of the data tables as they reach the account set:
// what follows a rename or a delete, names refused, and failures that leave
// everything as it was.
#include "datatables/data_table_operations.h"
#include "platform/db/schema.h"

#include "data_table_fixture.h"

namespace tq {
namespace {

using datatables::DataTableOperations;

// Runs table and column operations against a real account set and checks the result in the
// database itself. Before each test the fixture is filled with two tables, template elements
// linked to them, a sort, page settings and a filter scheme, so that whatever hangs on a name has
// a row to follow or lose. Tests for successful operations query those rows directly. Tests for
// refused or failing ones take a snapshot first, run the operations and compare a second snapshot,
// which covers catalogue rows as well as the physical schema.
class DataTableOperationsTest : public test::DataTableFixture {
protected:
  // The base call has to come first: it opens the account set that db() and makeTable work on.
  void SetUp() override {
    test::DataTableFixture::SetUp();
    makeTable(QStringLiteral("客户"), {QStringLiteral("编码"), QStringLiteral("名称")}, 0);
    makeTable(QStringLiteral("商品"), {QStringLiteral("名称")}, 1);
    // The first row of a new table gets ID 1. The tests rely on that when they read cell 1 and
    // expect the next row to be 2.
    addRow(QStringLiteral("客户"), {QStringLiteral("编码"), QStringLiteral("名称")},
           {QStringLiteral("A01"), QStringLiteral("甲公司")});
    // Elements linked to the two tables, and one linked to nothing.
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', '收据')")))
        << db().lastError().toStdString();
    // e1 and e2 cover both columns of 客户. e3 uses the same column name in another table, which
    // exposes a rewrite that matches on the column alone, and e4 must survive every operation
    // untouched.
    for (const auto &[element, table, column] :
         {std::tuple{"e1", "客户", "名称"}, std::tuple{"e2", "客户", "编码"},
          std::tuple{"e3", "商品", "名称"}, std::tuple{"e4", "<无>", "<无>"}})
      ASSERT_TRUE(db().exec(
          QStringLiteral(
              "INSERT INTO 模板明细表 (票据模板名称, 控件名称, 关联表名, 关联列名) VALUES ('收据', ?, ?, ?)"),
          {QString::fromUtf8(element), QString::fromUtf8(table), QString::fromUtf8(column)}))
          << db().lastError().toStdString();
    // 资料排序 points to a column by the ID of its catalogue row, not by its name, so the ID has to be
    // looked up after makeTable has inserted it.
    const qint64 nameId =
        db().scalar(QStringLiteral("SELECT ID FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '名称'"))
            .toLongLong();
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 资料排序 (表名, 列名ID, 排序) VALUES ('客户', ?, 'DESC')"), {nameId}));
    // Page settings and filter schemes are keyed by the text "资料表 - " plus the table name, so a
    // table rename has to rewrite this string too.
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 页面设置 (所属窗体, 上) VALUES ('资料表 - 客户', 12)")));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 过滤方案 (所属窗体) VALUES ('资料表 - 客户')")));
  }

  // One line per element, such as "e1:客户.名称". Sorting by element name fixes the order, so tests
  // can compare whole lists or take the first entry.
  QStringList links() {
    QStringList out;
    const auto rows =
        db().select(QStringLiteral("SELECT 控件名称, 关联表名, 关联列名 FROM 模板明细表 ORDER BY 控件名称"));
    for (int i = 0; rows && i < rows->size(); ++i)
      out << QStringLiteral("%1:%2.%3")
                 .arg(rows->value(i, 0).toString(), rows->value(i, 1).toString(),
                      rows->value(i, 2).toString());
    return out;
  }
  // Returns the first value of the query as an integer, so it serves for plain stored numbers such
  // as 上 = 12 as well as for counts.
  int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
  // Everything an operation may touch, to compare before and after.
  QStringList snapshot() {
    QStringList out = links();
    for (const QString &sql :
         {QStringLiteral("SELECT 表名 || '/' || 列名 || '/' || 排序 FROM 资料总表 ORDER BY ID"),
          QStringLiteral("SELECT 表名 || '/' || 列名ID FROM 资料排序"),
          QStringLiteral("SELECT 所属窗体 FROM 页面设置"), QStringLiteral("SELECT 所属窗体 FROM 过滤方案")}) {
      // Catalogue lines look like "客户/编码/1", sort lines like "客户/" plus the column's ID.
      const auto rows = db().select(sql);
      for (int i = 0; rows && i < rows->size(); ++i)
        out << rows->value(i, 0).toString();
    }
    // The physical schema is listed next to the catalogue, as "资料表_客户.编码", because a failed
    // operation could restore one and leave the other changed.
    for (const QString &t : db::tables(db()))
      for (const db::ColumnInfo &c : db::columns(db(), t))
        out << t + QLatin1Char('.') + c.name;
    return out;
  }
};

TEST_F(DataTableOperationsTest, RenamingATableCarriesItsLinksSortAndSettingsOnly) {
  DataTableOperations ops(db());
  ASSERT_TRUE(ops.renameTable(QStringLiteral("客户"), QStringLiteral("顾客")))
      << ops.lastError().toStdString();
  EXPECT_EQ(links(), (QStringList{"e1:顾客.名称", "e2:顾客.编码", "e3:商品.名称", "e4:<无>.<无>"}));
  EXPECT_FALSE(db::hasTable(db(), QStringLiteral("资料表_客户")));
  EXPECT_EQ(cell(QStringLiteral("顾客"), QStringLiteral("名称"), 1).toString(), QStringLiteral("甲公司"));
  // Three rows: the one for ID and one each for 编码 and 名称.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 资料总表 WHERE 表名 = '顾客'")), 3);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 资料排序 WHERE 表名 = '顾客'")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT 上 FROM 页面设置 WHERE 所属窗体 = '资料表 - 顾客'")), 12);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 过滤方案 WHERE 所属窗体 = '资料表 - 顾客'")), 1);
  // The key and its counter go along: a new row continues after the old ones.
  EXPECT_EQ(addRow(QStringLiteral("顾客"), {QStringLiteral("编码")}, {QStringLiteral("A02")}), 2);
}

TEST_F(DataTableOperationsTest, RenamingAColumnKeepsItsCatalogueRowAndRewritesOnlyItsLinks) {
  // Read before the rename and compared afterwards. A row deleted and inserted again would get
  // another ID, and the sort stored under 列名ID would lose its column.
  const qint64 id =
      db().scalar(QStringLiteral("SELECT ID FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '名称'"))
          .toLongLong();
  DataTableOperations ops(db());
  ASSERT_TRUE(ops.renameColumn(QStringLiteral("客户"), QStringLiteral("名称"), QStringLiteral("全称")));
  // 商品 has a column 名称 too: its element keeps the old name.
  EXPECT_EQ(links(), (QStringList{"e1:客户.全称", "e2:客户.编码", "e3:商品.名称", "e4:<无>.<无>"}));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT ID FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '全称'"))
                .toLongLong(),
            id);
  QStringList physical;
  for (const db::ColumnInfo &c : db::columns(db(), QStringLiteral("资料表_客户")))
    physical << c.name;
  // The renamed column also keeps its position, third after ID and 编码.
  EXPECT_EQ(physical, (QStringList{"ID", "编码", "全称"}));
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("全称"), 1).toString(), QStringLiteral("甲公司"));
}

TEST_F(DataTableOperationsTest, DeletingRemovesWhatWasKeptUnderTheNameAndLeavesLinks) {
  DataTableOperations ops(db());
  ASSERT_TRUE(ops.dropColumns(QStringLiteral("客户"), {QStringLiteral("编码"), QStringLiteral("名称")}));
  EXPECT_EQ(db::columns(db(), QStringLiteral("资料表_客户")).size(), 1);
  // The only sort row belonged to 名称, so it goes with that column.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 资料排序")), 0);
  // What remains is the catalogue row for ID; the table itself still exists until deleteTable.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 资料总表 WHERE 表名 = '客户'")), 1);

  ASSERT_TRUE(ops.deleteTable(QStringLiteral("客户")));
  EXPECT_FALSE(db::hasTable(db(), QStringLiteral("资料表_客户")));
  for (const QString &sql :
       {QStringLiteral("SELECT count(*) FROM 资料总表 WHERE 表名 = '客户'"),
        QStringLiteral("SELECT count(*) FROM 页面设置 WHERE 所属窗体 = '资料表 - 客户'"),
        QStringLiteral("SELECT count(*) FROM 过滤方案 WHERE 所属窗体 = '资料表 - 客户'")})
    EXPECT_EQ(count(sql), 0) << sql.toStdString();
  // The link still names a table and column that are both gone.
  EXPECT_EQ(links().first(), QStringLiteral("e1:客户.名称"));
}

TEST_F(DataTableOperationsTest, ACopyHasItsOwnAutonumberKeyAndCataloguePlace) {
  // Sets both flags on the source so that the copy can show the difference: 保护 is carried over, 分类
  // is not.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 保护 = -1, 分类 = -1 WHERE 表名 = '客户'")));
  DataTableOperations ops(db());
  // The third argument decides whether the rows are copied. With true the copy holds row 1 and
  // numbers on from 2; with false it is empty and starts at 1.
  ASSERT_TRUE(ops.copyTable(QStringLiteral("客户"), QStringLiteral("客户2"), true, 2));
  ASSERT_TRUE(ops.copyTable(QStringLiteral("客户"), QStringLiteral("空客户"), false, 3));
  EXPECT_EQ(cell(QStringLiteral("客户2"), QStringLiteral("名称"), 1).toString(), QStringLiteral("甲公司"));
  EXPECT_EQ(addRow(QStringLiteral("客户2"), {QStringLiteral("编码")}, {QStringLiteral("A02")}), 2);
  EXPECT_EQ(addRow(QStringLiteral("空客户"), {QStringLiteral("编码")}, {QStringLiteral("B01")}), 1);
  // makeTable sets 表排序 on the ID row only, yet all three rows of the copy must carry 2.
  EXPECT_EQ(
      count(QStringLiteral("SELECT count(*) FROM 资料总表 WHERE 表名 = '客户2' AND 表排序 = 2 AND 保护 <> 0 "
                           "AND coalesce(分类, 0) = 0")),
      3);
}

TEST_F(DataTableOperationsTest, AFailureHalfWayLeavesEverythingAsItWas) {
  // Physical tables and columns the catalogue does not know make the schema
  // step fail after the catalogue step has run.
  ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE \"资料表_占用\" (ID INTEGER)")));
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"资料表_客户\" ADD COLUMN 地址 TEXT")));
  // Taken after the two obstacles are in place, since they belong to the state that must be
  // preserved.
  const QStringList before = snapshot();
  DataTableOperations ops(db());
  struct Case {
    const char *what;
    std::function<bool()> run;
  };
  // The cases share one database and run in order, so each relies on the one before having left
  // everything unchanged.
  const Case cases[] = {
      {"rename table", [&] { return ops.renameTable(QStringLiteral("客户"), QStringLiteral("占用")); }},
      {"copy table", [&] { return ops.copyTable(QStringLiteral("客户"), QStringLiteral("占用"), true, 5); }},
      {"new table", [&] { return ops.createTable(QStringLiteral("占用"), 5); }},
      {"new column", [&] { return ops.addColumn(QStringLiteral("客户"), QStringLiteral("地址")); }},
      {"rename column",
       [&] {
         return ops.renameColumn(QStringLiteral("客户"), QStringLiteral("名称"), QStringLiteral("地址"));
       }},
      {"drop columns",
       [&] {
         // One column exists and the other does not: the list fails as a whole, and 名称 must still
         // be there.
         return ops.dropColumns(QStringLiteral("客户"), {QStringLiteral("名称"), QStringLiteral("无此列")});
       }},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(c.run()) << c.what;
    EXPECT_FALSE(ops.lastError().isEmpty()) << c.what;
    EXPECT_EQ(snapshot().join(u'\n').toStdString(), before.join(u'\n').toStdString()) << c.what;
    // The snapshot reads through the same database object and cannot reveal a transaction left
    // open, in which the next case would then run.
    EXPECT_FALSE(db().inTransaction()) << c.what;
  }
}

TEST_F(DataTableOperationsTest, NamesThatCannotStandInTheFileAreRefusedBeforeAnyChange) {
  const QStringList before = snapshot();
  DataTableOperations ops(db());
  // 61 characters plus the four of 资料表_ make 65, against a limit of 64. Cut by one further down,
  // the name comes to exactly 64 and is accepted.
  const QString tooLong(64 - 3, QChar(u'表')); // with the prefix 资料表_ one over
  const QStringList bad{QStringLiteral("a.b"), QStringLiteral("a!b"),  QStringLiteral("a`b"),
                        QStringLiteral(" a"),  QStringLiteral("a[b]"), QStringLiteral("a\"b"),
                        QStringLiteral("a\tb")};
  for (const QString &name : bad + QStringList{tooLong}) {
    EXPECT_FALSE(ops.createTable(name, 5)) << name.toStdString();
    EXPECT_FALSE(ops.renameTable(QStringLiteral("客户"), name)) << name.toStdString();
  }
  // Column names carry no prefix, so here 65 characters are needed to be one over.
  for (const QString &name : bad + QStringList{QString(65, QChar(u'列'))}) {
    EXPECT_FALSE(ops.addColumn(QStringLiteral("客户"), name)) << name.toStdString();
    EXPECT_FALSE(ops.renameColumn(QStringLiteral("客户"), QStringLiteral("名称"), name))
        << name.toStdString();
  }
  // A single comparison after all the attempts is enough, as any name let through would have left
  // a trace in the catalogue or schema.
  EXPECT_EQ(snapshot().join(u'\n').toStdString(), before.join(u'\n').toStdString());
  // One under the limit, and a blank inside a name, are taken.
  EXPECT_TRUE(ops.createTable(tooLong.left(tooLong.size() - 1), 5)) << ops.lastError().toStdString();
  EXPECT_TRUE(ops.addColumn(QStringLiteral("客户"), QStringLiteral("联系 人")));
}

} // namespace
} // namespace tq
