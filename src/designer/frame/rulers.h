#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tq::designer {

// One mark of a ruler: its pixel along the ruler and where it starts across
// it (18 fine, 12 middle, 1 labelled; it runs to the ruler's edge).
struct RulerMark {
  int pos = 0;
  int from = 0;
  bool labelled = false;
  bool operator==(const RulerMark &) const = default;
};

// The marks of a ruler of the given length, family by family (fine, middle,
// labelled). They sit at fixed pixels; only the labels follow the zoom.
QList<RulerMark> rulerMarks(int rulerUnit, int length);

// The label of the labelled mark at pixel p: millimetres of the page on a
// blank page (ruler unit 4), pixels of the picture on a picture background
// (ruler unit 5), rounded down. A zoom of 0 counts as 100.
int rulerLabel(int p, int rulerUnit, double zoom);

// A picture box whose drawing stays until it is cleared: the designer's
// ruler strips and their corner.
class RulerBox : public QWidget {
  Q_OBJECT

public:
  explicit RulerBox(QWidget *parent = nullptr);
  // Clears to the background at the widget's present size.
  QPixmap &clear();
  const QPixmap &drawing() const { return drawing_; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPixmap drawing_;
};

// Clears and redraws the corner and both rulers.
void DrawRulers(RulerBox *head, RulerBox *top, RulerBox *left, int rulerUnit, double zoom);

} // namespace tq::designer
