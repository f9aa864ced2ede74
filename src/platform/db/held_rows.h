#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace tq::db {

class Database;

// Rows read from a table and held in memory, so that a statement over the
// same records reads them again from here instead of from the file. While
// held they are a table of their connection, named by tableName(), with the
// columns of the table they were read from (the same type affinities and
// collations, so that they compare, group and sum as the table's own), and
// a hidden column that picks these rows: a statement reads them as
// "SELECT ... FROM <tableName()> WHERE <keyCondition()>" with key() bound.
// They are kept in ascending ID, the order a scan of the table takes them.
class HeldRows {
public:
  // nullptr when the rows cannot stand for the table's: a column that is not
  // the table's (or not one of the collations SQLite has built in), a value
  // of a kind SQLite does not store, or an ID that is not a whole number.
  static std::shared_ptr<HeldRows> hold(Database &db, const QString &table, const QStringList &columns,
                                        QList<QVariantList> rows);
  ~HeldRows();
  HeldRows(const HeldRows &) = delete;
  HeldRows &operator=(const HeldRows &) = delete;

  QString tableName() const { return name_; }
  QString keyCondition() const;
  qint64 key() const { return key_; }
  int rowCount() const { return int(rows_.size()); }

  // Makes the table known to the connection (once per connection) and
  // checks that the statement reads from it; false when it cannot.
  bool offer(Database &db, const QString &sql) const;

  // For the table's cursor.
  static std::shared_ptr<const HeldRows> find(qint64 key);
  const QVariantList &row(int i) const { return rows_.at(i); }
  int columnCount() const { return int(columns_.size()); }

private:
  HeldRows() = default;

  QString name_;
  QString declaration_; // the CREATE TABLE the table is declared with
  QStringList columns_;
  QList<QVariantList> rows_;
  qint64 key_ = 0;
};

} // namespace tq::db

Q_DECLARE_METATYPE(std::shared_ptr<tq::db::HeldRows>)
