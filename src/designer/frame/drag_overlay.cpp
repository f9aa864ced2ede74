#include "designer/frame/drag_overlay.h"

#include <QPainter>

namespace tq::designer {

namespace {

// A dotted frame that shows on any background, as a focus rectangle does.
void focusFrame(QPainter &p, const QRect &r) {
  const QRect edge(r.left(), r.top(), std::max(0, r.width() - 1), std::max(0, r.height() - 1));
  p.setPen(QPen(Qt::white, 1));
  p.drawRect(edge);
  QPen dots(Qt::black, 1, Qt::CustomDashLine);
  dots.setDashPattern({1, 1});
  p.setPen(dots);
  p.drawRect(edge);
}

} // namespace

DragOverlay::DragOverlay(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DragOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void DragOverlay::toggle(const QRect &r) {
  if (!rects_.removeOne(r))
    rects_ << r;
  update();
}

void DragOverlay::clearRects() {
  rects_.clear();
  update();
}

void DragOverlay::setBand(const QRect &band) {
  band_ = band;
  bandShown_ = true;
  update();
}

void DragOverlay::hideBand() {
  bandShown_ = false;
  band_ = QRect();
  update();
}

void DragOverlay::repaintPage() {
  // A widget that goes has the area it covered painted again as one piece,
  // and Qt then leaves out every repaint a widget inside that area asks for
  // on its own. Painted one by one, each element would be cut against the
  // selection frame's mask of many dots, a cost of the elements times the
  // frames. The overlay covers the page and never takes the mouse or the
  // focus, so its going and coming back changes nothing else.
  if (!isVisible())
    return;
  hide();
  show();
}

void DragOverlay::paintEvent(QPaintEvent *) {
  QPainter p(this);
  for (const QRect &r : rects_)
    focusFrame(p, r);
  if (bandShown_ && (band_.width() > 0 || band_.height() > 0))
    focusFrame(p, band_);
}

} // namespace tq::designer
