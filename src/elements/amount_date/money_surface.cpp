#include "elements/amount_date/money_surface.h"

#include "platform/ui/win_color.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tq {

void CellSurface::setGeometry(int x, int y, int w, int h) {
  const QRect next(x, y, std::max(0, w), std::max(0, h));
  if (next == geometry_)
    return;
  // Both the place left and the place taken are drawn anew.
  owner_->update(geometry_);
  geometry_ = next;
  owner_->update(geometry_);
}

void paintCellCaret(QPainter &painter, QPoint topLeft) {
  painter.save();
  painter.setPen(Qt::NoPen);
  const QColor blue(41, 101, 153);
  for (int row = 0; row < 4; ++row) {
    const int half = row; // rows 6..9 hold 1, 3, 5, 7 pixels
    painter.fillRect(topLeft.x() + 8 - half, topLeft.y() + 6 + row, 2 * half + 1, 1, blue);
  }
  painter.restore();
}

namespace {

// The cells' lines in whole device pixels, each as wide as every other: at
// a scale of 1.5 a pixel of the element's own would cover one device pixel
// or two by where it falls. `x`, `y`, `w` and `h` are the element's pixels;
// a side of one pixel becomes the whole device pixels of one pixel.
void fillSnapped(QPainter &painter, int x, int y, int w, int h, const QColor &color) {
  const QTransform t = painter.deviceTransform();
  const auto whole = [](qreal v) { return v == std::floor(v); };
  if (t.type() > QTransform::TxScale ||
      (whole(t.m11()) && whole(t.m22()) && whole(t.dx()) && whole(t.dy()))) {
    painter.fillRect(x, y, w, h, color);
    return;
  }
  const QPointF from = t.map(QPointF(x, y)), to = t.map(QPointF(x + w, y + h));
  const int left = qRound(from.x()), top = qRound(from.y());
  const int width = w == 1 ? std::max(1, int(std::floor(t.m11()))) : qRound(to.x()) - left;
  const int height = h == 1 ? std::max(1, int(std::floor(t.m22()))) : qRound(to.y()) - top;
  painter.fillRect(t.inverted().mapRect(QRectF(left, top, width, height)), color);
}

// Whether a picture drawn at a whole pixel gives exactly the pixels that
// filling each of its opaque pixels would: on screen, unscaled, opaque.
bool picturesAreExact(QPainter &painter, const QColor &color) {
  const QTransform t = painter.deviceTransform();
  return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
         t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
         t.dy() == std::floor(t.dy()) && color.alpha() == 255 && painter.opacity() == 1.0 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Every second pixel from `from` on, `length` pixels along the line; the
// dots of a form's many cells are drawn as one picture each, not one by one.
void paintDots(QPainter &painter, QPoint from, int length, bool vertical, const QColor &color) {
  if (length <= 0)
    return;
  if (!picturesAreExact(painter, color)) {
    for (int i = 0; i < length; i += 2)
      fillSnapped(painter, from.x() + (vertical ? 0 : i), from.y() + (vertical ? i : 0), 1, 1, color);
    return;
  }
  QImage dots(vertical ? 1 : length, vertical ? length : 1, QImage::Format_ARGB32_Premultiplied);
  dots.fill(Qt::transparent);
  const QRgb ink = color.rgba(); // opaque: the same premultiplied
  for (int i = 0; i < length; i += 2)
    dots.setPixel(vertical ? 0 : i, vertical ? i : 0, ink);
  painter.drawImage(from, dots);
}

} // namespace

void paintSolidColumn(QPainter &painter, int x, int bottom, const QColor &color) {
  fillSnapped(painter, x, 0, 1, bottom, color);
}

void paintDottedColumn(QPainter &painter, int x, int bottom, const QColor &color) {
  paintDots(painter, QPoint(x, 0), bottom + 1, true, color);
}

void paintDottedRow(QPainter &painter, int y, int right, const QColor &color) {
  paintDots(painter, QPoint(0, y), right + 1, false, color);
}

QColor cellGrey() {
  return QColor(201, 199, 186);
}

QColor colorFromWin(int value) {
  return fromWinColor(std::int64_t(value));
}

} // namespace tq
