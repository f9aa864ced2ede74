/*
 * Answers drop-down look-ups from user data tables, either a whole column or the value of one row.
 * Both reads pass usable() before any SQL is built from the names, and a refusal there gives the
 * same nullopt as a failed query. Nothing is cached, so each read that gets past the name checks
 * asks the catalogue again.
 */
#include "elements/grid/grid_data_tables.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

namespace tq::grid {

bool namesLink(const QString &setting) {
  return !setting.isEmpty() && setting != data::kNone;
}

bool DataTableReader::describes(const QString &table, const QString &column) {
  if (!db_.isOpen())
    return false;
  // The names looked for are bound as values here, so this query works for any text, even one that
  // is no valid name.
  const QVariant count =
      db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=? AND %3=?")
                     .arg(db::quoteName(data::tbl::DataTableCatalogue), db::quoteName(data::col::TableName),
                          db::quoteName(data::col::ColumnName)),
                 {table, column});
  return count.toLongLong() > 0;
}

bool DataTableReader::usable(const QString &table, const QString &column) {
  // The prefixed name is checked because that is what the SQL will contain, while the catalogue is
  // asked for the bare name. The catalogue query comes last, so unsuitable names cost no database
  // access.
  return namesLink(table) && namesLink(column) && db::isValidName(data::tbl::DataTablePrefix + table) &&
         db::isValidName(column) && describes(table, column);
}

std::optional<QList<DataTableItem>> DataTableReader::columnItems(const QString &table,
                                                                 const QString &column) {
  if (!usable(table, column))
    return std::nullopt;
  const auto rows = db_.select(QStringLiteral("SELECT %1,%2 FROM %3")
                                   .arg(db::quoteName(data::col::ID), db::quoteName(column),
                                        db::quoteName(data::tbl::DataTablePrefix + table)));
  if (!rows)
    return std::nullopt;
  QList<DataTableItem> items;
  for (int r = 0; r < rows->size(); ++r) {
    const QVariant v = rows->value(r, 1);
    // An empty text is kept as an item; only Null rows are left out.
    if (!v.isNull())
      items.append({v.toString(), rows->value(r, 0).toLongLong()});
  }
  return items;
}

std::optional<QString> DataTableReader::rowValue(const QString &table, const QString &column, qint64 id) {
  if (!usable(table, column))
    return std::nullopt;
  const auto rows =
      db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                     .arg(db::quoteName(column), db::quoteName(data::tbl::DataTablePrefix + table),
                          db::quoteName(data::col::ID)),
                 {id});
  if (!rows || rows->isEmpty())
    return std::nullopt;
  const QVariant v = rows->value(0, 0);
  // A Null still returns a value, so callers can tell an existing row from a missing one.
  return v.isNull() ? QString() : v.toString();
}

} // namespace tq::grid
