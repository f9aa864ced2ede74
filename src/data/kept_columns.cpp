/*
 * Answers column questions from one process-wide cache that falls back to db::columns, so names
 * and full column details come from the same reading.
 */
#include "data/kept_columns.h"

#include "data/kept_by_stamp.h"

namespace tq::data {

QList<db::ColumnInfo> keptColumns(db::Database &db, const QString &table) {
  static KeptByStamp<QList<db::ColumnInfo>> kept;
  return kept
      .read(db, table,
            [&]() -> std::optional<QList<db::ColumnInfo>> {
              QList<db::ColumnInfo> c = db::columns(db, table);
              // Turned to nullopt so the cache skips it; value_or below hands the caller an empty
              // list again.
              if (c.isEmpty())
                return std::nullopt;
              return c;
            })
      .value_or(QList<db::ColumnInfo>());
}

QStringList keptColumnNames(db::Database &db, const QString &table) {
  QStringList names;
  for (const db::ColumnInfo &c : keptColumns(db, table))
    names << c.name;
  return names;
}

} // namespace tq::data
