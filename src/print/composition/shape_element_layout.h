#pragma once

namespace tq {

class LayoutStep;

// Lines, rectangles, pictures, codes and grids on the bill page. Lines,
// rectangles and grids are placed from the row's print columns; pictures
// and codes from the element's print box.
class ShapeElementLayout {
public:
  static void line(const LayoutStep &step, bool rectangle);
  static void picture(const LayoutStep &step);
  // One record per cell, or per digit of an amount-detail column, scaled
  // from the cell's screen geometry to the grid's print box.
  static void grid(const LayoutStep &step);
};

} // namespace tq
