/*
 * Draws the frame around an inner drawing surface and joins the mouse input of both into one set
 * of element events. The constructor hooks the surface's callbacks to the same steps that the
 * element's own handlers take: raise the mouse event first, then call pointerPress or pointerMove.
 * Subclasses supply the drawing through paintSurface.
 */
#include "elements/amount_date/cell_element.h"

#include "elements/amount_date/money_surface.h"

#include <QMouseEvent>
#include <QPainter>

namespace tq {

CellElement::CellElement(QWidget *parent) : ValueElement(parent), surface_(new CellSurface(this)) {
  surface_->onPaint = [this](QPainter &p) { paintSurface(p); };
  surface_->onMousePress = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Down, e);
    pointerPress(e->position().x() * kTwipsPerPixel);
  };
  surface_->onMouseMove = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Move, e);
    pointerMove();
  };
  surface_->onMouseRelease = [this](QMouseEvent *e) { raiseMouseEvent(MouseKind::Up, e); };
}

CellElement::~CellElement() {
  // The focus may still leave the surface while the element is torn down.
  surface_->detach();
}

void CellElement::paintEvent(QPaintEvent *) {
  // Below four pixels the inner line has no room: at width 3 its rectangle would be 3 - 3 = 0
  // wide.
  if (width() < 4 || height() < 4)
    return;
  QPainter painter(this);
  // Only the strip around the drawing surface is the element's own: the
  // surface lets the container show through where its style asks for it.
  const QRegion own = QRegion(rect()) - QRegion(surface_->geometry());
  for (const QRect &r : own)
    painter.fillRect(r, colorFromWin(BackColor()));
  if (BorderStyle() != 1)
    return;
  painter.setBrush(Qt::NoBrush);
  const bool inner = innerFrame();
  // The pen adds a pixel, hence the -1 and -3: at width 100 the outer line covers 0 to 99 and the
  // inner one 1 to 98. A disabled element gets neither outer line nor hover ring.
  if (Enabled()) {
    painter.setPen(colorFromWin(kRestRingColor));
    painter.drawRect(0, 0, width() - 1, height() - 1);
    if (inner) {
      painter.setPen(colorFromWin(BorderColor()));
      painter.drawRect(1, 1, width() - 3, height() - 3);
    }
    paintHoverRing(painter);
  } else if (inner) {
    painter.setPen(cellGrey());
    painter.drawRect(1, 1, width() - 3, height() - 3);
  }
}

void CellElement::pointerMove() {
  if (inputAllowed())
    startHoverWatch();
}

void CellElement::mousePressEvent(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Down, event);
  pointerPress(event->position().x() * kTwipsPerPixel);
}

void CellElement::mouseMoveEvent(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Move, event);
  pointerMove();
}

void CellElement::hoverEntered(int &x, int &y) {
  raiseEvent(&CellElement::MouseEnter, "MouseEnter", x, y);
}
void CellElement::hoverLeft(int &x, int &y) {
  raiseEvent(&CellElement::MouseLeave, "MouseLeave", x, y);
}

} // namespace tq
