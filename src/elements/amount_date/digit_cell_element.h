#pragma once

#include "elements/amount_date/cell_element.h"

#include <QTimer>

namespace tq {

// The amount and the spacing box: digit cells from a highest money unit
// (max) down to a lowest one (min), a blinking caret under the cell being
// typed into, and the sign of the amount.
class DigitCellElement : public CellElement {
  Q_OBJECT
  Q_PROPERTY(bool Required READ Required WRITE setRequired)
  Q_PROPERTY(int max READ maxUnit WRITE setMaxUnit)
  Q_PROPERTY(int min READ minUnit WRITE setMinUnit)
  Q_PROPERTY(bool Negative READ Negative WRITE setNegative)
  Q_PROPERTY(double PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)
  // The stored keys of max and min.
  Q_PROPERTY(int Max READ maxUnit WRITE setMaxUnit STORED false)
  Q_PROPERTY(int Min READ minUnit WRITE setMinUnit STORED false)

public:
  int maxUnit() const { return max_; }
  void setMaxUnit(int v);
  int minUnit() const { return min_; }
  void setMinUnit(int v);
  bool Negative() const { return negative_; }
  void setNegative(bool v);

  // Where things stand, for hosts and tests.
  bool caretBlinking() const { return cursorTimer_.isActive(); }
  int cellWidthTwips() const { return cellWidth_; }

protected:
  DigitCellElement(int maxUnit, int minUnit, QWidget *parent);

  // A key going down on the surface, then the character it types.
  virtual void keyDown(int key) = 0;
  virtual void keyPress(QChar c) = 0;
  virtual void focusIn() = 0;
  virtual void focusOut() = 0;

  // A focused cell being typed into keeps the hover frame.
  bool hoverHeld() const override { return cursorTimer_.isActive(); }
  // Raises Resize and repaints the element and its cells.
  void redraw();
  // Warns once for each setting that left the units out of order, at the
  // next layout rather than from inside a host's run of property settings.
  void warnOfUnitOrder();

  QTimer cursorTimer_;
  bool caretShown_ = false;
  int cellWidth_ = 0;
  int max_;
  int min_;
  bool negative_ = false;

private:
  bool orderWarningDue_ = false;
};

} // namespace tq
