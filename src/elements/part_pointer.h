#pragma once

#include <QMouseEvent>

namespace tq {

// For an element that draws an inner part itself and hands it the pointer's
// events that fall on it, as Qt hands them to a widget of its own.

// Whether a mouse event goes on from a press already made: a move or a
// release with a button held, or a press while another button is down. Qt
// gives all of them to the part that took the first press, wherever they
// fall, until the last button is let go.
inline bool heldFromPress(const QMouseEvent *event) {
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
    return (event->buttons() & ~event->button()) != Qt::NoButton;
  case QEvent::MouseButtonRelease:
    return true;
  default:
    return event->buttons() != Qt::NoButton;
  }
}

// The event as the part whose top-left lies at `origin` receives it.
inline QMouseEvent atPart(const QMouseEvent *event, QPoint origin) {
  return QMouseEvent(event->type(), event->position() - QPointF(origin), event->scenePosition(),
                     event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                     event->pointingDevice());
}

} // namespace tq
