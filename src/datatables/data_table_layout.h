#pragma once

#include <QRect>

namespace tq::datatables {

// Where the data-table window puts its controls for an inner size of W x H
// pixels: the tab control in pixels, the tree and the grid in twips inside
// the tab control's page. valid is false for a window too small to lay out.
struct DataTableLayout {
  bool valid = false;
  QRect tabControl; // pixels
  QRect tree;       // twips, empty without the tree
  QRect grid;       // twips

  static DataTableLayout compute(int width, int height, bool withTree);
};

// The data row under the mouse for the row highlight: y in twips from the
// top of the grid (header included), the header's and a data row's height
// in twips, the number of records and the first visible row (from 1).
// Returns the row's number (from 1), or 0 when the mouse is over the header,
// below the last row, or the grid is in row editing.
int hoverRowAt(int yTwips, int headerTwips, int rowTwips, int records, int firstVisibleRow, bool rowEditing);

} // namespace tq::datatables
