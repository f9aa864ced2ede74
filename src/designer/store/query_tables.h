#pragma once

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
class Recordset;
} // namespace tq::db

namespace tq::designer {

// The column an element owns in the template's record tables, as its Jet
// type ("Time", "OLEObject", "MEMO", "DOUBLE", "TEXT(255)"); empty when the
// element takes no part in the bill query.
QString queryColumnType(const QString &kind, const QString &mt1, const QString &mt5, const QString &mt6,
                        const QString &mt9);
// The same for a row of the element rows, from its current values.
QString queryColumnType(const db::Recordset &rows, int row);

// Brings the columns of 票据查询_<template> and 批量套打_<template> in step
// with the element rows (current values; deleted rows are gone from the
// recordset). Compares against the tables' actual columns, so a save that
// failed half-way is mended by the next one. Runs inside the caller's
// transaction; false with *error on the first refusal.
bool SyncQueryTables(db::Database &db, const QString &templateName, const db::Recordset &rows,
                     QString *error);
// The element columns that SyncQueryTables would drop from the record
// tables while they still hold values (stored bills' data of removed
// elements), so that the user can be asked first.
QStringList DroppedColumnsWithValues(db::Database &db, const QString &templateName,
                                     const db::Recordset &rows);

} // namespace tq::designer
