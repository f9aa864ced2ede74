#pragma once

#include "elements/amount_date/value_element.h"

namespace tq {

class CellSurface;

// The elements drawn on a cell surface (amount, spacing box, check mark):
// the surface inset in the element's frame, the two frame lines around it,
// the hover frame and the mouse events of both.
class CellElement : public ValueElement {
  Q_OBJECT

public:
  explicit CellElement(QWidget *parent = nullptr);
  ~CellElement() override;

  CellSurface *drawingSurface() const { return surface_; }

signals:
  void DblClick();
  void MouseEnter(int &X, int &y);
  void MouseLeave(int &X, int &y);

protected:
  // Draws the cells on the drawing surface.
  virtual void paintSurface(QPainter &painter) = 0;
  // A press on the element or its surface, xTwips from the surface's left.
  virtual void pointerPress(double xTwips) { Q_UNUSED(xTwips); }
  // Whether the inner frame line is drawn inside the outer one.
  virtual bool innerFrame() const { return true; }
  // A mouse move that starts the hover frame in fill-in mode.
  void pointerMove();

  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void hoverEntered(int &x, int &y) override;
  void hoverLeft(int &x, int &y) override;

  CellSurface *const surface_;
};

} // namespace tq
