/*
 * Lays a text record out at paper precision and cuts its text down to the lines that fit between
 * the box's top and bottom edges.
 */
#include "print/composition/lines_in_box.h"

#include "print/preview/bill_page_renderer.h"
#include "print/preview/measuring_surface.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tq {

void keepLinesInBox(TextRecord &rec) {
  if (rec.Text.isEmpty() || rec.ColSpace > 0 || rec.TextAngle != 0)
    return;
  static MeasuringSurface surface;
  if (BillPageRenderer::inkStaysInBox(rec, surface))
    return;
  // Zoom 1 and zero margins put the pieces in the same units as top and bottom below.
  const TextRecordLayout laid = BillPageRenderer::layoutText(rec, surface, 1, 0, 0, true);
  const double top = BillPageRenderer::px(double(rec.y) + rec.MoveY);
  const double bottom = BillPageRenderer::px(double(rec.y) + rec.MoveY + rec.Height);
  constexpr double kSlack = 0.01;
  QStringList inside;
  bool cut = false;
  for (const TextPiece &piece : laid.pieces) {
    if (piece.box.top >= top - kSlack && piece.box.bottom <= bottom + kSlack)
      inside << piece.text;
    else
      cut = true;
  }
  // A box too low for even one whole line keeps the line at its middle.
  if (inside.isEmpty() && !laid.pieces.isEmpty()) {
    const double middle = (top + bottom) / 2;
    const auto nearest =
        std::min_element(laid.pieces.begin(), laid.pieces.end(), [&](const auto &a, const auto &b) {
          return std::abs((a.box.top + a.box.bottom) / 2 - middle) <
                 std::abs((b.box.top + b.box.bottom) / 2 - middle);
        });
    inside << nearest->text;
  }
  // Joining turns wrapped lines into hard breaks, so a text that lost no line is left unwritten.
  if (cut)
    rec.Text = inside.join(QStringLiteral("\r\n"));
}

} // namespace tq
