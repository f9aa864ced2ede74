/*
 * Paints an unfilled rectangle with the line shape's pen, wholly inside the widget; each setter
 * stores its value as given and schedules a repaint.
 */
#include "platform/controls/rectangle_shape.h"

#include "platform/controls/line_shape.h"

#include <QPainter>

#include <algorithm>

namespace tq {

RectangleShape::RectangleShape(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void RectangleShape::setBorderStyle(int v) {
  borderStyle_ = v;
  update();
}
void RectangleShape::setBorderWidth(int v) {
  borderWidth_ = v;
  update();
}
void RectangleShape::setBorderColor(int v) {
  borderColor_ = v;
  update();
}

void RectangleShape::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QPen pen = LineShape::borderPen(borderStyle_, borderWidth_, borderColor_);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  // The border lies inside the box, however wide it is.
  const int w = std::max(1, borderWidth_);
  // A pen straddles its path: with width 4 in a 20-wide box the path runs from 2 to 18 and the ink
  // from 0 to 20.
  const qreal half = w / 2.0;
  p.drawRect(QRectF(half, half, width() - w, height() - w));
}

} // namespace tq
