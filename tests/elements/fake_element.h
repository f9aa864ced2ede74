#pragma once

#include "elements/element.h"

#include <QString>

namespace tq::test {

// A small element class standing in for kinds whose classes are not at hand:
// it has the shared optional members, a Value, the events of a text field
// and the hover frame in fill-in mode.
class FakeElement : public Element {
  Q_OBJECT
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
  Q_PROPERTY(QString Value READ Value WRITE setValue)

public:
  explicit FakeElement(QWidget *parent = nullptr) : Element(parent) {}

  QString Value() const { return value_; }
  void setValue(const QString &v) {
    value_ = v;
    markChanged("Value");
  }

  QList<PersistedProperty> persistedProperties() const override {
    QList<PersistedProperty> list = Element::persistedProperties();
    list.append({QStringLiteral("BorderColor"), kDefaultBorderColor});
    list.append({QStringLiteral("Enabled"), true});
    list.append({QStringLiteral("Value"), QString()});
    return list;
  }

  // Raises an event the way an element class does.
  void raiseKeyDown(short &key, short &shift) { raiseEvent(&FakeElement::KeyDown, "KeyDown", key, shift); }
  void raiseChange() { raiseEvent(&FakeElement::Change, "Change"); }
  void raiseGeneric(const char *name, QVariantList args) { raiseEvent(name, args); }

  int layouts = 0;
  int enters = 0;
  int leaves = 0;

signals:
  void Change();
  void KeyDown(short &KeyCode, short &Shift);
  void MouseEnter(int &X, int &y);
  void MouseLeave(int &X, int &y);

protected:
  void layOut() override { ++layouts; }
  void mouseMoveEvent(QMouseEvent *event) override {
    Element::mouseMoveEvent(event);
    if (Status() == 1 && Enabled())
      startHoverWatch();
  }
  void hoverEntered(int &x, int &y) override {
    ++enters;
    raiseEvent(&FakeElement::MouseEnter, "MouseEnter", x, y);
  }
  void hoverLeft(int &x, int &y) override {
    ++leaves;
    raiseEvent(&FakeElement::MouseLeave, "MouseLeave", x, y);
  }

private:
  QString value_;
};

} // namespace tq::test
