#pragma once

// Libraries the login window does not need (printing, workbook writing,
// archives) are opened on their first call instead of at start: each brings
// more libraries of its own, and loading and binding them all is a good part
// of the time before the login window shows. A stand-in definition of each
// function the program calls resolves the real one once and hands the call
// on; a library or function that cannot be found answers with the fallback,
// as a call that failed.

#include <QString>

namespace tq::platform {

// The function `symbol` of the library `soname`, or null when either is
// missing. The library stays loaded once opened.
void *onDemandSymbol(const char *soname, const char *symbol);

// Whether the library `soname` can be opened.
bool onDemandLoadable(const char *soname);

// The functions the program asked of the library `soname` that it opened
// but did not find there (a library of another version or build), in the
// order first asked, separated by "、"; empty when none is missing.
QString onDemandMissing(const char *soname);

// What the clerk is told when the library `soname`, which `purpose` needs
// ("生成 Excel 文件"), cannot serve: not there, or lacking functions
// (named); `package` is the package that brings it. Empty when it serves.
QString onDemandTrouble(const char *soname, const QString &purpose, const QString &package);

} // namespace tq::platform

#define TQ_ON_DEMAND_FORWARD(soname, name, fallback, ...)                                                    \
  static auto *const fn = reinterpret_cast<decltype(&name)>(::tq::platform::onDemandSymbol(soname, #name));  \
  if (!fn)                                                                                                   \
    return fallback;                                                                                         \
  return fn(__VA_ARGS__)

// For a function without a result.
#define TQ_ON_DEMAND_CALL(soname, name, ...)                                                                 \
  static auto *const fn = reinterpret_cast<decltype(&name)>(::tq::platform::onDemandSymbol(soname, #name));  \
  if (fn)                                                                                                    \
  fn(__VA_ARGS__)
