#pragma once

#include "datatables/data_table_store.h"
#include "platform/db/recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::datatables {

// The rows of the data table a window shows: its client-side recordset with
// batch updates, the filter and sort it was loaded with, and the tests and
// the save that work on it. The grid shows field i as its column i: the key
// ID first, then the columns in 排序 order.
class DataTableRecords {
public:
  explicit DataTableRecords(db::Database &db);

  // Loads a table with the current filter text and its stored sort; false
  // (with the reason in lastError()) when it cannot be read.
  bool load(const QString &table);
  // Reads the same table again with the same filter and sort.
  bool reload();
  // Reads the table under the name it was just renamed to, keeping the
  // pending edits and added rows (not pending deletions) of the rows loaded
  // under the old name.
  bool loadRenamed(const QString &table);
  void clear();

  QString table() const { return table_; }
  db::Recordset &recordset() { return rs_; }
  const db::Recordset &recordset() const { return rs_; }
  // The catalogue rows of the fields, one per field, in field order.
  const QList<DataColumn> &columns() const { return columns_; }
  // The data columns (ID left out) in 排序 order, hidden ones included.
  QStringList dataColumnNames() const;

  // "" or " WHERE ..." (the filter dialog's condition); kept until the next
  // switch of table.
  QString filterText() const { return filterText_; }
  void setFilterText(const QString &text) { filterText_ = text; }
  QString sortClause() const { return sortClause_; }
  QString lastError() const { return error_; }

  // The ID of a record; 0 for a row not yet saved.
  qint64 idAt(int record) const;

  // The first of the given rows (texts of one column as the grid shows
  // them) other than `row` whose text equals the row's text, letter case
  // aside as the account set compares text; -1 when there is none. An empty
  // text has no duplicates.
  static int findDuplicate(const QStringList &texts, int row);
  // The warning for a duplicate at shown row number `rowNumber` (from 1).
  static QString duplicateMessage(const QString &column, const QString &text, int rowNumber);

  // Appends an empty record (its first data column Null); the record's index.
  int addRecord();

  // Writes every pending change in one transaction, the window's values
  // winning over changes another user made meanwhile. Nothing is written
  // when any part fails; the reason is in lastError().
  bool saveBatch();

private:
  QString overLongValue() const;

  db::Database &db_;
  DataTableStore store_;
  db::Recordset rs_;
  QString table_;
  QString filterText_;
  QString sortClause_;
  QList<DataColumn> columns_;
  QString error_;
};

} // namespace tq::datatables
