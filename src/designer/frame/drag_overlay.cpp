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

void DragOverlay::paintEvent(QPaintEvent *) {
  QPainter p(this);
  for (const QRect &r : rects_)
    focusFrame(p, r);
  if (bandShown_ && (band_.width() > 0 || band_.height() > 0))
    focusFrame(p, band_);
}

} // namespace tq::designer
