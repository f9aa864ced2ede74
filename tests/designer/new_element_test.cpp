// New elements: their names, the computed widths of dates and grids, and the
// smart positioning that turns pixels into print millimetres.
#include "designer/store/new_element.h"
#include "designer/store/smart_position.h"
#include "designer_fixture.h"

namespace tq::test {
namespace {

using designer::newDateSplit;
using designer::newElementName;
using designer::newGridColumns;

// Numbering starts at 0 and a gap is filled before the series grows: with 0 and 2 taken the next
// name is 标签1, not 标签3. The list may hold names of several kinds, so the kind's own text decides
// which numbers count as taken.
TEST(NewElementName, TakesTheSmallestFreeNumber) {
  EXPECT_EQ(newElementName(QStringLiteral("标签"), {}), QStringLiteral("标签0"));
  EXPECT_EQ(newElementName(QStringLiteral("标签"), {QStringLiteral("标签0")}), QStringLiteral("标签1"));
  EXPECT_EQ(newElementName(QStringLiteral("标签"), {QStringLiteral("标签0"), QStringLiteral("标签2")}),
            QStringLiteral("标签1"));
  // Another kind's numbers do not count.
  EXPECT_EQ(newElementName(QStringLiteral("日期"), {QStringLiteral("标签0")}), QStringLiteral("日期0"));
}

// The four date results fit one rule: take 85 from the width, divide by three and give the whole
// remainder to the first part. For 200 that is 115, so 38 each with 1 left over, hence 39,38,38.
// For 87 it is 2, so the first part gets 2 and the other two are raised from 0 to 1.
TEST(NewElementWidths, DateSplitAndGridColumns) {
  EXPECT_EQ(newDateSplit(205), QStringLiteral("40,40,40"));
  EXPECT_EQ(newDateSplit(200), QStringLiteral("39,38,38"));
  // Too narrow for its parts: every part keeps at least one pixel.
  EXPECT_EQ(newDateSplit(87), QStringLiteral("2,1,1"));
  EXPECT_EQ(newDateSplit(10), QStringLiteral("1,1,1"));

  // The grid's settings are one string of "column;key:value" entries joined by bars, and key 1
  // holds the width. Searching for ";1:" with both delimiters keeps entries such as "1;11:" and
  // "1;12:0" out of the list.
  const auto widths = [](int w) {
    QStringList out;
    for (const QString &part : newGridColumns(w).split(QLatin1Char('|')))
      if (part.contains(QStringLiteral(";1:")))
        out << part.section(QLatin1Char(':'), 1);
    return out.join(QLatin1Char(','));
  };
  // Three columns share the width less one pixel, and here the remainder is spread one pixel at a
  // time: 299 gives 99 each with 2 left over, so 100,100,99. A width of 0 still leaves each column
  // one pixel.
  EXPECT_EQ(widths(300), QStringLiteral("100,100,99"));
  EXPECT_EQ(widths(301), QStringLiteral("100,100,100"));
  EXPECT_EQ(widths(0), QStringLiteral("1,1,1"));
  EXPECT_TRUE(newGridColumns(300).startsWith(QStringLiteral("1;1:100|1;2:编辑框|1;11:|1;12:0|1;13:2")));
}

class SmartPositionTest : public DesignerFixture {
protected:
  // The element rows of a template holding one element.
  db::Recordset rowsWith(const data::TemplateElement &e) {
    // The element has to be stored before the query runs, because the recordset is filled from the
    // database. The check on open is an EXPECT since a fatal ASSERT cannot be used in a function
    // that returns a value.
    add(e);
    db::Recordset rs;
    EXPECT_TRUE(rs.open(db(), QStringLiteral("SELECT * FROM 模板明细表 WHERE 控件名称 = ?"), {e.name}));
    return rs;
  }
  // On a blank background the scale comes from the zoom alone, so no pixel or page sizes are
  // filled in. Zoom 100 means 4 pixels to the millimetre and zoom 200 means 8.
  static data::TemplateHeader blank(double zoom) {
    data::TemplateHeader h;
    h.blankBackground = true;
    h.backgroundZoom = zoom;
    return h;
  }
  static QString at(const db::Recordset &rs, const char16_t *column) {
    return rs.value(0, rs.fieldIndex(QString::fromUtf16(column))).toString();
  }
};

// At zoom 100 each pixel measure is divided by 4: 81 gives 20.25, 40 gives 10, 150 gives 37.5 and
// 22 gives 5.5. The font is copied over as the same text.
TEST_F(SmartPositionTest, PrintGeometryInMillimetres) {
  addBlankTemplate(QStringLiteral("T"));
  auto e = element(QStringLiteral("T"), QStringLiteral("E"), QStringLiteral("编辑框"), 81, 40, 150, 22);
  e.font = QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=11");
  db::Recordset rs = rowsWith(e);
  ASSERT_TRUE(designer::SmartPosition(rs, blank(100), QStringLiteral("E")));
  EXPECT_EQ(at(rs, u"p左边距"), QStringLiteral("20.25"));
  EXPECT_EQ(at(rs, u"p顶边距"), QStringLiteral("10"));
  EXPECT_EQ(at(rs, u"p宽度"), QStringLiteral("37.5"));
  EXPECT_EQ(at(rs, u"p高度"), QStringLiteral("5.5"));
  EXPECT_EQ(at(rs, u"p字体"), e.font);

  // Halves go to the even digit: 1/8 and 3/8 of a millimetre.
  EXPECT_DOUBLE_EQ(designer::roundMm(1.0 / 8), 0.12);
  // Both fractions are exact in binary, so they are true ties. Rounding halves up would also give
  // 0.38 here but 0.13 for 1/8, so it is the pair that pins the rule.
  EXPECT_DOUBLE_EQ(designer::roundMm(3.0 / 8), 0.38);
  // The new width is set in the recordset and not saved, which shows that the positioning reads
  // the row in memory. At zoom 200, 3 pixels are 0.375 mm, stored as 0.38.
  rs.setValue(0, rs.fieldIndex(QStringLiteral("M宽度")), 3);
  ASSERT_TRUE(designer::SmartPosition(rs, blank(200), QStringLiteral("E")));
  EXPECT_EQ(at(rs, u"p宽度"), QStringLiteral("0.38"));

  // A picture page: 2480 pixels for 210 mm.
  data::TemplateHeader picture;
  // Here the scale is page millimetres over picture pixels, so 118 pixels are 118 * 210 / 2480 =
  // 9.992 mm, stored as 9.99. The blank page's 4 pixels per millimetre would have given 29.5.
  picture.backgroundZoom = 100;
  picture.pixelWidth = 2480;
  picture.pixelHeight = 3508;
  picture.pageWidth = 210;
  picture.pageHeight = 297;
  rs.setValue(0, rs.fieldIndex(QStringLiteral("M宽度")), 118);
  ASSERT_TRUE(designer::SmartPosition(rs, picture, QStringLiteral("E")));
  EXPECT_EQ(at(rs, u"p宽度"), QStringLiteral("9.99"));
}

TEST_F(SmartPositionTest, CellWidthsOfAmountsAndSpacingBoxes) {
  addBlankTemplate(QStringLiteral("T"));
  auto amount = element(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("金额明细"), 0, 0, 240, 30);
  amount.mt[2] = QStringLiteral("0");  // 十亿
  amount.mt[3] = QStringLiteral("11"); // 分
  db::Recordset rs = rowsWith(amount);
  // Digits 0 to 11 make twelve cells, counting both ends. 240 pixels are 60 mm, so each cell is 5
  // mm wide. With the 20 pixel limit box taken off, 220 pixels are 55 mm and a cell is 55 / 12 =
  // 4.58 mm.
  ASSERT_TRUE(designer::SmartPosition(rs, blank(100), QStringLiteral("M")));
  EXPECT_EQ(at(rs, u"p宽度"), QStringLiteral("60"));
  EXPECT_EQ(at(rs, u"p字符间隔"), QStringLiteral("5"));
  rs.setValue(0, rs.fieldIndex(QStringLiteral("MT6")), QStringLiteral("1")); // the limit box takes 20 px
  ASSERT_TRUE(designer::SmartPosition(rs, blank(100), QStringLiteral("M")));
  EXPECT_EQ(at(rs, u"p宽度"), QStringLiteral("55"));
  EXPECT_EQ(at(rs, u"p字符间隔"), QStringLiteral("4.58"));

  auto space = element(QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("间隔框"), 0, 0, 360, 30);
  space.mt[0] = QStringLiteral("1");
  space.mt[1] = QStringLiteral("18");
  space.mt[6] = QStringLiteral("4");
  db::Recordset code = rowsWith(space);
  // Eighteen boxes have seventeen gaps of 4 pixels between them, 68 in all. The remaining 292
  // pixels over 18 boxes are 16.22 pixels each, or 4.06 mm.
  ASSERT_TRUE(designer::SmartPosition(code, blank(100), QStringLiteral("S")));
  EXPECT_EQ(at(code, u"p字符间隔"), QStringLiteral("4.06"));
}

TEST_F(SmartPositionTest, ADatesPartWidthsAreStoredAsAListInMillimetres) {
  addBlankTemplate(QStringLiteral("T"));
  auto date = element(QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("日期"), 0, 0, 210, 30);
  date.mt[4] = QStringLiteral("60,60,90");
  db::Recordset rs = rowsWith(date);
  ASSERT_TRUE(designer::SmartPosition(rs, blank(100), QStringLiteral("D")));
  // The value is read back through SQL, so the batch has to be written first. The round trip also
  // shows that the column keeps a comma-separated list as text, with each part divided by 4.
  ASSERT_TRUE(rs.updateBatch());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT p字符间隔 FROM 模板明细表 WHERE 控件名称 = 'D'")).toString(),
            QStringLiteral("15,15,22.5"));
}

TEST_F(SmartPositionTest, WhatCannotBeWorkedOutLeavesThePrintColumns) {
  addBlankTemplate(QStringLiteral("T"));
  auto amount = element(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("金额明细"), 0, 0, 240, 30);
  amount.mt[2] = QStringLiteral("11");
  amount.mt[3] = QStringLiteral("5"); // lowest above highest: no cells
  db::Recordset rs = rowsWith(amount);
  // The value is taken before the first call so that the three refusals can be checked together:
  // no cells, no zoom to scale by, and no row of that name. A refused call must leave neither a
  // changed column nor a pending edit.
  const QString before = at(rs, u"p宽度");
  EXPECT_FALSE(designer::SmartPosition(rs, blank(100), QStringLiteral("M")));
  EXPECT_FALSE(designer::SmartPosition(rs, blank(0), QStringLiteral("M")));
  EXPECT_FALSE(designer::SmartPosition(rs, blank(100), QStringLiteral("无此控件")));
  EXPECT_EQ(at(rs, u"p宽度"), before);
  EXPECT_FALSE(rs.hasPendingChanges());

  EXPECT_EQ(designer::printDateParts(QStringLiteral("50,50,50"), 4), QStringLiteral("12.5,12.5,12.5"));
  // One empty part spoils the whole list, and the result is a null string rather than an empty
  // one, so a caller can tell failure apart. The same list stored in a date makes the positioning
  // return false.
  EXPECT_TRUE(designer::printDateParts(QStringLiteral("50,,50"), 4).isNull());
  auto date = element(QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("日期"), 0, 0, 240, 30);
  date.mt[4] = QStringLiteral("50,,50");
  db::Recordset d = rowsWith(date);
  EXPECT_FALSE(designer::SmartPosition(d, blank(100), QStringLiteral("D")));
  EXPECT_FALSE(d.hasPendingChanges());
}

} // namespace
} // namespace tq::test
