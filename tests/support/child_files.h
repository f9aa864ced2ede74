#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

namespace tq::test {

// What a test and the copies of the program it starts as child processes
// tell each other: settings through the environment, results through files.

inline QString env(const char *name) {
  return qEnvironmentVariable(name);
}

inline void writeText(const QString &path, const QString &text) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(text.toUtf8());
}

// The file's text, or `missing` where there is no file to read.
inline QString readText(const QString &path, const QString &missing = QString()) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : missing;
}

} // namespace tq::test
