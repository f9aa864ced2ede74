/*
 * Checks how GridLayoutBuilder turns a template's elements into grid columns: cell kind, number
 * format, alignment, width, hidden and locked flags, and the count of frozen columns. The plain
 * tests call its static helpers with hand-made elements and need no database. The fixture tests
 * open a recordset on the template 支票 and hand it to build(), so the columns under test follow the
 * fields of the SQL. Template settings have to be written before layoutFor() runs, because the
 * layout is built inside that call.
 */
#include "platform/db/recordset.h"
#include "query/grid_layout.h"
#include "query_fixture.h"

#include <gtest/gtest.h>

namespace tq::query {
namespace {

TEST(GridLayout, DecimalsAndSeparatorOfNumberColumns) {
  struct Case {
    QString format;
    int decimals;
    QString shown; // the number format the column gets
  };
  // A percent format counts two more decimals and loses its sign: "0.00%" gives 4 and is shown as
  // "0.0000". An empty format still makes a number column, with 0 decimals and the format "0".
  // "#,###.00" becomes "#,##0.00", which keeps a digit before the point for amounts below one.
  const QList<Case> cases{
      {"#,##0.00", 2, "#,##0.00"},
      {"#,###.00", 2, "#,##0.00"},
      {"0.000", 3, "0.000"},
      {"0.00%", 4, "0.0000"},
      {"", 0, "0"},
      {"#,##0", 0, "#,##0"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GridLayoutBuilder::decimalsOf(c.format), c.decimals) << c.format.toStdString();
    ElementColumn e{"金额", "标签", "12", c.format};
    const ColumnType t = GridLayoutBuilder::columnTypeFor(e);
    EXPECT_EQ(t.style.kind, SheetCellKind::Number);
    EXPECT_EQ(t.style.numberFormat, c.shown) << c.format.toStdString();
  }
}

TEST(GridLayout, CellTypeByElementKind) {
  struct Case {
    ElementColumn e;
    bool set;
    SheetCellKind kind;
    int hAlign; // Qt horizontal alignment flag
  };
  const int L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;
  // The picture rows differ in their fifth and last values. With "0" in the fifth, the last one
  // decides between text and picture; with "1" there it is a picture either way; "2" or an empty
  // value leaves the type unset.
  const QList<Case> cases{
      {{"a", "标签", "0"}, true, SheetCellKind::Text, L},
      {{"a", "标签", "13"}, true, SheetCellKind::Text, L},
      {{"a", "编辑框", "10"}, true, SheetCellKind::Text, C},
      {{"a", "编辑框", "13"}, true, SheetCellKind::Text, C},
      {{"a", "编辑框", "11", "#,##0.00"}, true, SheetCellKind::Number, R},
      {{"a", "编辑框", "0"}, true, SheetCellKind::Text, L},
      {{"a", "间隔框", "0"}, true, SheetCellKind::Number, R},
      {{"a", "间隔框", "2"}, true, SheetCellKind::Text, L},
      {{"a", "金额明细", "￥"}, true, SheetCellKind::Number, R},
      {{"a", "日期", "2"}, true, SheetCellKind::Date, C},
      {{"a", "下拉框", "1"}, true, SheetCellKind::Text, L},
      {{"a", "图片", "", "", "0", "1", "0"}, true, SheetCellKind::Text, L},
      {{"a", "图片", "", "", "0", "1", "1"}, true, SheetCellKind::Picture, C},
      {{"a", "图片", "", "", "1", "1", "0"}, true, SheetCellKind::Picture, C},
      {{"a", "图片", "", "", "1", "1", "1"}, true, SheetCellKind::Picture, C},
      {{"a", "图片", "", "", "2", "1", "0"}, false, SheetCellKind::Text, 0},
      {{"a", "图片", "", "", "", "1", "1"}, false, SheetCellKind::Text, 0},
      {{"a", "表格", "3"}, true, SheetCellKind::Picture, C},
  };
  for (const Case &c : cases) {
    const ColumnType t = GridLayoutBuilder::columnTypeFor(c.e);
    const std::string what = (c.e.kind + "/" + c.e.mt1 + "/" + c.e.mt5 + c.e.mt7).toStdString();
    EXPECT_EQ(t.set, c.set) << what;
    // An unset type has no style worth comparing; the Text and 0 in those rows are mere fillers.
    if (!c.set)
      continue;
    EXPECT_EQ(t.style.kind, c.kind) << what;
    // The alignment may carry a vertical flag too, so the mask leaves only the horizontal part to
    // compare.
    EXPECT_EQ(t.style.alignment & Qt::AlignHorizontal_Mask, c.hAlign) << what;
  }
  // Path pictures are read per record; stored ones come from the bytes.
  EXPECT_EQ(GridLayoutBuilder::columnTypeFor({"a", "图片", "", "", "0", "1", "1"}).pictures,
            PictureSource::Path);
  EXPECT_EQ(GridLayoutBuilder::columnTypeFor({"a", "图片", "", "", "1", "1", "1"}).pictures,
            PictureSource::Bytes);
}

TEST(GridLayout, CheckGlyphsGiveTwoOrThreeStates) {
  EXPECT_EQ(GridLayoutBuilder::columnTypeFor({"a", "检查框", "空√"}).style.glyphs, QStringLiteral("空√"));
  EXPECT_EQ(GridLayoutBuilder::columnTypeFor({"a", "检查框", "空√■"}).style.glyphs, QStringLiteral("空√■"));
  // One glyph cannot show two states, so the column stays a check column but keeps the default
  // glyphs.
  const ColumnType odd = GridLayoutBuilder::columnTypeFor({"a", "检查框", "空"});
  EXPECT_EQ(odd.style.kind, SheetCellKind::Check);
  EXPECT_EQ(odd.style.glyphs, SheetColumnStyle().glyphs);
}

TEST(GridLayout, FormulaLinesLockTheColumnTheyAssign) {
  const QStringList headers{"ID", "金额", "大写", "Rate"};
  struct Case {
    QString formula;
    QStringList locked;
  };
  // A line locks a column only if "=" follows the closing bracket directly and the name matches a
  // header exactly: "[金额] =1" fails on the space, "[rate]=1" on the case of Rate. Spaces around
  // the line do not matter, and both \n and \r\n end a line.
  const QList<Case> cases{
      {"[金额]=[单价]*[数量]", {"金额"}},
      {"   [金额]=1  ", {"金额"}},
      {"[金额] =1", {}},
      {"[rate]=1", {}},
      {"[大写]=Dx([金额])", {"大写"}},
      {"[金额]=1\n[大写]=2\r\n[Rate]=3", {"金额", "大写", "Rate"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GridLayoutBuilder::formulaLockedHeaders(c.formula, headers), c.locked)
        << c.formula.toStdString();
}

class GridLayoutDb : public test::QueryFixture {
protected:
  // A failed open is reported with EXPECT_TRUE because gtest's fatal asserts need a void function;
  // build() still runs after it.
  GridLayout layoutFor(QueryMode mode, const QString &sql) {
    EXPECT_TRUE(rs.open(db(), sql)) << rs.lastError().toStdString();
    return GridLayoutBuilder::build(db(), mode, "支票", rs, false);
  }
  static QStringList fields(const GridLayout &l) {
    QStringList out;
    for (const GridColumn &c : l.columns)
      out << c.field;
    return out;
  }
  db::Recordset rs;
};

TEST_F(GridLayoutDb, ElementColumnsFollowTheirOrderAndFrozenCountsTheFixedOnes) {
  setTemplate("冻结列", 2);
  setTemplate("行高", 24);
  db::Database &d = db();
  // A hidden element keeps its place: 日期 is still the column at index 3 and is only flagged
  // hidden.
  ASSERT_TRUE(d.exec("UPDATE 模板明细表 SET 显示=0 WHERE 控件名称='日期'"));
  const GridLayout q = layoutFor(QueryMode::Query, "SELECT * FROM [票据查询_支票]");
  // The management columns of the record table are not elements: they come after.
  EXPECT_EQ(fields(q).mid(0, 5), (QStringList{"ID", "金额", "收款人", "日期", "已审"}));
  EXPECT_TRUE(q.columns.at(0).hidden);
  EXPECT_TRUE(q.columns.at(3).hidden);
  EXPECT_EQ(q.columns.at(1).widthPx, 90);
  // The setting of 2 counts element columns, and the hidden ID in front adds one: 1 + 2 = 3.
  EXPECT_EQ(q.frozen, 3);
  EXPECT_EQ(q.rowHeightPx, 24);

  const GridLayout m =
      layoutFor(QueryMode::Manage, "SELECT ID,票据号码,出票,报销,核销,作废,[金额],[收款人] FROM "
                                   "[票据查询_支票]");
  EXPECT_EQ(fields(m), (QStringList{"ID", "票据号码", "出票", "报销", "核销", "作废", "金额", "收款人"}));
  // Here six fixed columns, ID to 作废, come before the elements: 6 + 2 = 8.
  EXPECT_EQ(m.frozen, 8);
}

TEST_F(GridLayoutDb, BatchFormulaLocksAndIsKeptOnlyInBatchPrinting) {
  // The second line has a space before "=", so the text is kept whole while only 金额 gets locked.
  setTemplate("模板公式", "[金额]=100\n[收款人] =\"x\"");
  const GridLayout b = layoutFor(QueryMode::Batch, "SELECT * FROM [批量套打_支票]");
  EXPECT_EQ(b.formula, QStringLiteral("[金额]=100\n[收款人] =\"x\""));
  for (const GridColumn &c : b.columns)
    EXPECT_EQ(c.locked, c.field == "金额") << c.field.toStdString();
  // The template still has its formula, but a plain query neither keeps it nor locks a column by
  // it.
  const GridLayout q = layoutFor(QueryMode::Query, "SELECT * FROM [票据查询_支票]");
  EXPECT_TRUE(q.formula.isEmpty());
  for (const GridColumn &c : q.columns)
    EXPECT_FALSE(c.locked);
}

TEST_F(GridLayoutDb, SummaryColumnsTakeTheirElementsWidthAndAlignment) {
  const GridLayout s =
      layoutFor(QueryMode::SingleSummary,
                "SELECT 收款人, SUM(金额) AS 金额_合计, CAST(COUNT(金额) AS TEXT) AS 金额_统计, 1 AS 其它 "
                "FROM [票据查询_支票] GROUP BY 收款人");
  ASSERT_EQ(s.columns.size(), 4);
  // 金额_合计 has the width 90 that 金额 has in the ordinary listing. The total stays on the right,
  // while the count, cast to text, is centred.
  EXPECT_EQ(s.columns.at(1).widthPx, 90);
  EXPECT_EQ(s.columns.at(1).type.style.alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
  EXPECT_EQ(s.columns.at(2).type.style.alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
  EXPECT_EQ(s.columns.at(0).type.style.alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
  // 其它 belongs to no element, so it gets the fallback width.
  EXPECT_EQ(s.columns.at(3).widthPx, 120);
}

TEST_F(GridLayoutDb, LinkedQueryTakesTheFirstRowsTemplateAndNothingWithoutRows) {
  const GridLayout l =
      layoutFor(QueryMode::LinkedQuery, "SELECT '支票' AS 票据模板名称, 金额 FROM [票据查询_支票]");
  EXPECT_EQ(l.columns.at(0).widthPx, 200);
  EXPECT_EQ(l.columns.at(1).type.style.kind, SheetCellKind::Number);
  rs.close();
  // WHERE 0 keeps the fields but yields no row to read a template name from, so 金额 stays without a
  // type and its width is -1.
  const GridLayout empty =
      layoutFor(QueryMode::LinkedQuery, "SELECT '支票' AS 票据模板名称, 金额 FROM [票据查询_支票] WHERE 0");
  EXPECT_FALSE(empty.columns.at(1).type.set);
  EXPECT_EQ(empty.columns.at(1).widthPx, -1);
}

} // namespace
} // namespace tq::query
