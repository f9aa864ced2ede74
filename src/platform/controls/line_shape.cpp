/*
 * Draws a line between two points held in the container's coordinates, in a widget that place()
 * fits around them. Setters for the ends and the width move the widget; those for style and colour
 * just repaint it.
 */
#include "platform/controls/line_shape.h"

#include "platform/ui/win_color.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace tq {

LineShape::LineShape(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  place();
}

QPen LineShape::borderPen(int style, int width, int color) {
  QPen pen(fromWinColor(color));
  // The floor of 1 is applied here and in place(), not in the setter, so BorderWidth reads back as
  // it was set.
  pen.setWidth(std::max(1, width));
  pen.setCapStyle(Qt::FlatCap);
  switch (style) {
  case 0:
    pen.setStyle(Qt::NoPen);
    break;
  case 2:
    pen.setStyle(Qt::DashLine);
    break;
  case 3:
    pen.setStyle(Qt::DotLine);
    break;
  case 4:
    pen.setStyle(Qt::DashDotLine);
    break;
  case 5:
    pen.setStyle(Qt::DashDotDotLine);
    break;
  // Style 6 and unknown numbers draw solid, centred on the line.
  default:
    pen.setStyle(Qt::SolidLine);
    break;
  }
  return pen;
}

void LineShape::setX1(int v) {
  x1_ = v;
  place();
}
void LineShape::setY1(int v) {
  y1_ = v;
  place();
}
void LineShape::setX2(int v) {
  x2_ = v;
  place();
}
void LineShape::setY2(int v) {
  y2_ = v;
  place();
}
void LineShape::setBorderStyle(int v) {
  borderStyle_ = v;
  update();
}
void LineShape::setBorderWidth(int v) {
  borderWidth_ = v;
  place();
}
void LineShape::setBorderColor(int v) {
  borderColor_ = v;
  update();
}

// The widget covers the box of both ends, widened by the pen on every side,
// so that a thick line is not cut at its ends.
void LineShape::place() {
  const int pad = std::max(1, borderWidth_);
  const int l = std::min(x1_, x2_) - pad, t = std::min(y1_, y2_) - pad;
  const int r = std::max(x1_, x2_) + pad, b = std::max(y1_, y2_) + pad;
  // Both edge pixels count, hence the + 1: x from 50 to 10 with width 4 gives l 6 and r 54, so 49
  // pixels.
  setGeometry(l, t, r - l + 1, b - t + 1);
  update();
}

void LineShape::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setPen(borderPen(borderStyle_, borderWidth_, borderColor_));
  // pos() is the corner place() chose, pad included; taking it off turns container points into
  // widget points.
  const QPoint origin = pos();
  p.drawLine(QPoint(x1_, y1_) - origin, QPoint(x2_, y2_) - origin);
}

} // namespace tq
