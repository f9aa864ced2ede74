#pragma once

#include <QString>

// The names of the user data tables, where every area can reach them: each
// data table is the physical table "资料表_" + its name, and a name that
// cannot stand in SQL is never used.
namespace tq::data {

QString dataTablePhysicalName(const QString &table);
bool isUsableDataTableName(const QString &table);
bool isUsableDataColumnName(const QString &column);

} // namespace tq::data
