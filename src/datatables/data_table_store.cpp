/*
 * Reads and writes the catalogue that describes the user tables, and builds the SQL pieces that
 * load one of them. columns() is the central read: classificationColumns() filters its result, and
 * its SELECT names 分类, so ensureClassificationColumn() has to run first on a catalogue that lacks
 * that column. The list queries return an empty list when the query fails, which a caller cannot
 * tell from finding no rows. The class holds nothing but the database reference, so each call
 * reads anew.
 */
#include "datatables/data_table_store.h"

#include "data/data_table_names.h"
#include "data/names.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QSet>

namespace tq::datatables {

namespace tbl = data::tbl;
namespace col = data::col;

namespace {

QString q(const QString &name) {
  return db::quoteName(name);
}

const QString kProtected = QStringLiteral("保护");
const QString kUnique = QStringLiteral("无重复");
const QString kTableOrder = QStringLiteral("表排序");
const QString kSortColumnId = QStringLiteral("列名ID");
const QString kRowHeight = QStringLiteral("资料表行高");

} // namespace

QString DataTableStore::physicalName(const QString &table) {
  return data::dataTablePhysicalName(table);
}

bool DataTableStore::isUsableTableName(const QString &table) {
  return data::isUsableDataTableName(table);
}

bool DataTableStore::isUsableColumnName(const QString &column) {
  return data::isUsableDataColumnName(column);
}

// The column list is searched first, so a repeated call returns true without changing the table.
bool DataTableStore::ensureClassificationColumn() {
  for (const db::ColumnInfo &c : db::columns(db_, tbl::DataTableCatalogue))
    if (c.name.compare(col::Classification, Qt::CaseInsensitive) == 0)
      return true;
  return db::addColumn(db_, tbl::DataTableCatalogue,
                       db::ColumnDef(col::Classification, db::columnType(db::JetType::YesNo)));
}

QList<DataTableEntry> DataTableStore::tables() {
  QList<DataTableEntry> out;
  // Just the ID row of a table is read, so a table is not repeated for each of its columns, and
  // the 保护 flag reported is the one on that row.
  const auto rows =
      db_.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 'ID' AND %5 IS NOT NULL ORDER BY %5")
                     .arg(q(col::TableName), q(kProtected), q(tbl::DataTableCatalogue), q(col::ColumnName),
                          q(kTableOrder)));
  if (!rows)
    return out;
  for (int i = 0; i < rows->size(); ++i) {
    const QString name = rows->value(i, 0).toString();
    // A name that cannot stand in SQL cannot be loaded either.
    if (isUsableTableName(name))
      out << DataTableEntry{name, db::isYes(rows->value(i, 1))};
  }
  return out;
}

QList<DataColumn> DataTableStore::columns(const QString &table) {
  QList<DataColumn> out;
  // The first arg() call fills %1 to %9, the second %10. Equal 排序 values fall back to the row's
  // ID, which keeps the order the same between reads.
  const auto rows = db_.select(
      QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8 WHERE %9 = ? ORDER BY %10, %1")
          .arg(q(col::ID), q(col::ColumnName), q(col::Shown), q(kUnique), q(col::Width), q(kProtected),
               q(col::Classification), q(tbl::DataTableCatalogue), q(col::TableName))
          .arg(q(col::Order)),
      {table});
  if (!rows)
    return out;
  for (int i = 0; i < rows->size(); ++i) {
    DataColumn c;
    c.id = rows->value(i, 0).toLongLong();
    c.name = rows->value(i, 1).toString();
    c.shown = db::isYes(rows->value(i, 2));
    c.unique = db::isYes(rows->value(i, 3));
    // A Null width becomes 0, and 74.6 becomes 75.
    c.width = qRound(rows->value(i, 4).toDouble());
    c.isProtected = db::isYes(rows->value(i, 5));
    c.classifies = db::isYes(rows->value(i, 6));
    // The table row goes to the front whatever its 排序, and its stored flags for display are
    // overridden. Other rows need a usable name or are dropped.
    if (c.name.compare(col::ID, Qt::CaseInsensitive) == 0) {
      c.shown = false; // the key is never shown
      c.classifies = false;
      out.prepend(c);
    } else if (isUsableColumnName(c.name)) {
      out << c;
    }
  }
  return out;
}

QStringList DataTableStore::classificationColumns(const QString &table) {
  QStringList out;
  for (const DataColumn &c : columns(table))
    if (c.classifies)
      out << c.name;
  return out;
}

QStringList DataTableStore::distinctValues(const QString &table, const QString &column) {
  QStringList out;
  if (!isUsableTableName(table) || !isUsableColumnName(column))
    return out;
  // There is no ORDER BY, so the order of the values is not fixed and a caller that needs one must
  // sort.
  const auto rows = db_.select(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                                   .arg(q(column), q(physicalName(table))));
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

QString DataTableStore::sortClause(const QString &table) {
  // The leading space lets the clause be appended directly to a statement. It also serves when the
  // query below fails.
  const QString byEntry = QStringLiteral(" ORDER BY ID ASC");
  // Keys stay behind when their column goes or when the table's name passes
  // to a new table: only keys on a column of this very table count.
  const auto rows =
      db_.select(QStringLiteral("SELECT c.%1, s.%2 FROM %3 s JOIN %4 c ON c.%5 = s.%6 "
                                "WHERE s.%7 = ? AND c.%7 = ? ORDER BY s.%5")
                     .arg(q(col::ColumnName), q(col::Order), q(tbl::DataTableSort),
                          q(tbl::DataTableCatalogue), q(col::ID), q(kSortColumnId), q(col::TableName)),
                 {table, table});
  if (!rows)
    return byEntry;
  QSet<QString> physical;
  for (const db::ColumnInfo &c : db::columns(db_, physicalName(table)))
    physical.insert(c.name.toCaseFolded());
  QStringList keys;
  for (int i = 0; i < rows->size(); ++i) {
    const QString name = rows->value(i, 0).toString();
    const QString direction = rows->value(i, 1).toString().trimmed().toUpper();
    // The direction becomes part of the SQL text and cannot be bound, so just these two words
    // pass. Stored rows 日期 with "desc " and 金额 with "x" leave the single key 日期 DESC.
    if (direction != QLatin1String("ASC") && direction != QLatin1String("DESC"))
      continue;
    // A key on a column that the catalogue names but the physical table lacks would make the whole
    // load fail.
    if (!isUsableColumnName(name) || !physical.contains(name.toCaseFolded()))
      continue;
    keys << q(name) + QLatin1Char(' ') + direction;
  }
  return keys.isEmpty() ? byEntry : QStringLiteral(" ORDER BY ") + keys.join(QLatin1Char(','));
}

QString DataTableStore::loadStatement(const QString &table, const QString &filterText,
                                      const QString &sortClause) {
  if (!isUsableTableName(table))
    return {};
  // Both pieces are appended as they stand, so each must be empty or begin with a space.
  return QStringLiteral("SELECT * FROM ") + q(physicalName(table)) + filterText + sortClause;
}

bool DataTableStore::isUniqueColumn(const QString &table, const QString &column) {
  const QVariant v =
      db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                     .arg(q(kUnique), q(tbl::DataTableCatalogue), q(col::TableName), q(col::ColumnName)),
                 {table, column});
  return db::isYes(v);
}

bool DataTableStore::storeColumnWidth(const QString &table, const QString &column, int pixels) {
  return db_.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                      .arg(q(tbl::DataTableCatalogue), q(col::Width), q(col::TableName), q(col::ColumnName)),
                  {pixels, table, column});
}

std::optional<double> DataTableStore::rowHeight() {
  const QVariant v = db_.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q(kRowHeight), q(tbl::Settings)));
  bool ok = false;
  const double d = v.toDouble(&ok);
  // Text that is no number, zero and negative values all give nullopt, so the caller has to supply
  // a height of its own.
  if (!ok || d <= 0)
    return std::nullopt;
  return d;
}

// Without a WHERE clause the value goes to every row of the settings table; if it has no row,
// nothing is stored.
bool DataTableStore::storeRowHeight(double pixels) {
  return db_.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(tbl::Settings), q(kRowHeight)), {pixels});
}

} // namespace tq::datatables
