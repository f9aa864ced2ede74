#pragma once

namespace tq {

class LayoutStep;

// Labels, edit boxes, drop-downs, dates and check marks on the bill page:
// what the element shows now, in its print box.
class TextElementLayout {
public:
  static void label(const LayoutStep &step);
  static void editBox(const LayoutStep &step);
  static void dropDown(const LayoutStep &step);
  // A whole date, or one record per date part in its own print width.
  static void date(const LayoutStep &step);
  static void checkMark(const LayoutStep &step);
};

} // namespace tq
