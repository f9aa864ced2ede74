#pragma once

namespace tq {

class LayoutStep;

// Amount details and spacing boxes on the bill page: one centred character
// per cell, and the circle of a spacing box's seal. Captions and borders do
// not print.
class CellElementLayout {
public:
  static void amountDetail(const LayoutStep &step);
  static void spacingBox(const LayoutStep &step);
};

} // namespace tq
