#pragma once

#include <QString>

namespace tq::db {

// The escape character every LIKE the program builds declares:
// "... LIKE ? ESCAPE '\'".
inline constexpr QChar kLikeEscape = QLatin1Char('\\');

// Typed text made literal for LIKE: %, _ and the escape character itself are
// escaped, so a typed "50%" finds "50%" and not "500".
QString likeEscaped(const QString &typed);

// Patterns for the usual searches, to be bound to "LIKE ? ESCAPE '\'".
QString likeContains(const QString &typed);   // %typed%
QString likeStartsWith(const QString &typed); // typed%
QString likeEndsWith(const QString &typed);   // %typed

} // namespace tq::db
