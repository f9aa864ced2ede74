#pragma once

#include "query/query_builder.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace tq::query {

// What the query window lists, kept as parts rather than as finished text:
// the table, the select list, the conditions with their bound values and the
// order. Callers that need the same records in another statement (a summary,
// a transfer into the other record table, continuous printing) add their own
// parts instead of editing SQL text.
struct QueryParts {
  QString table;             // the record table; empty when `handed` is the whole query
  QStringList selectItems;   // already quoted select items; empty means every column
  QList<SqlText> conditions; // joined by AND
  QString order;             // " ORDER BY ...", or empty
  SqlText handed;            // a statement handed over whole (a summary or linked query)

  bool isEmpty() const { return table.isEmpty() && handed.isEmpty(); }
  // The statement with its bound values, in order.
  SqlText toSql() const;
  // The same records without their order (a sub-query needs none).
  QueryParts withoutOrder() const;
  // The same records narrowed by one more condition.
  QueryParts narrowed(const SqlText &condition) const;

  // A name as a quoted select item or table name.
  static QString quoted(const QString &name);
  // The condition that keeps the records with these keys.
  static SqlText keyCondition(const QList<qint64> &ids);
  // The condition that leaves voided bills out; Null or empty 作废 is not voided.
  static SqlText notVoided();
};

} // namespace tq::query

Q_DECLARE_METATYPE(tq::query::QueryParts)
