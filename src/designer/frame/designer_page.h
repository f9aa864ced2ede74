#pragma once

#include <algorithm>

namespace tq::data {
struct TemplateHeader;
}

namespace tq::designer {

// The template page as the designer's canvas shows it: its size in canvas
// pixels and the ruler unit, from the template's header row. A blank page
// is 4 pixels to the millimetre at zoom 100; a picture background is the
// picture's pixels at that zoom.
struct DesignerPage {
  int width = 0;      // canvas pixels
  int height = 0;     // canvas pixels
  int rulerUnit = 4;  // 4 on a blank page, 5 on a picture background
  double zoom = 100;  // 缩放背景, percent (never 0)
  bool blank = false; // 空白背景

  // The highest zoom, the bound of the template properties' up-down.
  static constexpr double kMaxZoom = 300;
  // A zoom of 0 (also a Null one) would make the page vanish and the ruler
  // labels divide by zero: it counts as 100. A zoom typed above the up-down's
  // bound shows at that bound: thousands of percent would make a canvas of
  // gigabytes and rulers that read 0 everywhere.
  static double effectiveZoom(double zoom) { return zoom > 0 ? std::min(zoom, kMaxZoom) : 100; }
  static DesignerPage fromHeader(const data::TemplateHeader &header);

  // The canvas lies this many pixels from every edge of the scroll area:
  // 19 on a blank page, 24 on a picture background.
  int margin() const { return rulerUnit * 5 - 1; }
  // The scrollable area: the canvas with its margin on both sides.
  int scrollWidth() const { return width + 2 * margin(); }
  int scrollHeight() const { return height + 2 * margin(); }
};

} // namespace tq::designer
