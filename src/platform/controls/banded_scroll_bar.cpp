#include "platform/controls/banded_scroll_bar.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace tq {

void BandedScrollBar::paintEvent(QPaintEvent *event) {
  // Under the pointer or while a button is held the bar shows which part is
  // hovered or pressed, which only QScrollBar knows: it paints itself then;
  // so it does on a screen whose pixels are not the bar's own.
  const bool across = orientation() == Qt::Horizontal;
  if ((across ? width() : height()) <= kBand || underMouse() ||
      QApplication::mouseButtons() != Qt::NoButton || devicePixelRatioF() != 1) {
    QScrollBar::paintEvent(event);
    return;
  }
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  opt.subControls = QStyle::SC_All;
  opt.activeSubControls = QStyle::SC_None;
  QPainter p(this);
  const QRect area = event->rect();
  if (across) {
    paintColumns(opt, p, area);
    return;
  }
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

void BandedScrollBar::paintColumns(const QStyleOptionSlider &opt, QPainter &p, const QRect &area) {
  // A picture cut to a band would change the corners of the frames that run
  // the bar's length: the painter fits each line to the bounds of what it
  // may paint. So the whole bar is painted once for each band of columns,
  // into one picture as wide as the bar, with only that band (and the first
  // and last pixel, which keep the bounds the bar's own) let through. The
  // two end pixels are cleared before each pass, so the last pass paints
  // them afresh as every band's pixels are painted.
  const int W = width(), H = height();
  QImage bar(W, H, QImage::Format_ARGB32_Premultiplied);
  bar.fill(Qt::transparent);
  const QRect first(0, 0, 1, 1), last(W - 1, 0, 1, 1);
  for (int left = area.left() - area.left() % kBand; left <= area.right(); left += kBand) {
    bar.setPixel(first.topLeft(), 0);
    bar.setPixel(last.topLeft(), 0);
    QRegion through(QRect(left, 0, qMin(kBand, W - left), H));
    through += first;
    through += last;
    bar.paintEngine()->setSystemClip(through);
    QPainter b(&bar);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &b, this);
    b.end();
    bar.paintEngine()->setSystemClip(QRegion());
  }
  p.drawImage(area.topLeft(), bar, area);
}

} // namespace tq
