/*
 * Takes the maximum of the stored width and the texts' one-line widths, so a column is never
 * narrowed.
 */
#include "cashier/whole_amounts.h"

#include "print/preview/report_page_renderer.h"

#include <algorithm>

namespace tq::cashier {

double printedWidthWhole(double storedTwips, const QStringList &texts) {
  double width = storedTwips;
  for (const QString &text : texts)
    width = std::max(width, ReportPageRenderer::oneLineWidth(text));
  return width;
}

} // namespace tq::cashier
