#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace tq {

// The inner drawing surface of the digit-cell elements and the check mark:
// a place inset in the element's frame, on which the element draws the cells
// and to which it hands the keys, the focus and the mouse actions that fall
// on it, in the place's own coordinates. It is no widget of its own: a form
// holds many of these elements, and every widget costs its building, polish,
// show and paint. It paints no background, so whatever the element leaves
// unpainted there shows the container through.
class CellSurface {
public:
  explicit CellSurface(QWidget *owner) : owner_(owner) {}

  // Where the surface lies in its element, and its own rectangle.
  const QRect &geometry() const { return geometry_; }
  void setGeometry(int x, int y, int w, int h);
  QRect rect() const { return QRect(QPoint(0, 0), geometry_.size()); }
  int width() const { return geometry_.width(); }
  int height() const { return geometry_.height(); }
  // Repaints the surface's part of the element.
  void update() const { owner_->update(geometry_); }

  std::function<void(QPainter &)> onPaint;
  std::function<void(QMouseEvent *)> onMousePress;
  std::function<void(QMouseEvent *)> onMouseMove;
  std::function<void(QMouseEvent *)> onMouseRelease;
  std::function<void(QKeyEvent *)> onKey;
  std::function<void()> onFocusIn;
  std::function<void()> onFocusOut;

private:
  QWidget *owner_;
  QRect geometry_;
};

// The caret picture of the digit cells: a 16 x 16 picture, clear but for a
// filled upward triangle in RGB(41, 101, 153), 7 pixels at its base (row 9)
// and 4 rows high, its apex in column 8.
void paintCellCaret(QPainter &painter, QPoint topLeft);

// Dotted lines as the cells draw them: every second pixel, ends included.
void paintDottedColumn(QPainter &painter, int x, int bottom, const QColor &color);
void paintDottedRow(QPainter &painter, int y, int right, const QColor &color);
// A solid line one pixel wide from the top to `bottom`. Every line is as
// many whole device pixels wide as every other, at any scale.
void paintSolidColumn(QPainter &painter, int x, int bottom, const QColor &color);

// Colours of the cell elements.
QColor cellGrey();              // RGB 201, 199, 186: disabled
QColor colorFromWin(int value); // a stored colour value (system colours included)

} // namespace tq
