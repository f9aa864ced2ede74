#pragma once

#include "elements/element.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace tq {

class ControlItems;

// Wraps one control of a window's element collection: a template element
// (kind 0, reached through Ctrl) or the push button of a button element
// (kind 1, reached through CtlButton). It holds the control weakly: once the
// control is deleted the item reaches nothing and raises nothing.
class ControlItem : public QObject {
  Q_OBJECT

public:
  explicit ControlItem(QObject *owner = nullptr);

  // Stores the kind and the collection; kind 0 takes ctl as the element and
  // kind 1 as the button, subscribing to its events; any other kind neither.
  void Init(QObject *ctl, ControlItems *parnt, short U);

  Element *Ctrl() const { return ctrl_.data(); }
  QAbstractButton *CtlButton() const { return button_.data(); }
  short U() const { return kind_; }
  ControlItems *parentItems() const { return parent_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void routeElementEvent(const QString &name, QVariantList &args);
  void routeButtonClick();

  QPointer<Element> ctrl_;
  QPointer<QAbstractButton> button_;
  QObject *buttonObject_ = nullptr; // identity only, never dereferenced
  short kind_ = 0;
  ControlItems *parent_ = nullptr;
};

// The element collection of a window (the designer, a bill form): every
// element and template push button the window creates is added here, and the
// collection re-raises their events as one stream of thirteen events, each
// with the item it came from and, where it matters, the item's kind U.
// Handlers must be connected directly (the parameters go by reference).
class ControlItems : public QObject {
  Q_OBJECT

public:
  explicit ControlItems(QObject *owner = nullptr);

  // Wraps ctrl in a new item of kind U and appends it; items are never removed.
  ControlItem *Add(QObject *Ctrl, short U);

signals:
  void MouseDown(tq::ControlItem *Item, short &Button, short &Shift, float &X, float &y, short &U);
  void MouseMove(tq::ControlItem *Item, short &Button, short &Shift, float &X, float &y, short &U);
  void MouseUp(tq::ControlItem *Item, short &Button, short &Shift, float &X, float &y, short &U);
  void DropDownOpen(tq::ControlItem *Item);
  void DropDownPicClick(tq::ControlItem *Item);
  void SaveClick(tq::ControlItem *Item);
  void CtlGotFocus(tq::ControlItem *Item);
  void CtlLostFocus(tq::ControlItem *Item);
  void DropDownClose(tq::ControlItem *Item, int &ID);
  void CtlClick(tq::ControlItem *Item, short &U);
  void DblClick(tq::ControlItem *Item);
  void Change(tq::ControlItem *Item, short &U);
  void SelChange(tq::ControlItem *Item);

private:
  friend class ControlItem;
  QList<ControlItem *> items_;
};

} // namespace tq
