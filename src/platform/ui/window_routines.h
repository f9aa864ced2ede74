#pragma once

class QWidget;

namespace tq {

// Gives a window the program icon (Bin/MyIcon.ico in the program folder).
// A missing or unreadable icon file leaves the window's icon as it was.
void SetFormIcon(QWidget *form);

// Sends one keyboard event, a key-down or (up) a key-up, for the character
// code `key` to the widget that has the focus, then lets pending events
// run. Windows send the Tab key-down (9, false) so that the focused element
// loses the focus and commits its value before they save or print; when
// this returns, that has happened.
void SendKeyStroke(int key, bool up);

} // namespace tq
