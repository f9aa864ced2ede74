#pragma once

#include <QString>

#include <ostream>

// Shows texts readably in test failures.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}
