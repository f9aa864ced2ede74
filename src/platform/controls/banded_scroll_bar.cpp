#include "platform/controls/banded_scroll_bar.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <tuple>

namespace tq {

namespace {

// Everything the style reads to paint a bar at rest, and the part painted.
struct Look {
  const QStyle *style;
  qint64 palette;
  int orientation, state, direction, minimum, maximum, position, value, singleStep, pageStep;
  bool upsideDown;
  QRect rect, area;

  auto tied() const {
    return std::tie(style, palette, orientation, state, direction, minimum, maximum, position, value,
                    singleStep, pageStep, upsideDown);
  }
  bool operator==(const Look &o) const { return tied() == o.tied() && rect == o.rect && area == o.area; }
};

Look lookOf(const QStyle *style, const QStyleOptionSlider &opt, const QRect &area) {
  return {style,
          opt.palette.cacheKey(),
          int(opt.orientation),
          int(opt.state),
          int(opt.direction),
          opt.minimum,
          opt.maximum,
          opt.sliderPosition,
          opt.sliderValue,
          opt.singleStep,
          opt.pageStep,
          opt.upsideDown,
          opt.rect,
          area};
}

// Every bill window shows bars of the same few looks (a bar at the top and
// at the left of a page the window's size): the last ones painted are kept,
// so opening another such window copies them instead of painting anew.
class Looks {
public:
  const QImage *find(const Look &look) const {
    for (const auto &[k, image] : kept_)
      if (k == look)
        return &image;
    return nullptr;
  }
  void keep(const Look &look, const QImage &image) {
    if (kept_.size() >= kMost)
      kept_.removeFirst();
    kept_.append({look, image});
  }

private:
  static constexpr int kMost = 8;
  QList<std::pair<Look, QImage>> kept_;
};

Looks &looks() {
  static Looks kept;
  return kept;
}

} // namespace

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
  const QRect area = event->rect();
  const Look look = lookOf(style(), opt, area);
  QPainter p(this);
  if (const QImage *kept = looks().find(look)) {
    p.drawImage(area.topLeft(), *kept);
    return;
  }
  const QImage painted = across ? paintColumns(opt, area) : paintRows(opt, area);
  looks().keep(look, painted);
  p.drawImage(area.topLeft(), painted);
}

QImage BandedScrollBar::paintRows(const QStyleOptionSlider &opt, const QRect &area) {
  // Each band is drawn whole into a picture of its own height and copied
  // into place; the groove covers the bar, so nothing beneath shows through.
  QImage out(width(), area.height(), QImage::Format_ARGB32_Premultiplied);
  QPainter o(&out);
  o.setCompositionMode(QPainter::CompositionMode_Source);
  QImage band(width(), kBand, QImage::Format_ARGB32_Premultiplied);
  for (int top = area.top(); top <= area.bottom(); top += kBand) {
    band.fill(Qt::transparent);
    QPainter b(&band);
    b.translate(0, -top);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &b, this);
    b.end();
    o.drawImage(QPoint(0, top - area.top()), band,
                QRect(0, 0, width(), qMin(kBand, area.bottom() + 1 - top)));
  }
  o.end();
  // The picture's columns are the bar's, whatever part of it was asked for.
  return area.left() == 0 && area.width() == width() ? out
                                                     : out.copy(area.left(), 0, area.width(), area.height());
}

QImage BandedScrollBar::paintColumns(const QStyleOptionSlider &opt, const QRect &area) {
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
  return bar.copy(area);
}

} // namespace tq
