#pragma once

#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>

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
    int colourGroup = 0;
    QString font; // the font's key: the drawing outlives every widget
    bool enabled = false;
    QPointer<QStyle> style;
    bool operator==(const Look &) const = default;
  };
  // What the style drew for a look: a run's dialog, and its bar, is made
  // anew for every run, so the last drawing is kept for the program.
  struct Drawing {
    Look look;
    QPixmap empty, full;
    QRect contents, labelRect;
  };
  static Drawing &kept();
  Look currentLook() const;
  QPixmap drawn(int value) const;
  // Where the filled part ends, as the style fills it.
  int filledRight(const QRect &contents) const;
};

} // namespace tq::bill
