/*
 * Checks the text form of a grid's cells in both directions. buildGridValue asks a callback for
 * each cell and joins entries like 1;2:value with "|", and parseGridValue turns such text back
 * into entries. cellsOf puts the entries into a map, so the tests look cells up by row and column,
 * not by position.
 */
#include "elements/grid/grid_value.h"

#include "print_qstring.h"
#include <QMap>

#include <gtest/gtest.h>

namespace tq::grid {
namespace {

// A repeated cell overwrites the earlier one, so the map's size counts distinct cells, not
// entries.
QMap<QPair<int, int>, QString> cellsOf(const QString &text) {
  QMap<QPair<int, int>, QString> out;
  for (const GridValueEntry &e : parseGridValue(text))
    out[{e.row, e.col}] = e.value;
  return out;
}

TEST(GridValueString, BuildsEveryCellRowByRowAndParsesBack) {
  QMap<QPair<int, int>, QString> cells{{{1, 1}, "12.50"}, {{2, 2}, "现金"}};
  const QString text = buildGridValue(2, 2, [&](int r, int c) { return cells.value({r, c}); });
  EXPECT_EQ(text, "1;1:12.50|1;2:|2;1:|2;2:现金");
  const auto back = cellsOf(text);
  EXPECT_EQ(back.size(), 4);
  EXPECT_EQ(back.value({1, 1}), "12.50");
  EXPECT_EQ(back.value({2, 2}), "现金");
  EXPECT_EQ(back.value({1, 2}), "");

  EXPECT_EQ(buildGridValue(2, 3, [](int, int) { return QString(); }), "1;1:|1;2:|1;3:|2;1:|2;2:|2;3:");
  EXPECT_EQ(buildGridValue(0, 3, [](int, int) { return QString("x"); }), "");
}

TEST(GridValueString, ValueKeepsEverythingAfterTheFirstColon) {
  const auto entries = parseGridValue("2;3:a:b;c|10;12:x");
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].row, 2);
  EXPECT_EQ(entries[0].col, 3);
  EXPECT_EQ(entries[0].value, "a:b;c");
  EXPECT_EQ(entries[1].row, 10);
  EXPECT_EQ(entries[1].col, 12);
}

TEST(GridValueString, UnreadableEntriesAreSkippedAndTheRestLoads) {
  // "b" is what a "|" inside a value leaves behind; the others are damaged.
  const auto cells = cellsOf("1;1:a|b|1;2:ok|x;2:no|3:no|;4:no|1;-1:no|1 ;3:no|2;1:");
  // 1;1, 1;2 and 2;1 survive. The last has an empty value, so contains() is needed to tell it from
  // a missing cell.
  EXPECT_EQ(cells.size(), 3);
  EXPECT_EQ(cells.value({1, 1}), "a");
  EXPECT_EQ(cells.value({1, 2}), "ok");
  EXPECT_TRUE(cells.contains({2, 1}));
  EXPECT_TRUE(parseGridValue("").isEmpty());
  EXPECT_FALSE(canStoreInGridValue("a|b"));
  EXPECT_TRUE(canStoreInGridValue("a:b;c"));
}

} // namespace
} // namespace tq::grid
