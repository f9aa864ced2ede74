#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace tq {

// The inner drawing surface (PicSource) of the digit-cell elements and the
// check mark: it takes the focus, keys and mouse and hands them, with its
// own coordinates, to the element that owns it, which also paints it. It
// paints no background of its own, so whatever its owner leaves unpainted
// shows the container through.
class CellSurface : public QWidget {
  Q_OBJECT
public:
  explicit CellSurface(QWidget *owner);

  // Drops every hand-over. The owner calls it first thing in its destructor,
  // since the focus may still leave the surface while the owner is torn down.
  void detach();

  std::function<void(QPainter &)> onPaint;
  std::function<void(QMouseEvent *)> onMousePress;
  std::function<void(QMouseEvent *)> onMouseMove;
  std::function<void(QMouseEvent *)> onMouseRelease;
  std::function<void(QKeyEvent *)> onKey;
  std::function<void()> onFocusIn;
  std::function<void()> onFocusOut;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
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
