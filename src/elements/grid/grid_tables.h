#pragma once

#include <QString>
#include <vector>

namespace tq::grid {

// Highest row and column index the grid's tables hold. Index 0 is a valid
// slot that no drawing and no cell values string uses.
inline constexpr int kMaxIndex = 500;

inline bool indexInRange(int i) {
  return i >= 0 && i <= kMaxIndex;
}

// One cell: the value the user or a host gave it, the text the last redraw
// derived from it, the ID of a chosen list row and its rectangle in twips.
// Geometry is kept in int: a 16-bit twip count overflows at 2184 pixels.
struct GridCell {
  QString text;
  QString value;
  int id = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// One column's settings as the last redraw copied them from the column
// style string.
struct GridColumn {
  QString cellClass;
  double spaceWidth = 0;
  int min = 0;
  int max = 0;
  QString defaultValue;
  int formatType = 0;
  QString formatStr;
  int textStyle = 0;
  int alignV = 0;
  int alignH = 0;
};

// The cell and column tables, indices 0 to kMaxIndex. Cells are kept for
// the rows and columns that have been written to, so a large grid costs
// only what it uses; untouched cells read as empty.
class GridTables {
public:
  GridTables() : columns_(kMaxIndex + 1) {}

  // Callers check the indices with indexInRange() first.
  const GridCell &cell(int row, int col) const;
  GridCell &cellRef(int row, int col);
  const GridColumn &column(int col) const { return columns_[col]; }
  GridColumn &columnRef(int col) { return columns_[col]; }

private:
  std::vector<std::vector<GridCell>> cells_;
  std::vector<GridColumn> columns_;
};

} // namespace tq::grid
