/*
 * Pure arithmetic without state. The template header gives the canvas size in pixels, while the
 * container and the canvas position are worked out in twips, so a caller converts the canvas size
 * before asking where it lies.
 */
#include "bill/bill_layout.h"

#include "data/template_rows.h"
#include "platform/ui/units.h"

namespace tq::bill::layout {

namespace {
constexpr int kLeft = 60;
constexpr int kTop = 1290;
constexpr int kSideMargins = 120;
constexpr int kBars = 1365;
constexpr int kScrollBar = 210;
constexpr double kBlankPixelsPerMm = 4;
} // namespace

QSize canvasPixels(const data::TemplateHeader &header) {
  const double zoom = header.backgroundZoom / 100.0;
  double w = 0, h = 0;
  if (header.blankBackground) {
    w = header.pageWidth * kBlankPixelsPerMm * zoom;
    h = header.pageHeight * kBlankPixelsPerMm * zoom;
  } else {
    w = header.pixelWidth * zoom;
    h = header.pixelHeight * zoom;
  }
  // Whole pixels, halves to the even neighbour.
  return QSize(qMax(0, int(roundHalfEven(w))), qMax(0, int(roundHalfEven(h))));
}

std::optional<QRect> containerTwips(const QSize &inner) {
  if (inner.height() - kBars <= 0)
    return std::nullopt;
  return QRect(kLeft, kTop, qMax(0, inner.width() - kSideMargins), inner.height() - kBars);
}

QPoint canvasTwips(const QSize &container, const QSize &canvas) {
  const int W = container.width(), H = container.height();
  const int PW = canvas.width(), PH = canvas.height();
  // Any width or height beyond the container ends in one of these three cases, so the last return
  // never gives a negative offset. In a 5000 × 4000 container a 4900 × 3000 canvas matches none of
  // them and lands at (50, 500).
  if (W - kScrollBar < PW && H - kScrollBar < PH)
    return QPoint(0, 0);
  if (W < PW && H - kScrollBar >= PH)
    return QPoint(0, (H - PH) / 2);
  if (W - kScrollBar >= PW && H < PH)
    return QPoint((W - PW) / 2, 0);
  return QPoint((W - PW) / 2, (H - PH) / 2);
}

} // namespace tq::bill::layout
