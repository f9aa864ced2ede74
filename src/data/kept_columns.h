#pragma once

#include "platform/db/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::data {

// The columns of a table, as db::columns gives them, kept while what the
// connection reads stands unchanged (data/kept_by_stamp.h): the bill form
// and each listing ask for the same few tables again and again. A table
// without columns (gone, or not readable) is never kept.
QList<db::ColumnInfo> keptColumns(db::Database &db, const QString &table);
// Their names, in the table's order.
QStringList keptColumnNames(db::Database &db, const QString &table);

} // namespace tq::data
