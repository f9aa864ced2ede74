/*
 * Reads and writes cells of a table whose rows may differ in length: cell() never grows it, while
 * cellRef() extends it to fit.
 */
#include "elements/grid/grid_tables.h"

namespace tq::grid {

const GridCell &GridTables::cell(int row, int col) const {
  // Being static, this blank cell outlives the call, so a reference to it stays valid.
  static const GridCell empty;
  if (row < 0 || col < 0 || row >= static_cast<int>(cells_.size()))
    return empty;
  const auto &line = cells_[row];
  return col < static_cast<int>(line.size()) ? line[col] : empty;
}

GridCell &GridTables::cellRef(int row, int col) {
  // Row and col must not be negative here.
  if (row >= static_cast<int>(cells_.size()))
    cells_.resize(row + 1);
  auto &line = cells_[row];
  if (col >= static_cast<int>(line.size()))
    line.resize(col + 1);
  return line[col];
}

} // namespace tq::grid
