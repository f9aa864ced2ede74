#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tq::db {
class Database;
}

namespace tq::grid {

// Whether a drop-down column's table, column or group setting names
// something: not empty and not "<无>".
bool namesLink(const QString &setting);

// One row of a data-table column: its text and the row's ID.
struct DataTableItem {
  QString text;
  qint64 id = 0;
};

// The grid's reads of the user data tables ("资料表_" + name) of the open
// account set. Table and column names come from column style strings, which
// templates carry and can bring from anywhere: a name is used only when it
// is a sound name and the data-table catalogue "资料总表" describes that
// column of that table, and then always quoted; row IDs are bound.
class DataTableReader {
public:
  explicit DataTableReader(db::Database &db) : db_(db) {}

  // Whether the catalogue describes the column of the table.
  bool describes(const QString &table, const QString &column);

  // Every row whose value in the column is not Null, in the order the
  // table gives them; nullopt when the names are refused or the read fails.
  std::optional<QList<DataTableItem>> columnItems(const QString &table, const QString &column);

  // The column's value in the row with the ID ("" for Null); nullopt when
  // the names are refused, the read fails or there is no such row.
  std::optional<QString> rowValue(const QString &table, const QString &column, qint64 id);

private:
  bool usable(const QString &table, const QString &column);
  db::Database &db_;
};

} // namespace tq::grid
