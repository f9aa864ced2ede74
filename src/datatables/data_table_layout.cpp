/*
 * Turns a window's pixel size into rectangles for the tab control, tree and grid at 15 twips to
 * the pixel, and turns a mouse height into a row number.
 */
#include "datatables/data_table_layout.h"

namespace tq::datatables {

DataTableLayout DataTableLayout::compute(int width, int height, bool withTree) {
  DataTableLayout l;
  if (height <= 86 || width * 15 <= 120 || height * 15 <= 1905)
    return l;
  l.valid = true;
  l.tabControl = QRect(0, 85, width, height - 86);
  const int h = height * 15 - 1905;
  if (withTree) {
    l.tree = QRect(60, 15, 4455, h);
    l.grid = QRect(4500, 15, width * 15 - 4560, h);
  } else {
    l.grid = QRect(60, 15, width * 15 - 120, h);
  }
  return l;
}

int hoverRowAt(int yTwips, int headerTwips, int rowTwips, int records, int firstVisibleRow, bool rowEditing) {
  if (records <= 0 || rowEditing || headerTwips > yTwips)
    return 0;
  // A data row takes its height plus a one-pixel grid line.
  const int pitch = rowTwips + 15;
  if (pitch <= 0 || headerTwips + pitch * (records - firstVisibleRow + 1) < yTwips)
    return 0;
  // With header 300, pitch 300, first row 3 and y 950, k is 2 and the row is 5.
  const int k = (yTwips - headerTwips) / pitch;
  const int row = k + firstVisibleRow;
  return row <= records ? row : 0;
}

} // namespace tq::datatables
