#pragma once

#include <QScrollBar>

class QImage;
class QStyleOptionSlider;

namespace tq {

// A scroll bar that paints what QScrollBar paints, a band of rows (of
// columns when it lies across) at a time while no pointer is on it. Qt's
// raster painter hands every fill taller than about a hundred rows, and
// every line longer than about a hundred pixels, to its thread pool in
// pieces; a long bar's gradients and edges cost more in waking those
// threads than in filling.
class BandedScrollBar : public QScrollBar {
  Q_OBJECT

public:
  using QScrollBar::QScrollBar;

  // The longest band painted in one go (below the pool's threshold).
  static constexpr int kBand = 64;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  // The part `area` of the bar, painted a band at a time.
  QImage paintRows(const QStyleOptionSlider &opt, const QRect &area);
  QImage paintColumns(const QStyleOptionSlider &opt, const QRect &area);
};

} // namespace tq
