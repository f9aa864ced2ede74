/*
 * Turns sort rows, filter conditions and a tree value into pieces of a SELECT, and reads the
 * columns, elements and values that such pieces are made from. Filter and tree values travel as
 * bound parameters in SqlText, while column names and operators, which cannot be bound, go into
 * the text itself. tableParts() and managementParts() gather the pieces into QueryParts, and
 * tableQuery() and managementQuery() render the same parts with toSql(). The class functions share
 * no state; each works from its arguments and the database it is given.
 */
#include "query/query_builder.h"

#include "data/kept_columns.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "query/query_parts.h"

namespace tq::query {

namespace {

QString bracket(const QString &name) {
  // Names reach here only after they were found in the table; a "]" could
  // still end the bracket, so it is doubled as SQLite reads it.
  QString n = name;
  n.replace(QLatin1Char(']'), QStringLiteral("]]"));
  return QLatin1Char('[') + n + QLatin1Char(']');
}

// Case is ignored, as SQLite does for ASCII letters in column names.
bool hasColumn(const QStringList &columns, const QString &column) {
  return columns.contains(column, Qt::CaseInsensitive);
}

} // namespace

QString QueryBuilder::orderClause(const QList<SortRow> &rows) {
  QStringList parts;
  for (const SortRow &r : rows) {
    // The direction is placed in the statement as text, so only the two keywords pass. Rows (x, "
    // desc ") and ("", "ASC") give " ORDER BY [x] DESC".
    const QString order = r.order.trimmed().toUpper();
    // A sort row of a deleted element has no name; "[] ASC" would break the query.
    if (r.name.isEmpty() || (order != QStringLiteral("ASC") && order != QStringLiteral("DESC")))
      continue;
    parts << bracket(r.name) + QLatin1Char(' ') + order;
  }
  // With no usable sort row the listing falls back to ID order, so the clause is never empty.
  if (parts.isEmpty())
    return QStringLiteral(" ORDER BY ID ASC");
  return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(','));
}

QList<SortRow> QueryBuilder::readSortRows(db::Database &db, const QString &templateName, bool *ok) {
  QList<SortRow> out;
  // The inner SELECT yields NULL for an element that is gone. That becomes an empty name, which
  // orderClause() skips.
  const auto rows =
      db.selectKept(QStringLiteral("SELECT (SELECT 控件名称 FROM 模板明细表 WHERE 模板明细ID=控件名称ID) AS "
                                   "控件名称,排序 FROM 查询排序 WHERE 票据模板名称=? ORDER BY ID"),
                    {templateName});
  // The flag tells a failed read from a template without sort rows, since both return an empty
  // list. Callers may pass nullptr.
  if (ok)
    *ok = rows.has_value();
  if (!rows)
    return out;
  for (int i = 0; i < rows->size(); ++i)
    out << SortRow{rows->value(i, 0).toString(), rows->value(i, 1).toString()};
  return out;
}

std::optional<SqlText> QueryBuilder::filterCondition(const QList<FilterCondition> &conditions,
                                                     const QStringList &columns, QString *problem) {
  static const QStringList ops{QStringLiteral("="),   QStringLiteral("<>"), QStringLiteral("<"),
                               QStringLiteral("<="),  QStringLiteral(">"),  QStringLiteral(">="),
                               QStringLiteral("LIKE")};
  // An empty list of conditions returns this empty SqlText, not nullopt; nullopt means that a
  // condition was refused.
  SqlText out;
  for (int i = 0; i < conditions.size(); ++i) {
    const FilterCondition &c = conditions.at(i);
    const QString op = c.op.trimmed().toUpper();
    const QString join = c.join.trimmed().toUpper();
    auto fail = [&](const QString &why) -> std::optional<SqlText> {
      if (problem)
        *problem = why;
      return std::nullopt;
    };
    if (!hasColumn(columns, c.column))
      return fail(QStringLiteral("列“%1”不存在。").arg(c.column));
    // The operator becomes part of the statement's text, so anything outside the fixed list is
    // refused.
    if (!ops.contains(op))
      return fail(QStringLiteral("比较关系“%1”无效。").arg(c.op));
    // The join of the first condition is ignored, because nothing stands before it.
    if (i > 0) {
      if (join != QStringLiteral("AND") && join != QStringLiteral("OR"))
        return fail(QStringLiteral("关联“%1”无效。").arg(c.join));
      out.sql += QLatin1Char(' ') + join + QLatin1Char(' ');
    }
    // Conditions x >= 5 and y LIKE "a%" joined by AND give "[x] >= ? AND [y] LIKE ?" with the
    // parameters 5 and "a%" in that order. No parentheses are added, so AND binds tighter than OR:
    // a OR b AND c means a OR (b AND c).
    out.sql += bracket(c.column) + QLatin1Char(' ') + op + QStringLiteral(" ?");
    out.params << c.value;
  }
  return out;
}

std::optional<SqlText> QueryBuilder::treeCondition(const QString &column, const QVariant &value,
                                                   const QStringList &columns) {
  if (!hasColumn(columns, column))
    return std::nullopt;
  // In SQL an equals sign matches no row when the bound value is NULL.
  return SqlText{bracket(column) + QStringLiteral(" = ?"), {value}};
}

QueryParts QueryBuilder::tableParts(QueryMode mode, const QString &templateName, const SqlText &filter,
                                    const SqlText &tree, const QString &order) {
  QueryParts parts;
  parts.table = modeText(mode) + QLatin1Char('_') + templateName;
  parts.conditions << filter << tree;
  parts.order = order;
  return parts;
}

QueryParts QueryBuilder::managementParts(const QString &templateName, const QStringList &elementColumns,
                                         const SqlText &filter, const QString &order) {
  QueryParts parts;
  parts.table = data::tbl::QueryPrefix + templateName;
  // These six columns come first in a fixed order, so the element at index k of elementColumns is
  // result column 6 + k.
  parts.selectItems = QStringList{QStringLiteral("ID"),   QStringLiteral("票据号码"), QStringLiteral("出票"),
                                  QStringLiteral("报销"), QStringLiteral("核销"),     QStringLiteral("作废")};
  for (const QString &c : elementColumns)
    parts.selectItems << bracket(c);
  parts.conditions << filter;
  parts.order = order;
  return parts;
}

SqlText QueryBuilder::tableQuery(QueryMode mode, const QString &templateName, const SqlText &filter,
                                 const SqlText &tree, const QString &order) {
  return tableParts(mode, templateName, filter, tree, order).toSql();
}

SqlText QueryBuilder::managementQuery(const QString &templateName, const QStringList &elementColumns,
                                      const SqlText &filter, const QString &order) {
  return managementParts(templateName, elementColumns, filter, order).toSql();
}

QStringList QueryBuilder::tableColumns(db::Database &db, const QString &table) {
  return db::columnNames(db, table);
}

QStringList QueryBuilder::elementColumns(db::Database &db, const QString &templateName,
                                         const QString &table) {
  const QStringList columns = tableColumns(db, table);
  QStringList out;
  const auto rows =
      db.selectKept(QStringLiteral("SELECT 控件名称 FROM 模板明细表 WHERE 票据模板名称=? ORDER BY 排序 ASC"),
                    {templateName});
  if (!rows)
    return out;
  for (int i = 0; i < rows->size(); ++i) {
    const QString name = rows->value(i, 0).toString();
    // Only elements that have a real column in the table are kept, and repeated names are taken
    // once. ID is left out in any letter case, as managementParts() already selects it.
    if (name.compare(data::col::ID, Qt::CaseInsensitive) != 0 && columns.contains(name) &&
        !out.contains(name))
      out << name;
  }
  return out;
}

QStringList QueryBuilder::classificationElements(db::Database &db, const QString &templateName, bool *ok) {
  QStringList out;
  // A NULL in 分类 fails the <> 0 test, so such elements are left out like those with 0. The
  // statement needs the column that ensureClassificationColumn() adds.
  const auto rows = db.selectKept(
      QStringLiteral("SELECT 控件名称 FROM 模板明细表 WHERE 票据模板名称=? AND 分类<>0 ORDER BY 模板明细ID"),
      {templateName});
  if (ok)
    *ok = rows.has_value();
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

QVariantList QueryBuilder::distinctValues(db::Database &db, const QString &table, const QString &column) {
  QVariantList out;
  // An unknown column returns before any SQL is built. Unlike the filter's check, this one is
  // case-sensitive.
  if (!tableColumns(db, table).contains(column))
    return out;
  // There is no ORDER BY, so callers cannot count on an order. NULL is dropped below, but an empty
  // string stays as a value.
  const auto rows = db.select(QStringLiteral("SELECT DISTINCT ") + bracket(column) +
                              QStringLiteral(" FROM ") + bracket(table));
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      if (!rows->value(i, 0).isNull())
        out << rows->value(i, 0);
  return out;
}

QString QueryBuilder::tableFor(QueryMode mode, const QString &templateName) {
  // Every mode other than Batch reads the table with the query prefix.
  return (mode == QueryMode::Batch ? data::tbl::BatchPrefix : data::tbl::QueryPrefix) + templateName;
}

// True means the column was added just now; false covers both a column already present and a
// failed ALTER. With DEFAULT 0, existing elements read as unclassified, so
// classificationElements() does not return them.
bool QueryBuilder::ensureClassificationColumn(db::Database &db) {
  if (data::keptColumnNames(db, data::tbl::TemplateElements)
          .contains(data::col::Classification, Qt::CaseInsensitive))
    return false;
  return db.exec(QStringLiteral("ALTER TABLE [模板明细表] ADD COLUMN [分类] BIT DEFAULT 0"));
}

} // namespace tq::query
