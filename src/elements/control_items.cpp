/*
 * Turns the events of elements and push buttons into signals raised on one shared collection. Add
 * makes an item for a control and Init subscribes it: an element's events then arrive by name with
 * an argument list, a button's through its clicked signal and an event filter. Both paths end by
 * emitting on the collection with the item as first argument, which tells a handler which control
 * acted.
 */
#include "elements/control_items.h"

#include "elements/element.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace tq {

namespace {
// A missing argument gives an invalid QVariant, which toInt and toFloat turn into 0, so a short
// list still routes.
QVariant arg(const QVariantList &args, int i) {
  return i < args.size() ? args.at(i) : QVariant();
}
} // namespace

ControlItem::ControlItem(QObject *owner) : QObject(owner) {}

// The kind and collection are set before subscribing, because the routing methods read both. A
// control of the wrong type casts to null and is left unsubscribed.
void ControlItem::Init(QObject *ctl, ControlItems *parnt, short U) {
  kind_ = U;
  parent_ = parnt;
  if (U == 0) {
    ctrl_ = qobject_cast<Element *>(ctl);
    if (ctrl_)
      connect(ctrl_, &Element::ObjectEvent, this, &ControlItem::routeElementEvent, Qt::DirectConnection);
  } else if (U == 1) {
    button_ = qobject_cast<QAbstractButton *>(ctl);
    // Keeps the address after the weak pointer has gone null, for the comparison in eventFilter.
    buttonObject_ = button_.data();
    if (button_) {
      connect(button_, &QAbstractButton::clicked, this, &ControlItem::routeButtonClick, Qt::DirectConnection);
      // The button's moves are routed with no button held as well.
      button_->setMouseTracking(true);
      button_->installEventFilter(this);
    }
  }
}

void ControlItem::routeElementEvent(const QString &name, QVariantList &args) {
  ControlItems *c = parent_;
  if (!c || !ctrl_)
    return;
  // Copies: a handler that changes them changes nothing in the element.
  if (name == QLatin1String("MouseDown") || name == QLatin1String("MouseMove") ||
      name == QLatin1String("MouseUp")) {
    short button = short(arg(args, 0).toInt());
    short shift = short(arg(args, 1).toInt());
    float x = arg(args, 2).toFloat();
    float y = arg(args, 3).toFloat();
    // The signals take the kind by reference, so a local copy keeps a handler from changing kind_.
    short u = kind_;
    if (name == QLatin1String("MouseDown"))
      emit c->MouseDown(this, button, shift, x, y, u);
    else if (name == QLatin1String("MouseMove"))
      emit c->MouseMove(this, button, shift, x, y, u);
    else
      emit c->MouseUp(this, button, shift, x, y, u);
  } else if (name == QLatin1String("DropDownOpen")) {
    emit c->DropDownOpen(this);
  } else if (name == QLatin1String("DropDownPicClick")) {
    emit c->DropDownPicClick(this);
  } else if (name == QLatin1String("DropDownClose")) {
    int id = arg(args, 0).toInt();
    emit c->DropDownClose(this, id);
  } else if (name == QLatin1String("SaveClick")) {
    emit c->SaveClick(this);
  } else if (name == QLatin1String("CtlGotFocus")) {
    emit c->CtlGotFocus(this);
  } else if (name == QLatin1String("CtlLostFocus")) {
    emit c->CtlLostFocus(this);
  } else if (name == QLatin1String("DblClick")) {
    emit c->DblClick(this);
  } else if (name == QLatin1String("Change")) {
    short u = kind_;
    emit c->Change(this, u);
  } else if (name == QLatin1String("SelChange")) {
    emit c->SelChange(this);
  } else if (name == QLatin1String("CtlClick")) {
    short u = kind_;
    emit c->CtlClick(this, u);
  }
  // Every other event (Click, keys, MouseEnter, Resize, ...) is not routed.
}

void ControlItem::routeButtonClick() {
  if (!parent_ || !button_)
    return;
  short u = kind_;
  emit parent_->CtlClick(this, u);
}

// Sees the button's mouse events before the button does, so MouseUp is raised ahead of the
// CtlClick that the same release causes.
bool ControlItem::eventFilter(QObject *watched, QEvent *event) {
  // Compared as a plain object: the button may be half destroyed by now.
  if (buttonObject_ && watched == buttonObject_ && parent_) {
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease) {
      const auto *me = static_cast<QMouseEvent *>(event);
      // A move has no acting button of its own, so it reports the held ones together: left and
      // right give 1 + 2 = 3.
      short button =
          Element::buttonCode(t == QEvent::MouseMove ? me->buttons() : Qt::MouseButtons(me->button()));
      short shift = Element::shiftCode(me->modifiers());
      float x = float(me->position().x() * Element::kTwipsPerPixel);
      float y = float(me->position().y() * Element::kTwipsPerPixel);
      short u = kind_;
      if (t == QEvent::MouseButtonPress)
        emit parent_->MouseDown(this, button, shift, x, y, u);
      else if (t == QEvent::MouseMove)
        emit parent_->MouseMove(this, button, shift, x, y, u);
      else
        emit parent_->MouseUp(this, button, shift, x, y, u);
    }
  }
  // The event is passed on, not consumed; otherwise the button would no longer press or click.
  return QObject::eventFilter(watched, event);
}

ControlItems::ControlItems(QObject *owner) : QObject(owner) {}

// The collection owns the item as its QObject parent, so the returned pointer lives no longer than
// the collection.
ControlItem *ControlItems::Add(QObject *Ctrl, short U) {
  auto *item = new ControlItem(this);
  item->Init(Ctrl, this, U);
  items_.append(item);
  return item;
}

} // namespace tq
