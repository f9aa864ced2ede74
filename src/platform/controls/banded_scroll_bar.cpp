#include "platform/controls/banded_scroll_bar.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace tq {

void BandedScrollBar::paintEvent(QPaintEvent *event) {
  // Under the pointer or while a button is held the bar shows which part is
  // hovered or pressed, which only QScrollBar knows: it paints itself then.
  if (height() <= kBand || underMouse() || QApplication::mouseButtons() != Qt::NoButton) {
    QScrollBar::paintEvent(event);
    return;
  }
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  opt.subControls = QStyle::SC_All;
  opt.activeSubControls = QStyle::SC_None;
  QPainter p(this);
  const QRect area = event->rect();
  // Each band is drawn whole into a picture of its own height and put in
  // place; the groove covers the bar, so nothing beneath shows through.
  QImage band(width(), kBand, QImage::Format_ARGB32_Premultiplied);
  for (int top = area.top(); top <= area.bottom(); top += kBand) {
    band.fill(Qt::transparent);
    QPainter b(&band);
    b.translate(0, -top);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &b, this);
    b.end();
    p.drawImage(QPoint(0, top), band, QRect(0, 0, width(), qMin(kBand, area.bottom() + 1 - top)));
  }
}

} // namespace tq
