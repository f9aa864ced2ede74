#pragma once

#include "platform/db/column_type.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tq::db {

class Database;

// A client-side recordset with batch updates: every row of a query over
// one base table is read at once; changes, additions and deletions stay
// pending until updateBatch() writes them all in one transaction. A row
// that someone else changed or deleted meanwhile (its key and the original
// values of the changed columns no longer match) is a conflict: nothing of
// the batch is written and the changes stay pending.
class Recordset {
public:
  enum class RowState { Unchanged, Modified, Added };

  Recordset() = default;
  bool open(Database &db, const QString &sql, const QVariantList &params = {});
  void close();
  bool isOpen() const { return db_ != nullptr; }
  QString lastError() const { return error_; }

  // Fields, looked up by name without case.
  int fieldCount() const { return int(fields_.size()); }
  QString fieldName(int field) const { return fields_.at(field).name; }
  int fieldIndex(const QString &name) const;
  ColumnType fieldType(int field) const { return fields_.at(field).type; }
  ColumnKind fieldKind(int field) const { return fields_.at(field).type.kind(); }
  // Whether the field is a column of the base table (and so writable).
  bool isUpdatable(int field) const { return !fields_.at(field).column.isEmpty(); }
  QString baseTable() const { return table_; }

  // Rows that are not deleted, in the order read (added ones at the end).
  int recordCount() const { return int(rows_.size()); }
  // The rows its read stepped over in full scans of a table (0 when an
  // index found them): what reading the same records again by scan costs.
  qint64 rowsScanned() const { return scanned_; }
  QVariant value(int row, int field) const { return rows_.at(row).values.at(field); }
  // A row's values as read or set, in field order.
  const QVariantList &rowValues(int row) const { return rows_.at(row).values; }
  QVariant originalValue(int row, int field) const { return rows_.at(row).original.at(field); }
  // Converts the value to what the column stores (Yes/No -1/0, ISO dates,
  // ...); false when the field is not writable or the value does not fit.
  bool setValue(int row, int field, const QVariant &value);
  RowState rowState(int row) const { return rows_.at(row).state; }
  bool isConflict(int row) const { return rows_.at(row).conflict; }
  int addRow();
  void deleteRow(int row);
  // Deletes the given rows (in any order; repeats and rows out of range are
  // ignored) in one pass over the others, whatever their number.
  void deleteRows(const QList<int> &rows);

  // The current row, as the system's recordsets navigate.
  int position() const { return position_; }
  void setPosition(int row) { position_ = row; }
  bool bof() const { return rows_.empty() || position_ < 0; }
  bool eof() const { return rows_.empty() || position_ >= recordCount(); }
  void moveFirst() { position_ = 0; }
  void moveLast() { position_ = recordCount() - 1; }
  void moveNext() { ++position_; }
  void movePrevious() { --position_; }
  QVariant value(const QString &field) const;
  bool setValue(const QString &field, const QVariant &value);
  void addNew() { position_ = addRow(); }
  void deleteCurrent();

  bool hasPendingChanges() const;
  // The values of a field in the rows deleted but not yet written.
  QVariantList deletedValues(int field) const;
  bool updateBatch();
  void cancelBatch();
  // Rows (visible or deleted) found in conflict by the last updateBatch().
  int conflictCount() const { return conflicts_; }
  // Takes the values that the rows in conflict now hold in the file as
  // their original values, keeping the pending ones, so that the next
  // updateBatch() writes over the other user's change. A pending delete of
  // a row already gone is dropped. Rows without a key cannot be found again
  // and stay in conflict; false when any row stays in conflict.
  bool resyncConflicts();

private:
  struct Field {
    QString name;
    QString column; // base-table column, empty for an expression
    ColumnType type;
    bool key = false;
  };
  struct Row {
    QVariantList values;
    QVariantList original;
    // The fields set since the row was read; a row read and never changed
    // holds none, so that a listing costs no more than its values.
    QBitArray changed;
    RowState state = RowState::Unchanged;
    bool conflict = false;
    qint64 order = 0; // position as read, to put deleted rows back on cancel
  };
  QString whereOriginal(const Row &row, const QBitArray &checked, QVariantList *params) const;

  Database *db_ = nullptr;
  QString table_;
  std::vector<Field> fields_;
  std::vector<Row> rows_;
  std::vector<Row> deleted_;
  bool hasKey_ = false;
  int position_ = 0;
  int conflicts_ = 0;
  qint64 nextOrder_ = 0;
  qint64 scanned_ = 0;
  QString error_;
};

} // namespace tq::db
