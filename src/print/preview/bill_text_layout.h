#pragma once

#include "print/preview/bill_page_renderer.h"

#include <QPointF>

namespace tq {

class MeasuringSurface;

// The text layout's parts that drawing a page on paper uses beside
// BillPageRenderer::layoutText.
namespace bill_text {

// A text's layout on paper where its place adds nothing, kept for the texts
// that differ from it only in where they stand; the surface's font is left
// as the layout leaves it. The reference holds until the next call.
const TextRecordLayout &paperLayoutAtOrigin(const TextRecord &r, MeasuringSurface &surface, double z);

// Where a record's place puts its pieces on paper, from where they stand
// laid out at the origin: the same sums as layoutText's, place first, so
// that each edge, the place added to it, is layoutText's to the bit.
QPointF paperPlace(const TextRecord &r, double z, float leftMargin, float topMargin);

} // namespace bill_text

} // namespace tq
