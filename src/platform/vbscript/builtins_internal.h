#pragma once

// What the families of the runtime library share: the argument helpers
// and the functions that add each family's entries to the table of names.

#include "platform/vbscript/interpreter.h"

#include <QHash>

#include <initializer_list>
#include <utility>

namespace tq::vbscript::library {

using Table = QHash<QString, Builtin>;

using Entries = std::initializer_list<std::pair<QString, Builtin>>;

// Reading the clock takes the time of some twenty statements: every builtin
// that reads it costs this many steps, so that a loop around one spends its
// budget as fast as its time.
inline constexpr int kClockSteps = 80;

inline void addEach(Table &t, Entries entries) {
  for (const auto &[name, builtin] : entries)
    t.insert(name, builtin);
}

void addTextFunctions(Table &t);
void addConversionFunctions(Table &t);
void addMathFunctions(Table &t);
void addDateFunctions(Table &t);
// Arrays, dialogs, the engine itself and its locale.
void addOtherFunctions(Table &t);

inline Value arg(const Args &a, int i) {
  return i < a.size() ? plainValue(a[i]) : Value();
}
inline bool given(const Args &a, int i) {
  return i < a.size() && !a[i].isEmpty();
}
inline QString str(const Args &a, int i) {
  return arg(a, i).toString();
}
inline int lng(const Args &a, int i, int def) {
  return given(a, i) ? arg(a, i).toLong() : def;
}
inline bool anyNull(const Args &a, std::initializer_list<int> idx) {
  for (int i : idx) {
    if (i < a.size() && a[i].isNull())
      return true;
  }
  return false;
}
// A count, position or option that is Null is refused before anything else
// is looked at; the value a function works on may be Null and passes through.
inline void refuseNull(const Args &a, std::initializer_list<int> idx) {
  if (anyNull(a, idx))
    raise(kErrInvalidNull);
}

} // namespace tq::vbscript::library
