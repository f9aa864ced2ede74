#pragma once

#include <QScrollBar>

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
  void paintColumns(const QStyleOptionSlider &opt, QPainter &p, const QRect &area);
};

} // namespace tq
