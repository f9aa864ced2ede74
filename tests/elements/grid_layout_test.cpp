#include "elements/grid/grid_layout.h"

#include "print_qstring.h"

#include <gtest/gtest.h>

namespace tq::grid {
namespace {

TEST(GridLayout, RowsAndColumnLines) {
  // 300 x 61 pixels: three columns of 100, 100 and 99; inner height 915.
  const ColStyle style(ColStyle::forColumns(300, 3));
  const GridGeometry g = layoutGrid(style, 3, 3, 4500, 915);
  EXPECT_EQ(g.rowHeight, 300);
  EXPECT_EQ(g.rowLines, (QList<int>{300, 600}));
  EXPECT_EQ(g.columnLines, (QList<int>{1500, 3000})); // the last edge is the outline
  ASSERT_EQ(g.columns.size(), 3);
  EXPECT_EQ(g.columns[2].left, 3000);
  EXPECT_EQ(g.columns[2].width, 1485);
  EXPECT_EQ(g.columns[2].type, kTypeEditBox);

  EXPECT_EQ(rowHeight(915, 0), 0);
  EXPECT_EQ(layoutGrid(style, 0, 0, 4500, 915).columns.size(), 0);
}

TEST(GridLayout, TextRectanglesAndPlacing) {
  // Row 2 of a column from 1500 to 3000 twips, rows 300 twips high.
  EXPECT_EQ(cellTextRect(1500, 1500, 2, 300, false), QRect(QPoint(102, 20), QPoint(199, 39)));
  EXPECT_EQ(cellTextRect(1500, 1500, 2, 300, true).right(), 183);
  // Halves go to the even pixel: 337.5 twips of row height.
  EXPECT_EQ(cellTextRect(0, 150, 1, 345, false).bottom(), 23 - 1);
  EXPECT_EQ(alignedTextTop(0, 20, 20, 12), 20);
  EXPECT_EQ(alignedTextTop(1, 20, 20, 12), 28);
  EXPECT_EQ(alignedTextTop(2, 20, 20, 12), 24);
  EXPECT_EQ(alignedTextTop(2, 20, 20, 13), 24); // 23.5 to even
  EXPECT_EQ(alignedTextTop(7, 20, 20, 12), 20);
  // The drop button: 17 pixels left of the column's right edge, centred on the row.
  EXPECT_EQ(dropButtonPos(3000, 300, 300), QPoint(183, 22));
}

TEST(GridLayout, DigitCells) {
  // Ten digit cells of 150 twips in a column starting at 1500.
  EXPECT_EQ(digitCellRect(1500, 150.0, 1, 1, 300), QRect(QPoint(101, 0), QPoint(110, 19)));
  EXPECT_EQ(digitCellRect(1500, 150.0, 10, 2, 300), QRect(QPoint(191, 20), QPoint(200, 39)));
  EXPECT_EQ(separatorPixelX(1500 + 2 * 148.5), 119);
}

} // namespace
} // namespace tq::grid
