/*
 * Builds SQL text and its bound values side by side from the parts of a listing. withoutOrder and
 * narrowed work on a copy, so the parts they are called on stay as they were.
 */
#include "query/query_parts.h"

namespace tq::query {

QString QueryParts::quoted(const QString &name) {
  QString n = name;
  n.replace(QLatin1Char(']'), QStringLiteral("]]"));
  return QLatin1Char('[') + n + QLatin1Char(']');
}

// Without a table the handed statement is returned as it stands; conditions and order are not
// applied to it.
SqlText QueryParts::toSql() const {
  if (table.isEmpty())
    return handed;
  SqlText out;
  out.sql = QStringLiteral("SELECT ") +
            (selectItems.isEmpty() ? QStringLiteral("*") : selectItems.join(QLatin1Char(','))) +
            QStringLiteral(" FROM ") + quoted(table);
  QStringList parts;
  for (const SqlText &c : conditions) {
    if (c.isEmpty())
      continue;
    // Text and values grow in the same pass, so each ? meets its own value.
    parts << c.sql;
    out.params += c.params;
  }
  // A condition may itself hold OR: A=1 joined with B=2 OR C=3 must read (A=1) AND (B=2 OR C=3).
  if (parts.size() == 1)
    out.sql += QStringLiteral(" WHERE ") + parts.first();
  else if (parts.size() > 1)
    out.sql += QStringLiteral(" WHERE (") + parts.join(QStringLiteral(") AND (")) + QLatin1Char(')');
  out.sql += order;
  return out;
}

QueryParts QueryParts::withoutOrder() const {
  QueryParts s = *this;
  s.order.clear();
  return s;
}

QueryParts QueryParts::narrowed(const SqlText &condition) const {
  QueryParts s = *this;
  if (!condition.isEmpty())
    s.conditions << condition;
  return s;
}

SqlText QueryParts::keyCondition(const QList<qint64> &ids) {
  SqlText out;
  QStringList parts;
  for (qint64 id : ids) {
    parts << QStringLiteral("ID=?");
    out.params << id;
  }
  out.sql = parts.join(QStringLiteral(" OR "));
  return out;
}

// In SQL a NULL compared with <> is not true, so the IS NULL test is what keeps bills whose 作废 was
// never filled.
SqlText QueryParts::notVoided() {
  return {QStringLiteral("[作废] IS NULL OR [作废]<>?"), {QStringLiteral("√")}};
}

} // namespace tq::query
