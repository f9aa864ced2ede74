#include "bill/continuous/continuous_progress_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace tq::bill {

ContinuousProgressBar::Look ContinuousProgressBar::currentLook() const {
  return {size(), devicePixelRatioF(), palette().cacheKey(), font(), isEnabled(), style()};
}

QPixmap ContinuousProgressBar::drawn(int value) const {
  QStyleOptionProgressBar opt;
  initStyleOption(&opt);
  opt.progress = value;
  opt.textVisible = false;
  QPixmap pixmap(size() * devicePixelRatioF());
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  style()->drawControl(QStyle::CE_ProgressBarGroove, &opt, &p, this);
  opt.rect = style()->subElementRect(QStyle::SE_ProgressBarContents, &opt, this);
  style()->drawControl(QStyle::CE_ProgressBarContents, &opt, &p, this);
  return pixmap;
}

int ContinuousProgressBar::filledRight(const QRect &contents) const {
  const qint64 span = qint64(maximum()) - minimum();
  if (span <= 0)
    return contents.right() + 1;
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
  if (!(look == look_) || empty_.isNull()) {
    look_ = look;
    empty_ = drawn(minimum());
    full_ = drawn(maximum());
    // The style measures the percentage text for these: worked out once.
    QStyleOptionProgressBar opt;
    initStyleOption(&opt);
    labelRect_ = style()->subElementRect(QStyle::SE_ProgressBarLabel, &opt, this);
    opt.textVisible = false;
    contents_ = style()->subElementRect(QStyle::SE_ProgressBarContents, &opt, this);
  }
  QStyleOptionProgressBar opt;
  initStyleOption(&opt);
  QPainter p(this);
  p.drawPixmap(0, 0, empty_);
  const int right = filledRight(contents_);
  if (value() > minimum() && right > 0) {
    p.save();
    p.setClipRect(QRect(0, 0, right, height()));
    p.drawPixmap(0, 0, full_);
    p.restore();
  }
  if (opt.textVisible) {
    opt.rect = labelRect_;
    style()->drawControl(QStyle::CE_ProgressBarLabel, &opt, &p, this);
  }
}

} // namespace tq::bill
