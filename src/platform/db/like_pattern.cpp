/*
 * Builds LIKE patterns from typed text: likeEscaped() makes the text literal, and the other
 * functions add their % outside it, where it still works as a wildcard.
 */
#include "platform/db/like_pattern.h"

namespace tq::db {

QString likeEscaped(const QString &typed) {
  QString out;
  out.reserve(typed.size() + 4);
  for (const QChar c : typed) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kLikeEscape)
      out += kLikeEscape;
    out += c;
  }
  return out;
}

QString likeContains(const QString &typed) {
  return QLatin1Char('%') + likeEscaped(typed) + QLatin1Char('%');
}

QString likeStartsWith(const QString &typed) {
  return likeEscaped(typed) + QLatin1Char('%');
}

QString likeEndsWith(const QString &typed) {
  return QLatin1Char('%') + likeEscaped(typed);
}

} // namespace tq::db
