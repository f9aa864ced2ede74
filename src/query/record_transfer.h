#pragma once

#include "query/query_parts.h"

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::query {

// Copies the records a query lists into the template's other record table
// (数据转入套打表, 数据转入查询表).
class RecordTransfer {
public:
  // INSERT INTO [target] (shared columns) SELECT shared columns FROM the
  // source with its conditions and order. Shared columns are the source's
  // (without ID) that the target has too, named on both sides: SQLite would
  // otherwise match columns by position. Empty when none are shared.
  static SqlText insertSql(const QueryParts &source, const QStringList &sourceColumns,
                           const QStringList &targetColumns, const QString &target);
  // Runs it in one transaction; false with the reason when nothing was copied.
  static bool run(db::Database &db, const QueryParts &source, const QStringList &sourceColumns,
                  const QString &target, QString *error);
};

} // namespace tq::query
