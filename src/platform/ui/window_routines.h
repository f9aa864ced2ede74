#pragma once

#include <QIcon>
#include <QPixmap>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tq {

// The program icon in every size a desktop asks for (title bars, task
// bars, switchers): Bin/MyIcon.ico and the large Bin/MyIcon.png of the
// program folder. Null when neither file can be read.
QIcon programIcon();

// The picture in a file of the format given, read in that format alone:
// left to guess, Qt loads every image plugin it has, and their libraries,
// to ask each whether it reads the file. Null when it cannot be read.
QPixmap readPictureAs(const QString &path, const char *format);

// Start-up: reads the program icon, and the picture of `path` in `format`,
// on threads of their own, so that they are ready when the first window asks
// for them. The next programIcon() and readPictureAs() of that picture take
// what was read (the files as they were then).
void prefetchProgramIcon();
void prefetchPicture(const QString &path, const char *format);

// Gives a window the program icon. A missing or unreadable icon file leaves
// the window's icon as it was.
void SetFormIcon(QWidget *form);

// Brings an open window back to the front: in the main window's workspace
// its frame becomes the active one (and takes the maximised state the
// workspace keeps), elsewhere the window is raised and activated.
void bringToFront(QWidget *window);

// Adds a window to a workspace in a sub-window of its own, with the window's
// title and picture, and shows it maximised; `prepare` sets the sub-window
// up before it shows.
QMdiSubWindow *addMaximized(QMdiArea *area, QWidget *window,
                            const std::function<void(QMdiSubWindow *)> &prepare = {});

// Shows a window inside the main window's workspace (the one the opener's
// main window holds), maximised as the workspace keeps its windows, and
// brings it to the front; a window already there comes back the same way.
// Without a workspace (a window opened on its own) it is shown as a window
// of its own that fits the screen.
void showInWorkspace(QWidget *window, QWidget *opener);

// Sends one keyboard event, a key-down or (up) a key-up, for the character
// code `key` to the widget that has the focus, then lets pending events
// run. Windows send the Tab key-down (9, false) so that the focused element
// loses the focus and commits its value before they save or print; when
// this returns, that has happened.
void SendKeyStroke(int key, bool up);

} // namespace tq
