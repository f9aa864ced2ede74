#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::datatables {

// One data table as the tabs list it.
struct DataTableEntry {
  QString name;
  bool isProtected = false;
};

// One row of 资料总表 for a data table: the table row ("ID") or a column.
struct DataColumn {
  qint64 id = 0;
  QString name;
  bool shown = true;
  bool unique = false;
  int width = 0; // pixels
  bool isProtected = false;
  bool classifies = false;
};

// The user data tables of an account set: the catalogue 资料总表, one table
// "资料表_" + name per data table, the stored sort 资料排序 and the row
// height of 账套设置. Names come from the catalogue, that is from users, so
// every one is checked before it reaches SQL and always quoted; values are
// bound.
class DataTableStore {
public:
  explicit DataTableStore(db::Database &db) : db_(db) {}

  // The physical table of a data table.
  static QString physicalName(const QString &table);
  // Whether a name may stand in SQL at all.
  static bool isUsableTableName(const QString &table);
  static bool isUsableColumnName(const QString &column);
  // The longest value a data column holds.
  static constexpr int kMaxValueLength = 255;

  // Adds 分类 to 资料总表 when an older account set lacks it.
  bool ensureClassificationColumn();

  // The tables in 表排序 order; a table whose table row is missing or has
  // no 表排序 is not listed.
  QList<DataTableEntry> tables();
  // The catalogue rows of a table in 排序 order, the table row first.
  QList<DataColumn> columns(const QString &table);
  // The classifying columns of a table, in stored order.
  QStringList classificationColumns(const QString &table);
  // The distinct values of a column, Nulls left out.
  QStringList distinctValues(const QString &table, const QString &column);

  // " ORDER BY ..." from 资料排序 in stored order; keys that name no column
  // of this table, and directions other than ASC and DESC, are left out.
  // " ORDER BY ID ASC" when no key remains.
  QString sortClause(const QString &table);
  // The statement that loads a table; empty when the name is not usable.
  static QString loadStatement(const QString &table, const QString &filterText, const QString &sortClause);

  // Whether a column's values must be unique.
  bool isUniqueColumn(const QString &table, const QString &column);
  // Stores a column's width in pixels.
  bool storeColumnWidth(const QString &table, const QString &column, int pixels);

  // 账套设置.资料表行高 in pixels; nullopt when it cannot be read.
  std::optional<double> rowHeight();
  bool storeRowHeight(double pixels);

private:
  db::Database &db_;
};

} // namespace tq::datatables
