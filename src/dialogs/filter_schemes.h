#pragma once

#include "dialogs/filter_sql_builder.h"

#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::dialogs {

// Named filter schemes of one window (过滤方案), rows kept in the order written.
class FilterSchemes {
public:
  FilterSchemes(db::Database &db, const QString &windowKey) : db_(db), key_(windowKey) {}

  QStringList names() const;
  QList<FilterRow> load(const QString &name) const;
  // Replaces the scheme's rows with the rows that hold a value, in one
  // transaction; false (the scheme as it was, the database's reason in
  // failure) when the write fails.
  bool save(const QString &name, const QList<FilterRow> &rows, QString *failure = nullptr);
  bool remove(const QString &name);

  // "资料表 - 客户" -> "资料表_客户": the table the value lists read.
  static QString valueTable(const QString &windowKey);
  // The distinct non-empty values of a column of the master list; empty when
  // the column is not one of them or the table does not exist.
  QStringList values(const QString &column, const QList<FilterColumn> &master) const;

private:
  db::Database &db_;
  QString key_;
};

} // namespace tq::dialogs
