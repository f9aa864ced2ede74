/*
 * Builds a data table's physical name and tests names before they reach SQL.
 */
#include "data/data_table_names.h"

#include "data/names.h"
#include "platform/db/sql_name.h"

namespace tq::data {

QString dataTablePhysicalName(const QString &table) {
  return tbl::DataTablePrefix + table;
}

// The empty name is refused by itself, since the prefix would make it non-empty.
bool isUsableDataTableName(const QString &table) {
  return !table.isEmpty() && db::isValidName(dataTablePhysicalName(table));
}

bool isUsableDataColumnName(const QString &column) {
  return db::isValidName(column);
}

} // namespace tq::data
