#pragma once

#include "elements/element.h"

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
  void setText(const QString &v);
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
  // Input outside design mode, where the element is neither disabled nor
  // read-only.
  bool takesInput() const { return Status() != 0 && Enabled() && !ReadOnly(); }

  QString text_;
  QString value_;
};

} // namespace tq
