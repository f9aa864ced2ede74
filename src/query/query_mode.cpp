/*
 * Converts between the mode texts, the captions that begin with them and QueryMode. queryModeNamed
 * and modeText mirror each other for the named modes, so a changed text has to change in both. An
 * unknown text becomes None, and None becomes an empty string.
 */
#include "query/query_mode.h"

namespace tq::query {

QueryMode queryModeOf(const QString &caption) {
  return queryModeNamed(caption.left(4));
}

QueryMode queryModeNamed(const QString &m) {
  if (m == QStringLiteral("票据查询"))
    return QueryMode::Query;
  if (m == QStringLiteral("批量套打"))
    return QueryMode::Batch;
  if (m == QStringLiteral("票据管理"))
    return QueryMode::Manage;
  if (m == QStringLiteral("单票汇总"))
    return QueryMode::SingleSummary;
  if (m == QStringLiteral("多票联查"))
    return QueryMode::LinkedQuery;
  if (m == QStringLiteral("多票汇总"))
    return QueryMode::LinkedSummary;
  return QueryMode::None;
}

// Seven skips the four characters of the mode and the three of " - ", so "票据查询 - A" gives "A". A
// caption of seven characters or fewer gives an empty string.
QString templateOfCaption(const QString &caption) {
  return caption.mid(7);
}

QString modeText(QueryMode mode) {
  switch (mode) {
  case QueryMode::Query:
    return QStringLiteral("票据查询");
  case QueryMode::Batch:
    return QStringLiteral("批量套打");
  case QueryMode::Manage:
    return QStringLiteral("票据管理");
  case QueryMode::SingleSummary:
    return QStringLiteral("单票汇总");
  case QueryMode::LinkedQuery:
    return QStringLiteral("多票联查");
  case QueryMode::LinkedSummary:
    return QStringLiteral("多票汇总");
  case QueryMode::None:
    break;
  }
  return QString();
}

} // namespace tq::query
