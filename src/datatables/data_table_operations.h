#pragma once

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::datatables {

// The structural changes of the data tables: tables and columns made,
// renamed, copied and dropped, with the catalogue 资料总表, the element links
// of 模板明细表 and the rows kept under a table's name elsewhere (stored
// sort, page set-up, filter schemes) following along. Each change is one
// transaction: it happens whole or not at all, the reason of a failure in
// lastError(). Names are checked before they reach SQL and always quoted;
// values are bound.
class DataTableOperations {
public:
  explicit DataTableOperations(db::Database &db) : db_(db) {}

  // Why a new table or column name cannot be taken; empty when it can. A
  // table's name counts with its prefix "资料表_".
  static QString tableNameProblem(const QString &table);
  static QString columnNameProblem(const QString &column);
  // The key under which windows keep a table's page set-up and filter schemes.
  static QString windowKey(const QString &table);

  // Whether the catalogue has a table of this name (letter case aside).
  bool tableExists(const QString &table);
  bool isColumnProtected(const QString &table, const QString &column);

  bool createTable(const QString &table, int tableOrder);
  bool renameTable(const QString &from, const QString &to);
  // A new table shaped like `from` (its autonumber key included), with or
  // without its rows, and copies of its catalogue rows at `tableOrder`.
  bool copyTable(const QString &from, const QString &to, bool withRows, int tableOrder);
  bool deleteTable(const QString &table);

  bool addColumn(const QString &table, const QString &column);
  // Keeps the column's catalogue row (its ID, width, visibility...) and its
  // place in the table.
  bool renameColumn(const QString &table, const QString &from, const QString &to);
  // Drops the columns together, with their catalogue and sort rows.
  bool dropColumns(const QString &table, const QStringList &columns);

  // Protects or frees the table and every one of its columns.
  bool setProtected(const QString &table, bool on);

  QString lastError() const { return error_; }

private:
  bool fail(const QString &why);

  db::Database &db_;
  QString error_;
};

} // namespace tq::datatables
