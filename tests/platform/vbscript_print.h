#pragma once

#include <QString>
#include <ostream>

// Lets failing expectations show texts as text.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}
