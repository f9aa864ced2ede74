/*
 * Pins the SQL text and the bound values that QueryBuilder makes, then runs some of it on the
 * template 支票. The pieces are made apart and joined late: filterCondition() and treeCondition()
 * each give a text with its values, orderClause() gives plain text, and tableQuery() puts them
 * behind the table that the mode selects. Column names are checked against a list and written in
 * brackets, while filter and tree values travel as parameters in the order of their question
 * marks.
 */
#include "platform/db/recordset.h"
#include "query/query_builder.h"
#include "query_fixture.h"

#include <gtest/gtest.h>

namespace tq::query {
namespace {

// Lets the checks compare with plain literals and print readable text when they fail.
std::string s(const QString &t) {
  return t.toStdString();
}

TEST(QueryBuilder, OrderClauseFromSortRows) {
  struct Case {
    QList<SortRow> rows;
    QString clause;
  };
  // A row with no name or with an unknown direction is dropped whole; the direction is not
  // replaced by a default. When no row is left the order falls back to ID, so the clause is never
  // empty.
  const QList<Case> cases{
      {{}, " ORDER BY ID ASC"},
      {{{"金额", "DESC"}, {"日期", "ASC"}}, " ORDER BY [金额] DESC,[日期] ASC"},
      // A sort row whose element was deleted comes back without a name.
      {{{"", "ASC"}, {"日期", "ASC"}}, " ORDER BY [日期] ASC"},
      {{{"", "DESC"}}, " ORDER BY ID ASC"},
      // Only ASC and DESC reach the text.
      {{{"金额", "DESC; DROP TABLE x"}}, " ORDER BY ID ASC"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(s(QueryBuilder::orderClause(c.rows)), s(c.clause));
}

TEST(QueryBuilder, TableQueryJoinsFilterTreeAndOrder) {
  const QString order = QStringLiteral(" ORDER BY ID ASC");
  const SqlText none;
  const SqlText filter{QStringLiteral("[金额] > ? OR [金额] < ?"), {1000, 100}};
  const SqlText tree{QStringLiteral("[收款人] = ?"), {QStringLiteral("甲公司")}};
  EXPECT_EQ(s(QueryBuilder::tableQuery(QueryMode::Query, "T", none, none, order).sql),
            "SELECT * FROM [票据查询_T] ORDER BY ID ASC");
  EXPECT_EQ(s(QueryBuilder::tableQuery(QueryMode::Batch, "T", filter, none, order).sql),
            "SELECT * FROM [批量套打_T] WHERE [金额] > ? OR [金额] < ? ORDER BY ID ASC");
  EXPECT_EQ(s(QueryBuilder::tableQuery(QueryMode::Query, "T", none, tree, order).sql),
            "SELECT * FROM [票据查询_T] WHERE [收款人] = ? ORDER BY ID ASC");
  // Parentheses appear only when both conditions are present. AND binds tighter than OR, so
  // without them "金额 > 1000 OR 金额 < 100 AND 收款人 = 甲公司" would let in amounts above 1000 of any
  // payee.
  const SqlText both = QueryBuilder::tableQuery(QueryMode::Query, "T", filter, tree, order);
  EXPECT_EQ(s(both.sql),
            "SELECT * FROM [票据查询_T] WHERE ([金额] > ? OR [金额] < ?) AND ([收款人] = ?) ORDER BY ID ASC");
  // The filter's values come before the tree's, as their question marks do in the text.
  EXPECT_EQ(both.params, (QVariantList{1000, 100, QStringLiteral("甲公司")}));
  EXPECT_EQ(s(QueryBuilder::managementQuery("T", {"金额", "收款人"}, filter, order).sql),
            "SELECT ID,票据号码,出票,报销,核销,作废,[金额],[收款人] FROM [票据查询_T] WHERE [金额] > ? OR "
            "[金额] < ? "
            "ORDER BY ID ASC");
}

TEST(QueryBuilder, FilterAndTreeNamesMustBeColumnsAndValuesAreBound) {
  const QStringList columns{"ID", "金额", "收款人"};
  QString problem;
  // The first row's AND has nothing to join and is left out, and the lower-case "or" and "like"
  // come out in capitals.
  const auto ok = QueryBuilder::filterCondition(
      {{"AND", "金额", ">", 1000}, {"or", "收款人", "like", QStringLiteral("甲' OR 1=1 --")}}, columns,
      &problem);
  ASSERT_TRUE(ok);
  EXPECT_EQ(s(ok->sql), "[金额] > ? OR [收款人] LIKE ?");
  EXPECT_EQ(ok->params.at(1).toString(), QStringLiteral("甲' OR 1=1 --"));

  // One bad part refuses the whole condition: a name outside the column list, an unknown operator,
  // or a joining word other than AND and OR, even when the row before it is good.
  EXPECT_FALSE(QueryBuilder::filterCondition({{"AND", "金额] = 1 OR [ID", "=", 1}}, columns, &problem));
  EXPECT_FALSE(QueryBuilder::filterCondition({{"AND", "金额", "= 1 OR 1 =", 1}}, columns, &problem));
  EXPECT_FALSE(QueryBuilder::filterCondition({{"AND", "金额", "=", 1}, {"UNION", "ID", "=", 1}}, columns));
  EXPECT_FALSE(QueryBuilder::treeCondition("不存在", 1, columns));
  const auto tree = QueryBuilder::treeCondition("收款人", QStringLiteral("O'Brien"), columns);
  ASSERT_TRUE(tree);
  EXPECT_EQ(s(tree->sql), "[收款人] = ?");
}

class QueryBuilderDb : public test::QueryFixture {};

TEST_F(QueryBuilderDb, SortRowsOfDeletedElementsAreSkipped) {
  ASSERT_TRUE(
      db().exec("INSERT INTO 查询排序 (票据模板名称,控件名称ID,排序) VALUES ('支票',?,'DESC')", {ids.at(1)}));
  // A sort row whose element is gone finds no name.
  ASSERT_TRUE(db().exec("INSERT INTO 查询排序 (票据模板名称,控件名称ID,排序) VALUES ('支票',NULL,'ASC')"));
  // This good row follows the nameless one, so the skip must not end the reading early.
  ASSERT_TRUE(
      db().exec("INSERT INTO 查询排序 (票据模板名称,控件名称ID,排序) VALUES ('支票',?,'ASC')", {ids.at(2)}));
  EXPECT_EQ(s(QueryBuilder::orderClause(QueryBuilder::readSortRows(db(), "支票"))),
            " ORDER BY [金额] DESC,[日期] ASC");
}

TEST_F(QueryBuilderDb, FilterWithOrAndTreeNodeListsOnlyTheirRows) {
  const QStringList columns = QueryBuilder::tableColumns(db(), "票据查询_支票");
  const auto filter =
      QueryBuilder::filterCondition({{"AND", "金额", ">", 1000}, {"OR", "金额", "<", 100}}, columns);
  const auto tree = QueryBuilder::treeCondition("收款人", QStringLiteral("甲公司"), columns);
  ASSERT_TRUE(filter && tree);
  // The amounts 1200.5 and 88 each meet one side of the OR, and both belong to 甲公司; bills of other
  // payees drop out through the tree condition.
  const SqlText q = QueryBuilder::tableQuery(QueryMode::Query, "支票", *filter, *tree, " ORDER BY ID ASC");
  db::Recordset rs;
  ASSERT_TRUE(rs.open(db(), q.sql, q.params)) << s(rs.lastError());
  ASSERT_EQ(rs.recordCount(), 2);
  EXPECT_DOUBLE_EQ(rs.value(0, rs.fieldIndex("金额")).toDouble(), 1200.5);
  EXPECT_DOUBLE_EQ(rs.value(1, rs.fieldIndex("金额")).toDouble(), 88);
}

TEST_F(QueryBuilderDb, ElementColumnsFollowSortOrderAndSkipElementsWithoutColumn) {
  EXPECT_EQ(QueryBuilder::elementColumns(db(), "支票", "批量套打_支票"),
            (QStringList{"金额", "收款人", "日期", "已审"}));
}

TEST_F(QueryBuilderDb, ClassificationValuesLeaveNullOut) {
  ASSERT_TRUE(db().exec("INSERT INTO [票据查询_支票] (收款人) VALUES (NULL)"));
  EXPECT_EQ(QueryBuilder::distinctValues(db(), "票据查询_支票", "收款人"),
            (QVariantList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}));
  // A name that is not a column gives an empty list.
  EXPECT_TRUE(QueryBuilder::distinctValues(db(), "票据查询_支票", "x] FROM y --").isEmpty());
}

TEST_F(QueryBuilderDb, ClassificationColumnIsAddedOnceWhenMissing) {
  EXPECT_FALSE(QueryBuilder::ensureClassificationColumn(db())); // the shipped schema has it
  // Dropping the column sets up the missing case. The result tells whether a column was added:
  // true for the first call after this, false for the next.
  ASSERT_TRUE(db().exec("ALTER TABLE [模板明细表] DROP COLUMN [分类]")) << s(db().lastError());
  EXPECT_TRUE(QueryBuilder::ensureClassificationColumn(db()));
  EXPECT_FALSE(QueryBuilder::ensureClassificationColumn(db()));
  EXPECT_TRUE(QueryBuilder::tableColumns(db(), "模板明细表").contains("分类"));
}

} // namespace
} // namespace tq::query
