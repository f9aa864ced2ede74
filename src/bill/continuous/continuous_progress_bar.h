#pragma once

#include <QFont>
#include <QPixmap>
#include <QProgressBar>

namespace tq::bill {

// The run's progress bar. A run moves it a hundred times, and each move
// repaints it at once; the style's bar (rounded, shaded, antialiased) costs
// far more to draw than the step it shows. The empty and the full bar are
// drawn by the style once for the bar's size and look, and each paint puts
// together the part filled so far and the style's percentage text.
class ContinuousProgressBar : public QProgressBar {
  Q_OBJECT

public:
  using QProgressBar::QProgressBar;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  struct Look {
    QSize size;
    qreal ratio = 0;
    qint64 palette = 0;
    QFont font;
    bool enabled = false;
    const QStyle *style = nullptr;
    bool operator==(const Look &) const = default;
  };
  Look currentLook() const;
  QPixmap drawn(int value) const;
  // Where the filled part ends, as the style fills it.
  int filledRight(const QRect &contents) const;

  Look look_;
  QPixmap empty_, full_;
  QRect contents_, labelRect_;
};

} // namespace tq::bill
