/*
 * Paints a plain horizontal bar from two pixmaps drawn by the style, the empty bar below and the
 * full bar clipped to the filled part above it, then lets the style draw the percentage text live.
 * The pixmaps and their rectangles sit in one static slot shared by the bars of the program, and a
 * paint whose look differs from the slot's fills it again first.
 */
#include "bill/continuous/continuous_progress_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace tq::bill {

ContinuousProgressBar::Drawing &ContinuousProgressBar::kept() {
  static Drawing drawing;
  return drawing;
}

ContinuousProgressBar::Look ContinuousProgressBar::currentLook() const {
  // The colours the style takes: those of the window's state.
  const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                     : isActiveWindow() ? QPalette::Active
                                                        : QPalette::Inactive;
  return {size(), devicePixelRatioF(), palette().cacheKey(), int(group), font().key(), isEnabled(), style()};
}

QPixmap ContinuousProgressBar::drawn(int value) const {
  QStyleOptionProgressBar opt;
  initStyleOption(&opt);
  opt.progress = value;
  opt.textVisible = false;
  // The pixmap is sized in device pixels but painted in the widget's own units: 200 by 20 at a
  // ratio of 1.5 makes 300 by 30.
  QPixmap pixmap(size() * devicePixelRatioF());
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  style()->drawControl(QStyle::CE_ProgressBarGroove, &opt, &p, this);
  // The groove needs the whole rectangle, so it is narrowed to the contents only afterwards.
  opt.rect = style()->subElementRect(QStyle::SE_ProgressBarContents, &opt, this);
  style()->drawControl(QStyle::CE_ProgressBarContents, &opt, &p, this);
  return pixmap;
}

int ContinuousProgressBar::filledRight(const QRect &contents) const {
  const qint64 span = qint64(maximum()) - minimum();
  if (span <= 0)
    return contents.right() + 1;
  // The result is the first pixel not filled: for 0 to 100 at 37, with contents from 2 and 300
  // wide, 2 + 111 = 113.
  const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), span);
  return contents.left() + int(contents.width() * done / span);
}

void ContinuousProgressBar::paintEvent(QPaintEvent *event) {
  // The bar as the style draws it, for looks other than the run's plain
  // left-to-right bar.
  if (orientation() != Qt::Horizontal || invertedAppearance() || maximum() <= minimum()) {
    QProgressBar::paintEvent(event);
    return;
  }
  const Look look = currentLook();
  Drawing &d = kept();
  // The null test covers the first paint, when nothing has been drawn yet.
  if (!(look == d.look) || d.empty.isNull()) {
    d.look = look;
    d.empty = drawn(minimum());
    d.full = drawn(maximum());
    // The style measures the percentage text for these: worked out once.
    QStyleOptionProgressBar opt;
    initStyleOption(&opt);
    d.labelRect = style()->subElementRect(QStyle::SE_ProgressBarLabel, &opt, this);
    opt.textVisible = false;
    d.contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &opt, this);
  }
  QStyleOptionProgressBar opt;
  initStyleOption(&opt);
  QPainter p(this);
  p.drawPixmap(0, 0, d.empty);
  const int right = filledRight(d.contents);
  if (value() > minimum() && right > 0) {
    p.save();
    p.setClipRect(QRect(0, 0, right, height()));
    p.drawPixmap(0, 0, d.full);
    p.restore();
  }
  if (opt.textVisible) {
    opt.rect = d.labelRect;
    style()->drawControl(QStyle::CE_ProgressBarLabel, &opt, &p, this);
  }
}

} // namespace tq::bill
