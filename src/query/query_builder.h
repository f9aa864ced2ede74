#pragma once

#include "query/query_mode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::query {

struct QueryParts;

// SQL text with the values it binds, in order.
struct SqlText {
  QString sql;
  QVariantList params;
  bool isEmpty() const { return sql.isEmpty(); }
};

// One comparison of a filter: column, operator and value, joined to the
// comparison before it by "AND" or "OR" (ignored on the first).
struct FilterCondition {
  QString join = QStringLiteral("AND");
  QString column;
  QString op = QStringLiteral("=");
  QVariant value;
};

// One saved sort key: the element's name (empty when the element is gone)
// and "ASC" or "DESC".
struct SortRow {
  QString name;
  QString order;
};

// The SQL of the query window: its list per mode, the saved sort, the
// filter and the classification tree's condition. Names go into the text
// quoted and only after they were found in the table; values are bound.
class QueryBuilder {
public:
  // " ORDER BY [a] DESC,[b] ASC", or " ORDER BY ID ASC" without sort rows.
  // Rows whose element is gone, or whose order is neither ASC nor DESC,
  // are left out.
  static QString orderClause(const QList<SortRow> &rows);
  static QList<SortRow> readSortRows(db::Database &db, const QString &templateName, bool *ok = nullptr);

  // The filter as a bound condition (without WHERE); nullopt with the
  // reason when a column is not one of columns or an operator is unknown.
  static std::optional<SqlText> filterCondition(const QList<FilterCondition> &conditions,
                                                const QStringList &columns, QString *problem = nullptr);
  // The tree's condition "[column] = ?" for a value node; nullopt when the
  // column is not one of columns.
  static std::optional<SqlText> treeCondition(const QString &column, const QVariant &value,
                                              const QStringList &columns);

  // SELECT * FROM [mode_template] with the filter, the tree condition and the order.
  static QueryParts tableParts(QueryMode mode, const QString &templateName, const SqlText &filter,
                               const SqlText &tree, const QString &order);
  static QueryParts managementParts(const QString &templateName, const QStringList &elementColumns,
                                    const SqlText &filter, const QString &order);
  static SqlText tableQuery(QueryMode mode, const QString &templateName, const SqlText &filter,
                            const SqlText &tree, const QString &order);
  // The bill-management list: ID, number, statuses and the element columns.
  static SqlText managementQuery(const QString &templateName, const QStringList &elementColumns,
                                 const SqlText &filter, const QString &order);

  // The columns of a table as the schema lists them.
  static QStringList tableColumns(db::Database &db, const QString &table);
  // The template's element names in 排序 order that are columns (not ID) of table.
  static QStringList elementColumns(db::Database &db, const QString &templateName, const QString &table);
  // The names of the template's classification elements, in stored order.
  static QStringList classificationElements(db::Database &db, const QString &templateName,
                                            bool *ok = nullptr);
  // The distinct values of a column of a table, Null left out; empty when
  // the column is not the table's.
  static QVariantList distinctValues(db::Database &db, const QString &table, const QString &column);

  // The record table a mode lists: 批量套打_<t> in batch printing, else 票据查询_<t>.
  static QString tableFor(QueryMode mode, const QString &templateName);

  // Adds the classification column to the element table when it is missing;
  // true when it was added.
  static bool ensureClassificationColumn(db::Database &db);
};

} // namespace tq::query
