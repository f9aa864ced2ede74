#pragma once

#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/money_surface.h"
#include "elements/element.h"

#include <QTimer>

#include <initializer_list>

namespace tq {

// What the amount, spacing-box, check-mark and date elements share: a value
// kept as text with the text it shows, the frame and input switches, and the
// events they all raise. Each kind decides what setting its value does.
class ValueElement : public Element {
  Q_OBJECT
  Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(qint64 hwnd READ hwnd)

public:
  using Element::Element;

  QString Text() const { return text_; }
  void setText(const QString &v) { setMember(text_, v, "Text"); }
  QString Value() const { return value_; }
  virtual void setValue(const QString &v) = 0;

  // Whether fill-in input is allowed: Status 1, Enabled, not ReadOnly.
  bool inputAllowed() const { return Status() == 1 && Enabled() && !ReadOnly(); }

signals:
  void Click();
  void CtlGotFocus();
  void CtlLostFocus();
  void KeyDown(short &KeyCode, short &Shift);
  void KeyPress(short &KeyAscii);
  void KeyUp(short &KeyCode, short &Shift);
  void Resize();
  void Change();

protected:
  // A kind's stored settings in the order it writes them: the looks and
  // switches the amount, spacing-box and date kinds open with, the kind's
  // own, the print placement, and what the kind writes after it.
  QList<PersistedProperty> storedSettings(std::initializer_list<PersistedProperty> own,
                                          std::initializer_list<PersistedProperty> afterPrint) const;

  // Input outside design mode, where the element is neither disabled nor
  // read-only.
  bool takesInput() const { return Status() != 0 && Enabled() && !ReadOnly(); }

  // Keeps a setting and reports it changed.
  template <typename T> void setMember(T &member, const T &v, const char *name) {
    member = v;
    markChanged(name);
  }

  QString text_;
  QString value_;
};

// The elements drawn on a cell surface (amount, spacing box, check mark):
// the surface inset in the element's frame, the two frame lines around it,
// the hover frame and the mouse events of both. The element takes the focus
// and the keys for its surface, and a press on the surface gives it the
// focus as a click does; a press on the frame around it does not.
class CellElement : public ValueElement {
  Q_OBJECT

public:
  explicit CellElement(QWidget *parent = nullptr);
  ~CellElement() override;

  // Out of the Tab chain Qt gives the element no focus on a press anywhere,
  // and a press on the surface still does.
  void leaveTabChain() override;

  // Where the cells are drawn in the element, for hosts and tests.
  QRect surfaceRect() const { return surface_.geometry(); }

signals:
  void DblClick();
  void MouseEnter(int &X, int &y);
  void MouseLeave(int &X, int &y);

protected:
  // Draws the cells on the drawing surface (never for an element under 4
  // pixels either way), with the surface's top-left at (0, 0).
  virtual void paintSurface(QPainter &painter) = 0;
  // In fill-in mode a disabled element draws its lines and ink in grey.
  bool greyed() const { return Status() == 1 && !Enabled(); }
  QColor lineColor() const;
  QColor inkColor() const;
  // A press on the element or its surface, xTwips from the surface's left.
  virtual void pointerPress(double xTwips) { Q_UNUSED(xTwips); }
  // Whether the inner frame line is drawn inside the outer one.
  virtual bool innerFrame() const { return true; }
  // A mouse move that starts the hover frame in fill-in mode.
  void pointerMove();

  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void hoverEntered(int &x, int &y) override;
  void hoverLeft(int &x, int &y) override;

  CellSurface surface_;

private:
  // Where a mouse event goes: to the surface, in its coordinates, or to the
  // frame around it. Every event of a press, up to the release of the last
  // button, goes where the press went, as Qt hands them to the widget pressed.
  enum class Part { None, Frame, Surface };
  Part mousePart(const QMouseEvent *event) const;
  void paintFrame(QPainter &painter);
  Part held_ = Part::None;
  bool outOfTabChain_ = false;
};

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
  void setNegative(bool v) { setMember(negative_, v, "Negative"); }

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
  // Takes the value, cells and sign a new value gives (nothing when it was
  // refused), repaints and reports the value changed.
  void applyValueChange(const MoneyValueChange &change);
  // Raises Resize and repaints the element and its cells.
  void redraw();
  // Warns once for each setting that left the units out of order, at the
  // next layout rather than from inside a host's run of property settings.
  void warnOfUnitOrder();

  LazyTimer cursorTimer_;
  bool caretShown_ = false;
  int cellWidth_ = 0;
  int max_;
  int min_;
  bool negative_ = false;

private:
  bool orderWarningDue_ = false;
};

} // namespace tq
