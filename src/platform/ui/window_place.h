#pragma once

class QWidget;

namespace tq {

// Puts a window about to be shown (call it from its show event) centred on
// the window of `over` where that lies on the screen, or on the screen
// when there is none; kept inside the screen's free area. The windows'
// geometry is reckoned with, which follows every move a window is told of:
// a window manager that frames a window can leave the native window's own
// position at its place in the frame (0, 0), and Qt's own placing of
// dialogs reckons from that. The window's inside is placed, so the frame a
// window manager adds goes round it.
void centreOn(QWidget *window, const QWidget *over);
void centreOnScreen(QWidget *window);

} // namespace tq
