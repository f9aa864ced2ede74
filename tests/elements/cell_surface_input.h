#pragma once

#include "elements/amount_date/value_element.h"

#include <QImage>
#include <QTest>

namespace tq::test {

// The cells' drawing surface is a place inside its element: the clerk's
// clicks land on the element there, in the surface's own coordinates.
inline QPoint onSurface(const CellElement &e, QPoint p) {
  return e.surfaceRect().topLeft() + p;
}
inline void clickSurface(CellElement &e, QPoint p, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseClick(&e, Qt::LeftButton, modifiers, onSurface(e, p));
}
// What the element shows on its surface.
inline QImage surfaceImage(CellElement &e) {
  return e.grab(e.surfaceRect()).toImage();
}

} // namespace tq::test
