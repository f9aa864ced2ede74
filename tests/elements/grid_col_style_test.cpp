/*
 * Checks the text that holds a grid's column settings, a run of "column;code:value" entries joined
 * by "|", where code 1 is the width and code 2 the column type. The tests build such a text with
 * forColumns or write one by hand, read or change it through ColStyle, and compare the whole text
 * afterwards, so a lost, moved or reordered entry fails as surely as a wrong value.
 */
#include "elements/grid/col_style.h"

#include "print_qstring.h"

#include <gtest/gtest.h>

namespace tq::grid {
namespace {

// Starts without a column number because editColumn's own text ends in "%1;"; arg(col) then fills
// each later %1.
const QString kEditDefaults = QStringLiteral("11:|%1;12:0|%1;13:2|%1;14:0|%1;15:0|%1;16:#,##0.00");

QString editColumn(int col, int width) {
  return QStringLiteral("%1;1:%2|%1;2:编辑框|%1;").arg(col).arg(width) + kEditDefaults.arg(col);
}

TEST(GridColStyle, NewGridSplitsTheWidthOverThreeEditBoxes) {
  // Integer division gives 300 / 3 = 100 for the first two columns, and the last takes 299 - 200 =
  // 99.
  EXPECT_EQ(ColStyle::forColumns(300, 3),
            editColumn(1, 100) + "|" + editColumn(2, 100) + "|" + editColumn(3, 99));
  EXPECT_EQ(ColStyle::forColumns(301, 3),
            "1;1:100|1;2:编辑框|1;11:|1;12:0|1;13:2|1;14:0|1;15:0|1;16:#,##0.00|"
            "2;1:100|2;2:编辑框|2;11:|2;12:0|2;13:2|2;14:0|2;15:0|2;16:#,##0.00|"
            "3;1:100|3;2:编辑框|3;11:|3;12:0|3;13:2|3;14:0|3;15:0|3;16:#,##0.00");
  // A column count change: N-1 columns of W \ N, the last (W - 1) - the rest.
  const ColStyle four(ColStyle::forColumns(301, 4));
  EXPECT_EQ(four.width(1), 75);
  EXPECT_EQ(four.width(3), 75);
  EXPECT_EQ(four.width(4), 75);
  EXPECT_EQ(ColStyle(ColStyle::forColumns(300, 1)).width(1), 299);
  EXPECT_EQ(ColStyle::forColumns(300, 0), "");
}

TEST(GridColStyle, LooksUpByWholeColumnNumberAndFirstColon) {
  // Column 11 stands first so that a lookup matching only the tail "1;22:" would wrongly return
  // "1" for column 1.
  const ColStyle s(QStringLiteral("11;22:1|1;22:0|10;22:1|12;2:下拉框|1;27:a:b;c|1;1:80|bad|2;x"));
  EXPECT_EQ(s.value(1, "22"), "0");
  EXPECT_EQ(s.value(10, "22"), "1");
  EXPECT_EQ(s.type(12), "下拉框");
  EXPECT_EQ(s.value(1, "27"), "a:b;c");
  EXPECT_EQ(s.width(1), 80);
  EXPECT_EQ(s.intValue(10, "22"), 1);
  // Entries it cannot read are kept as they are.
  EXPECT_EQ(s.text(), "11;22:1|1;22:0|10;22:1|12;2:下拉框|1;27:a:b;c|1;1:80|bad|2;x");
}

TEST(GridColStyle, MissingSettingsReadAsTheirDefaults) {
  const ColStyle s(QStringLiteral("1;1:50|1;2:金额明细|2;2:编辑框|2;12:x|3;1:abc"));
  EXPECT_EQ(s.intValue(1, "33"), 2);
  EXPECT_EQ(s.intValue(1, "34"), 11);
  EXPECT_EQ(s.value(2, "16"), "#,##0.00");
  EXPECT_EQ(s.intValue(2, "13"), 2);
  EXPECT_EQ(s.intValue(2, "12"), 0); // not a number: the default
  EXPECT_EQ(s.value(2, "29"), "<无>");
  EXPECT_EQ(s.width(2), 0);
  EXPECT_EQ(s.width(3), 0);
  EXPECT_EQ(s.type(3), "");
  // value() and intValue() fall back to defaults, so only find() tells an absent entry from a
  // stored one.
  EXPECT_FALSE(s.find(2, "11").has_value());
  EXPECT_TRUE(ColStyle(QString()).isEmpty());
}

TEST(GridColStyle, SettingAValueKeepsEverythingElse) {
  ColStyle s(ColStyle::forColumns(300, 3));
  EXPECT_TRUE(s.setValue(2, "13", "1"));
  EXPECT_TRUE(s.setValue(1, "11", "无:有"));
  // Code 23 belongs to drop-down columns, and column 2 is an edit box.
  EXPECT_FALSE(s.setValue(2, "23", "1")); // no such entry: not added
  // The second argument is added to the stored width: 99 + 20 = 119, and below 100 - 5 = 95.
  s.adjustWidth(3, 20);
  s.adjustWidth(1, -5);
  ColStyle expected(ColStyle::forColumns(300, 3));
  QString t = expected.text();
  t.replace("2;13:2", "2;13:1").replace("1;11:|", "1;11:无:有|").replace("3;1:99", "3;1:119");
  t.replace("1;1:100", "1;1:95");
  EXPECT_EQ(s.text(), t);
  // A damaged width beyond any screen is left alone rather than wrapped.
  ColStyle huge(QStringLiteral("1;1:1e300|1;2:编辑框"));
  huge.adjustWidth(1, 5);
  EXPECT_EQ(huge.text(), "1;1:1e300|1;2:编辑框");
  EXPECT_EQ(ColStyle::settingCode(kTypeDropDown, 3), "23");
  EXPECT_EQ(ColStyle::settingCode(kTypeEditBox, 5), "15");
}

TEST(GridColStyle, TypeChangeRebuildsTheColumnsEntriesWithDefaults) {
  // With 301 each column is 100 wide, and the width must survive each type change.
  ColStyle s(ColStyle::forColumns(301, 3));
  s.changeType(2, kTypeAmount);
  EXPECT_EQ(s.text(),
            editColumn(1, 100) + "|2;1:100|2;2:金额明细|2;31:|2;32:￥|2;33:2|2;34:11|" + editColumn(3, 100));
  s.changeType(2, kTypeDropDown);
  EXPECT_EQ(s.text(), editColumn(1, 100) +
                          "|2;1:100|2;2:下拉框|2;21:|2;22:0|2;23:2|2;24:0|2;25:0|2;26:0|2;27:|2;28:0|"
                          "2;29:<无>|2;2A:<无>|2;2B:<无>|" +
                          editColumn(3, 100));
  s.changeType(2, kTypeEditBox);
  // Equality with the fresh text proves that no 2x or 3x entry stays behind.
  EXPECT_EQ(s.text(), ColStyle::forColumns(301, 3));

  // A column without a type entry gets one after its width.
  ColStyle bare(QStringLiteral("1;1:10|2;1:20|3;1:30"));
  bare.changeType(2, kTypeAmount);
  EXPECT_EQ(bare.text(), "1;1:10|2;1:20|2;2:金额明细|2;31:|2;32:￥|2;33:2|2;34:11|3;1:30");
}

} // namespace
} // namespace tq::grid
