#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

namespace tq::ui {

// Shows the busy cursor while it lives, for work that keeps the user
// waiting on the user-interface thread, such as reading an outside file.
// End it before asking the user anything.
class BusyCursor {
public:
  BusyCursor() : shown_(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
    if (shown_)
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursor() {
    if (shown_)
      QGuiApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor &) = delete;
  BusyCursor &operator=(const BusyCursor &) = delete;

private:
  bool shown_;
};

} // namespace tq::ui
