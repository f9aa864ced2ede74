#pragma once

#include <QScrollBar>

namespace tq {

// A scroll bar that paints what QScrollBar paints, a band of rows at a time
// while no pointer is on it. Qt's raster painter hands every fill taller
// than about a hundred rows to its thread pool in pieces; a tall bar's
// gradients and edges cost more in waking those threads than in filling.
class BandedScrollBar : public QScrollBar {
  Q_OBJECT

public:
  using QScrollBar::QScrollBar;

  // The tallest band painted in one go (below the pool's threshold).
  static constexpr int kBand = 64;

protected:
  void paintEvent(QPaintEvent *event) override;
};

} // namespace tq
