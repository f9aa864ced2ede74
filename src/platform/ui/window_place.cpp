#include "platform/ui/window_place.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tq {

namespace {

// `window`'s inside centred on `centre`, then moved into the free area.
void placeAround(QWidget *window, QPoint centre, const QScreen *screen) {
  QRect r(QPoint(0, 0), window->size());
  r.moveCenter(centre);
  if (screen) {
    const QRect free = screen->availableGeometry();
    r.moveLeft(std::max(free.left(), std::min(r.left(), free.right() + 1 - r.width())));
    r.moveTop(std::max(free.top(), std::min(r.top(), free.bottom() + 1 - r.height())));
  }
  // The inside's geometry, not move(): a move places the frame, whose size
  // is not known before the window manager has framed the window.
  window->setGeometry(r);
}

const QScreen *screenOf(const QWidget *w) {
  const QScreen *s = w ? w->screen() : nullptr;
  return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

void centreOn(QWidget *window, const QWidget *over) {
  if (!window)
    return;
  const QWidget *top = over ? over->window() : nullptr;
  if (!top || !top->isVisible()) {
    centreOnScreen(window);
    return;
  }
  placeAround(window, top->geometry().center(), screenOf(top));
}

void centreOnScreen(QWidget *window) {
  if (!window)
    return;
  const QScreen *screen = screenOf(window);
  if (!screen)
    return;
  placeAround(window, screen->availableGeometry().center(), screen);
}

} // namespace tq
