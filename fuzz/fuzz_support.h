#pragma once

// Shared set-up of the fuzz harnesses: a Qt application on the offscreen
// platform, a dialog service that never blocks, and the input as text.

#include "support/scripted_ui.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tq::fuzz {

inline void initQt() {
  static int argc = 1;
  static char name[] = "tq_fuzz";
  static char *argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  // The tests' UI double, told to answer every dialog at once; a program
  // start or document open from input stops the run (a way out of the
  // scripts' sandbox).
  static test::ScriptedUi ui;
  ui.answerUnscripted();
  ui.setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 5, 7)));
}

inline QString textOf(const uint8_t *data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits the input at its first NUL bytes into up to n texts (missing ones
// empty), so one input can carry a value and a format.
inline QStringList partsOf(const uint8_t *data, size_t size, int n) {
  QStringList out;
  const char *p = reinterpret_cast<const char *>(data);
  const char *end = p + size;
  for (int i = 0; i < n; ++i) {
    const char *stop = (i == n - 1) ? end : static_cast<const char *>(memchr(p, 0, size_t(end - p)));
    if (!stop)
      stop = end;
    out << QString::fromUtf8(p, qsizetype(stop - p));
    p = stop < end ? stop + 1 : end;
  }
  return out;
}

} // namespace tq::fuzz
