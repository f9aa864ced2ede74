/*
 * Paints a rectangle outline in a Windows colour with the line control's pen styles; the setters
 * store their values and schedule a repaint.
 */
#include "platform/controls/shape_control.h"

#include "platform/controls/line_control.h"
#include "platform/ui/win_color.h"

#include <QPainter>

namespace tq {

ShapeControl::ShapeControl(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeControl::setBorderStyle(int v) {
  style_ = v;
  update();
}
void ShapeControl::setBorderWidth(int v) {
  // A width of 0 is stored, and reads back, as 1, so the inset in paintEvent is at least half a
  // pixel.
  width_ = qMax(1, v);
  update();
}
void ShapeControl::setBorderColor(int v) {
  color_ = v;
  update();
}

void ShapeControl::paintEvent(QPaintEvent *) {
  if (style_ == 0)
    return;
  QPainter p(this);
  QPen pen(fromWinColor(color_), width_, LineControl::penStyle(style_));
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The outline lies inside the control's bounds, as a wide border would.
  const double inset = width_ / 2.0;
  p.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

} // namespace tq
