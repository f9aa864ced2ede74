/*
 * Turns column widths and the grid's size into line positions and cell rectangles. layoutGrid
 * works in twips, and the functions after it convert such positions to pixels for text, buttons
 * and digit cells. Neighbouring cells compute their shared edge from the same position, so they
 * meet without gaps.
 */
#include "elements/grid/grid_layout.h"

#include <algorithm>
#include <cmath>

namespace tq::grid {

namespace {
// Widths beyond any screen are cut here so that the sums stay in int.
constexpr double kMaxTwips = 1.0e8;
} // namespace

int nearestInt(double v) {
  // Clamping comes before the cast, since converting a double beyond the int range is undefined.
  return static_cast<int>(std::nearbyint(std::clamp(v, -kMaxTwips, kMaxTwips)));
}

int rowHeight(int heightTw, int rows) {
  if (rows <= 0)
    return 0;
  // One pixel, 15 twips, is taken off first, and the remainder of the division stays below the
  // last row: 1000 twips in 3 rows give 985 / 3 = 328.
  return std::max(0, heightTw - 15) / rows;
}

GridGeometry layoutGrid(const ColStyle &style, int rows, int cols, int widthTw, int heightTw) {
  GridGeometry g;
  g.width = widthTw;
  g.height = heightTw;
  g.rowHeight = rowHeight(heightTw, rows);
  for (int i = 1; i < rows; ++i)
    g.rowLines.append(i * g.rowHeight);
  int x = 0;
  for (int c = 1; c <= cols; ++c) {
    ColumnSpan span;
    span.col = c;
    span.left = x;
    span.width = nearestInt(style.width(c) * kTwipsPerPixel);
    span.type = style.type(c);
    // The sum is formed as a double and cut at the limit, so a left edge plus a width stays at or
    // below 2.0e8 and fits an int.
    x = std::min(static_cast<double>(x) + span.width, kMaxTwips);
    if (c < cols)
      g.columnLines.append(x);
    g.columns.append(span);
  }
  return g;
}

QRect cellTextRect(int cellLeft, int cellWidth, int row, int rowHeightTw, bool dropDown) {
  const int left = cellLeft / kTwipsPerPixel + 2;
  const int right = (cellLeft + cellWidth) / kTwipsPerPixel - (dropDown ? 16 : 0);
  // Edges are rounded rather than heights, so pixel heights can differ: at 340 twips row 1 spans 0
  // to 23 and row 2 spans 23 to 45.
  const int top = nearestInt((row - 1) * static_cast<double>(rowHeightTw) / kTwipsPerPixel);
  const int bottom = nearestInt(row * static_cast<double>(rowHeightTw) / kTwipsPerPixel);
  return QRect(left, top, right - left, bottom - top);
}

int alignedTextTop(int alignV, int top, int rowPx, int hw) {
  switch (alignV) {
  case 1:
    return top + rowPx - hw;
  case 2:
    // A text higher than the row gets a top above the cell, so it overhangs evenly on both sides.
    return nearestInt((rowPx - hw) / 2.0 + top);
  default:
    return top;
  }
}

QPoint dropButtonPos(int columnRightTw, int cellTopTw, int cellHeightTw) {
  // 255 twips are 17 pixels, so the 16-pixel button ends one pixel before the column's right edge:
  // 3000 twips give 183, and the edge is at 200.
  return QPoint((columnRightTw - 255) / kTwipsPerPixel,
                ((cellHeightTw - 240) / 2 + cellTopTw) / kTwipsPerPixel);
}

QRect digitCellRect(int cellLeftTw, double spaceWidthTw, int k, int row, int rowHeightTw) {
  // The added pixel starts the cell just right of the line separatorPixelX gives for the same x:
  // 301 twips put the line at 20 and the cell at 21.
  const int left = nearestInt(cellLeftTw + (k - 1) * spaceWidthTw) / kTwipsPerPixel + 1;
  const int right = nearestInt(cellLeftTw + k * spaceWidthTw) / kTwipsPerPixel + 1;
  const int top = (row - 1) * rowHeightTw / kTwipsPerPixel;
  const int bottom = row * rowHeightTw / kTwipsPerPixel;
  return QRect(left, top, right - left, bottom - top);
}

int separatorPixelX(double xTw) {
  return nearestInt(xTw) / kTwipsPerPixel;
}

} // namespace tq::grid
