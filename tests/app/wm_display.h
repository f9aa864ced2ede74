#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>

namespace tq::test {

// An X server and a window manager of a test's own, for what only a real
// display shows (where windows land once a manager frames them). The server
// picks a free display and leaves no socket or lock file; both die with the
// test even when it is killed.
class WmDisplay {
public:
  WmDisplay() = default;
  ~WmDisplay();
  WmDisplay(const WmDisplay &) = delete;
  WmDisplay &operator=(const WmDisplay &) = delete;

  // The tool that is missing, or empty when all are installed.
  static QString missingTool();
  // Starts the server (1280 x 1024) and openbox with HOME and the XDG
  // folders in `home` (made here); false with the reason when they do not
  // come up.
  bool start(const QString &home, std::string *why);
  // The environment of a program on the display (xcb, the same home).
  QProcessEnvironment environment() const { return env_; }

private:
  QProcess server_, manager_;
  QProcessEnvironment env_;
};

// Runs one test of this executable in a child on the display; false with the
// child's output when it did not end in time.
bool runChild(const QProcessEnvironment &env, const QString &test, QString *log);

// Where the display has a window, by its own account (Qt's idea of it is
// what such tests question): the inside's place on the screen and its size.
QRect placeOnScreen(WId window);
// Waits until the window manager has framed and placed a top-level window,
// later on a loaded machine: until the display has it where Qt has it, and
// a moment more. False when that does not come in time.
bool waitUntilPlaced(const QWidget &window, int timeoutMs = 10000);
// The output of xwininfo with those arguments, on the display of the process.
QString xwininfo(const QStringList &args);

} // namespace tq::test
