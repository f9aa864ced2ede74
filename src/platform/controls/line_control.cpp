/*
 * Keeps the widget's rectangle fitted around two end points given in the container's coordinates,
 * and draws the line between them. Setters that change the extent go through place(), while style
 * and colour merely repaint.
 */
#include "platform/controls/line_control.h"

#include "platform/ui/win_color.h"

#include <QPainter>

namespace tq {

LineControl::LineControl(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  place();
}

void LineControl::setX1(int v) {
  p1_.setX(v);
  place();
}
void LineControl::setY1(int v) {
  p1_.setY(v);
  place();
}
void LineControl::setX2(int v) {
  p2_.setX(v);
  place();
}
void LineControl::setY2(int v) {
  p2_.setY(v);
  place();
}
void LineControl::setBorderStyle(int v) {
  style_ = v;
  update();
}
void LineControl::setBorderWidth(int v) {
  // The pen width also sets the margin in place(), so the geometry must follow it.
  width_ = qMax(1, v);
  place();
}
void LineControl::setBorderColor(int v) {
  color_ = v;
  update();
}

Qt::PenStyle LineControl::penStyle(int borderStyle) {
  switch (borderStyle) {
  case 0:
    return Qt::NoPen;
  case 2:
    return Qt::DashLine;
  case 3:
    return Qt::DotLine;
  case 4:
    return Qt::DashDotLine;
  case 5:
    return Qt::DashDotDotLine;
  default:
    return Qt::SolidLine;
  }
}

void LineControl::place() {
  // The widget spans both end points, whichever way the line runs.
  const int pad = width_ / 2 + 1;
  const QRect r = QRect(p1_, p2_).normalized().adjusted(-pad, -pad, pad, pad);
  setGeometry(r);
  update();
}

void LineControl::paintEvent(QPaintEvent *) {
  if (style_ == 0)
    return;
  QPainter p(this);
  QPen pen(fromWinColor(color_), width_, penStyle(style_));
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  // The points are the container's, the painter's are the widget's own: 10,20 less the corner 8,18
  // draws from 2,2.
  const QPoint origin = geometry().topLeft();
  p.drawLine(p1_ - origin, p2_ - origin);
}

} // namespace tq
