#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace tq::db {
class Database;
}

namespace tq::bill {

// The query window's records as a continuous run reads them: the rows of
// its working set as they stand (unsaved edits, additions and deletions
// included, so that a picked row is the record the clerk sees), or its
// statement (filter and order included) with its bound values, read once.
// Only a single SELECT is ever run: the statement travels between windows,
// so anything that could write (or a second statement) is refused before it
// reaches the database.
class ContinuousRecords {
public:
  // Reads the rows; false with a reason when the text is not one read-only
  // statement or the read fails.
  bool load(db::Database &db, const QString &sql, const QVariantList &bindings, QString *reason = nullptr);

  // Takes rows as they are: one list of values per record, in field order.
  void setRows(const QStringList &fields, const QList<QVariantList> &rows);
  // The same a record at a time: no records and these fields, then each
  // record's values (a short row reads Null for the fields it lacks).
  void setFields(const QStringList &fields);
  void addRecord(const QVariantList &values) { append(values.constData(), values.size()); }

  int recordCount() const { return int(starts_.size()); }
  // The fields in the order the query gives them (the query grid's columns).
  const QStringList &fields() const { return fields_; }

  // The current record: moved to a position (0 = the first record); -1
  // when it stands on none.
  int position() const { return position_; }
  void move(int position) { position_ = position; }
  bool atRecord() const { return position_ >= 0 && position_ < recordCount(); }
  // A field of the current record; a null QVariant for Null, an unknown
  // field or no current record.
  QVariant value(const QString &field) const;
  // The same by the field's place in fields().
  QVariant value(qsizetype column) const;
  // The current record's fields at n places in fields(), in ascending
  // order, read in one walk along the record: out[k] for columns[k].
  void values(const qsizetype *columns, qsizetype n, QVariant *out) const {
    valuesAt(position_, columns, n, out);
  }
  // The same of the record at a position, the current record staying.
  void valuesAt(int position, const qsizetype *columns, qsizetype n, QVariant *out) const;

private:
  void clear();
  // Appends a record of n values (fields beyond n read Null).
  void append(const QVariant *values, qsizetype n);
  // The record being packed: a value, a column of the statement's row as
  // it stands, and the record's end, which stores it.
  void pack(const QVariant &v);
  void packColumn(sqlite3_stmt *stmt, int column);
  void endRecord();
  // The packed value at, stepped over.
  QVariant take(const char *&at) const;

  QStringList fields_;
  // A long run's records are held as packed bytes, not as a value object
  // each: a record is its values one after another, each a kind byte and
  // its bytes (a text in one byte a character where it can be), in pieces
  // of the store that a record never straddles. Values of other kinds stay
  // as they are, named by their place among them.
  std::vector<QByteArray> pieces_;
  std::vector<std::uint64_t> starts_; // each record's piece (high half) and place in it
  QVariantList others_;
  std::string packing_;           // the record being packed
  std::vector<char16_t> decoded_; // a text of the row, decoded
  int position_ = -1;
};

} // namespace tq::bill
