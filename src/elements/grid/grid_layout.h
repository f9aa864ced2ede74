#pragma once

#include "elements/grid/col_style.h"

#include <QList>
#include <QPoint>
#include <QRect>

namespace tq::grid {

// The grid lays itself out in twips (15 to the pixel) from its top-left
// corner, and draws in pixels.
inline constexpr int kTwipsPerPixel = 15;

// The nearest whole number, halves to the even one.
int nearestInt(double v);

// Row height in twips for an inner height in twips: nearest(H - 15) \ rows;
// 0 without rows.
int rowHeight(int heightTw, int rows);

// One column's place, in twips.
struct ColumnSpan {
  int col = 0;
  int left = 0;
  int width = 0;
  QString type;
  int right() const { return left + width; }
};

// The lines and column places of one redraw.
struct GridGeometry {
  int width = 0;  // W, twips
  int height = 0; // H, twips
  int rowHeight = 0;
  QList<int> rowLines;    // y of the lines between rows, twips
  QList<int> columnLines; // x of the lines between columns, twips
  QList<ColumnSpan> columns;
};
GridGeometry layoutGrid(const ColStyle &style, int rows, int cols, int widthTw, int heightTw);

// Text rectangle of an edit-box or drop-down cell of row (1-based), in
// pixels; a drop-down leaves 16 pixels for its button.
QRect cellTextRect(int cellLeft, int cellWidth, int row, int rowHeightTw, bool dropDown);
// Top of a text hw pixels high placed in a row p pixels high whose text
// rectangle starts at top: 0 top, 1 bottom, 2 centre; any other keeps top.
int alignedTextTop(int alignV, int top, int rowPx, int hw);
// Top-left pixel of the 16 x 16 drop button of a drop-down cell.
QPoint dropButtonPos(int columnRightTw, int cellTopTw, int cellHeightTw);

// Digit cell k (1-based) of an amount-detail cell in row (1-based), pixels.
QRect digitCellRect(int cellLeftTw, double spaceWidthTw, int k, int row, int rowHeightTw);
// The pixel column of a separator line at x twips.
int separatorPixelX(double xTw);

} // namespace tq::grid
