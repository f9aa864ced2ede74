#pragma once

#include <QString>

namespace tq::db {

// Longest name a template, element or data table may give a table or a
// column (the limit the system's files have always had).
constexpr int kMaxNameLength = 64;

// Quotes a table or column name for SQL: double quotes, an inner quote doubled.
QString quoteName(const QString &name);

// Checks a name that comes from a template, an element or a data table
// before it is first used as a table or column name. Returns an empty text
// when it is acceptable, otherwise the reason to show.
QString nameProblem(const QString &name);
inline bool isValidName(const QString &name) {
  return nameProblem(name).isEmpty();
}

// The stricter test for a name a user gives a data table or a column: on
// top of nameProblem, no ". ! `" and no leading blank, the characters the
// system's files never took in a name.
QString userNameProblem(const QString &name);

} // namespace tq::db
