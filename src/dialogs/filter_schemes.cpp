/*
 * Keeps named filter schemes in the table 过滤方案, one record per condition, found by window key and
 * scheme name, and lists the values a column holds. The order of conditions rests on ID: save()
 * inserts them in list order and load() sorts by ID. Names and values are bound as parameters; the
 * identifiers in values() cannot be, so they are checked first.
 */
#include "dialogs/filter_schemes.h"

#include "platform/db/database.h"

#include <algorithm>

namespace tq::dialogs {

// Grouping gives each name once, placed by its lowest ID. A failed query yields an empty list,
// just as a window without schemes does.
QStringList FilterSchemes::names() const {
  QStringList out;
  const auto rows = db_.select(
      QStringLiteral("SELECT 方案名称 FROM 过滤方案 WHERE 所属窗体 = ? GROUP BY 方案名称 ORDER BY MIN(ID)"),
      {key_});
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

QList<FilterRow> FilterSchemes::load(const QString &name) const {
  QList<FilterRow> out;
  const auto rows = db_.select(QStringLiteral("SELECT 关联, 内容, 比较关系, 比较值 FROM 过滤方案 "
                                              "WHERE 所属窗体 = ? AND 方案名称 = ? ORDER BY ID"),
                               {key_, name});
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << FilterRow{rows->value(i, 0).toString(), rows->value(i, 1).toString(),
                       rows->value(i, 2).toString(), rows->value(i, 3).toString(), true};
  return out;
}

bool FilterSchemes::save(const QString &name, const QList<FilterRow> &rows, QString *failure) {
  db::Transaction t(db_);
  // Copies the database's message while the transaction is still open, before leaving save() ends
  // it.
  const auto failed = [&] {
    if (failure)
      *failure = db_.lastError();
    return false;
  };
  // The old rows go first, so a scheme that shrinks from five conditions to two leaves none of the
  // old ones behind.
  if (!db_.exec(QStringLiteral("DELETE FROM 过滤方案 WHERE 所属窗体 = ? AND 方案名称 = ?"), {key_, name}))
    return failed();
  for (const FilterRow &r : rows) {
    if (r.value.isEmpty())
      continue;
    if (!db_.exec(QStringLiteral("INSERT INTO 过滤方案 (所属窗体, 方案名称, 关联, 内容, 比较关系, 比较值) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {key_, name, r.link, r.column, r.comparison, r.value}))
      return failed();
  }
  return t.commit() || failed();
}

bool FilterSchemes::remove(const QString &name) {
  return db_.exec(QStringLiteral("DELETE FROM 过滤方案 WHERE 所属窗体 = ? AND 方案名称 = ?"), {key_, name});
}

QString FilterSchemes::valueTable(const QString &windowKey) {
  QString table = windowKey;
  return table.replace(QStringLiteral(" - "), QStringLiteral("_"));
}

QStringList FilterSchemes::values(const QString &column, const QList<FilterColumn> &master) const {
  QStringList out;
  const bool known =
      std::any_of(master.begin(), master.end(), [&](const FilterColumn &c) { return c.name == column; });
  const QString table = valueTable(key_);
  // Both names are written between square brackets below, where a "]" would end the name early, so
  // such names get no list.
  if (!known || column.contains(QLatin1Char(']')) || table.contains(QLatin1Char(']')))
    return out;
  // Views count as well as tables, and case is ignored, as SQLite itself does when it looks up a
  // name.
  if (!db_.scalar(
              QStringLiteral(
                  "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"),
              {table})
           .isValid())
    return out;
  // The two-argument arg() replaces both marks in one pass, so a "%2" inside a column name is left
  // as it is.
  const auto rows = db_.select(QStringLiteral("SELECT DISTINCT [%1] AS 列名值 FROM [%2]").arg(column, table));
  if (rows)
    for (int i = 0; i < rows->size(); ++i) {
      const QVariant v = rows->value(i, 0);
      if (!v.isNull() && !v.toString().isEmpty())
        out << v.toString();
    }
  return out;
}

} // namespace tq::dialogs
