#pragma once

#include <QString>

namespace tq::db {

// Checks the name a user gives (a template or data-table name) for a table
// the program makes as prefix + name ("票据查询_" + template name): the whole
// table name must pass the name check, so the length allowed for the name is
// what the prefix leaves. Returns an empty text when acceptable, otherwise the
// reason to show, worded about the name the user typed.
QString prefixedNameProblem(const QString &prefix, const QString &name);
inline bool isValidPrefixedName(const QString &prefix, const QString &name) {
  return prefixedNameProblem(prefix, name).isEmpty();
}

} // namespace tq::db
