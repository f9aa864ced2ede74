#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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

  int recordCount() const { return int(rows_.size()); }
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

private:
  QStringList fields_;
  QList<QVariantList> rows_;
  int position_ = -1;
};

} // namespace tq::bill
