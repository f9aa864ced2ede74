#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

namespace tq::designer {

// The feedback of a canvas gesture over the elements: the dotted focus
// rectangles of the boxes being moved or resized and the lasso's rubber
// band. It never takes the mouse; drawing a rectangle again takes it away,
// as a focus rectangle does.
class DragOverlay : public QWidget {
  Q_OBJECT

public:
  explicit DragOverlay(QWidget *parent = nullptr);

  // Shows the rectangle, or takes it away when it is shown already.
  void toggle(const QRect &r);
  void clearRects();
  const QList<QRect> &rects() const { return rects_; }

  // The rubber band; an empty QRect() hides it.
  void setBand(const QRect &band);
  QRect band() const { return band_; }
  bool bandShown() const { return bandShown_; }
  void hideBand();

  // Has the whole page under the overlay painted again, in one piece, at
  // the next paint; what the elements under it change until then is
  // painted with it rather than each element on its own.
  void repaintPage();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QList<QRect> rects_;
  QRect band_;
  bool bandShown_ = false;
};

} // namespace tq::designer
