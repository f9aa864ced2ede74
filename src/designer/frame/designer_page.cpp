/*
 * Turns a template's header row into the canvas size and ruler unit, with the zoom bounded first
 * because both sizes are scaled by it.
 */
#include "designer/frame/designer_page.h"

#include "data/template_rows.h"
#include "platform/ui/units.h"

#include <limits>

namespace tq::designer {

namespace {

// Canvas coordinates are 16-bit whole pixels, halves rounded to even.
int canvasPixels(double v) {
  const double r = roundHalfEven(v);
  if (r > std::numeric_limits<short>::max())
    return std::numeric_limits<short>::max();
  return r < 0 ? 0 : int(r);
}

} // namespace

DesignerPage DesignerPage::fromHeader(const data::TemplateHeader &header) {
  DesignerPage page;
  page.zoom = effectiveZoom(header.backgroundZoom);
  page.blank = header.blankBackground;
  if (page.blank) {
    page.width = canvasPixels(page.zoom * 4 * header.pageWidth / 100);
    page.height = canvasPixels(page.zoom * 4 * header.pageHeight / 100);
    page.rulerUnit = 4;
  } else {
    // A picture 803 pixels wide at zoom 150 gives 1204.5, which rounds to the even 1204. A result
    // above 32767 is held there and a negative one becomes 0.
    page.width = canvasPixels(page.zoom * header.pixelWidth / 100);
    page.height = canvasPixels(page.zoom * header.pixelHeight / 100);
    page.rulerUnit = 5;
  }
  return page;
}

} // namespace tq::designer
