#pragma once

#include "platform/db/column_type.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tq::db {

class Database;

struct ColumnDef {
  ColumnDef() = default;
  ColumnDef(const QString &name, const ColumnType &type, bool notNull = false,
            const QVariant &defaultValue = QVariant())
      : name(name), type(type), notNull(notNull), defaultValue(defaultValue) {}
  QString name;
  ColumnType type;
  bool notNull = false;
  QVariant defaultValue; // invalid: no default
};

struct ForeignKey {
  QStringList columns;
  QString refTable;
  QStringList refColumns;
  QString onUpdate; // "CASCADE", "SET NULL", ... empty: no action
  QString onDelete;
  bool operator==(const ForeignKey &) const = default;
};

struct IndexDef {
  IndexDef() = default;
  IndexDef(const QString &name, const QStringList &columns, bool unique = false)
      : name(name), columns(columns), unique(unique) {}
  QString name;
  QStringList columns;
  bool unique = false;
};

struct TableDef {
  TableDef() = default;
  TableDef(const QString &name, const QList<ColumnDef> &columns, const QStringList &primaryKey = {},
           const QList<QStringList> &uniques = {}, const QList<ForeignKey> &foreignKeys = {},
           const QList<IndexDef> &indexes = {})
      : name(name), columns(columns), primaryKey(primaryKey), uniques(uniques), foreignKeys(foreignKeys),
        indexes(indexes) {}
  QString name;
  QList<ColumnDef> columns;
  QStringList primaryKey; // a Counter column is the key by itself
  QList<QStringList> uniques;
  QList<ForeignKey> foreignKeys;
  QList<IndexDef> indexes;
};

// A column as the file has it.
struct ColumnInfo {
  QString name;
  QString declaredType;
  ColumnType type;
  bool notNull = false;
  QString defaultSql;         // the default as SQL text, empty when none
  int primaryKeyPosition = 0; // 1-based position in the key, 0 when not in it
  ColumnKind kind() const { return type.kind(); }
};

// Schema operations in place of the schema rowsets and Jet DDL. Every
// statement that makes or changes a column takes its type from
// ColumnType. Each operation is one transaction: it happens whole or not
// at all. Errors are in db.lastError().

// User tables in creation order (SQLite's own and our marker table left out).
QStringList tables(Database &db);
bool hasTable(Database &db, const QString &table);
QList<ColumnInfo> columns(Database &db, const QString &table);
// Only the column names, in the table's order.
QStringList columnNames(Database &db, const QString &table);
// The table's definition read back from the file.
TableDef tableDef(Database &db, const QString &table);

QString createTableSql(const TableDef &def);
bool createTable(Database &db, const TableDef &def);
bool dropTable(Database &db, const QString &table);
bool renameTable(Database &db, const QString &from, const QString &to);
// A new empty table shaped like `from` (columns, types, key, unique
// constraints); with rows when asked, keeping key values and the counter.
bool copyTable(Database &db, const QString &from, const QString &to, bool withRows = false);

bool addColumn(Database &db, const QString &table, const ColumnDef &column);
bool dropColumn(Database &db, const QString &table, const QString &column);
bool renameColumn(Database &db, const QString &table, const QString &from, const QString &to);
// Rebuilds the table with the column's new type: same column order, key,
// constraints, indexes, rows and next counter value.
bool changeColumnType(Database &db, const QString &table, const QString &column, const ColumnType &type);
bool createIndex(Database &db, const QString &table, const IndexDef &index);

} // namespace tq::db
