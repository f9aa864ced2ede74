/*
 * Changes the structure of user tables by pairing each schema call with SQL on the catalogue and
 * on the rows that refer to the table by name. The methods that take a new name test it before
 * they open a transaction. Their steps then run as one chain of || conditions, so the first
 * failure skips the rest and leaves through fail() without a commit. Callers get a bool; the text
 * in error_ has a meaning only right after a false, since success does not clear it.
 */
#include "datatables/data_table_operations.h"

#include "data/names.h"
#include "datatables/data_table_store.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

namespace tq::datatables {

namespace tbl = data::tbl;

namespace {

QString q(const QString &name) {
  return db::quoteName(name);
}

const QString kCatalogue = tbl::DataTableCatalogue;
const QString kSort = tbl::DataTableSort;
const QString kPageSetups = tbl::PageSetups;
const QString kFilterSchemes = tbl::FilterSchemes;
const QString kElements = tbl::TemplateElements;

} // namespace

// The general name rules come first. The length test then uses the physical name, while the
// message quotes the limit less the prefix, which is the part the user types himself.
QString DataTableOperations::tableNameProblem(const QString &table) {
  if (QString problem = db::userNameProblem(table); !problem.isEmpty())
    return problem;
  // The prefix counts towards the longest name a table may have.
  if (DataTableStore::physicalName(table).size() > db::kMaxNameLength)
    return QStringLiteral("表名不能超过%1个字符！").arg(db::kMaxNameLength - tbl::DataTablePrefix.size());
  return {};
}

QString DataTableOperations::columnNameProblem(const QString &column) {
  return db::userNameProblem(column);
}

QString DataTableOperations::windowKey(const QString &table) {
  return QStringLiteral("资料表 - ") + table;
}

// An empty reason stands for a database failure and takes the text from db_. The result is false
// in both cases, so callers can end with return fail(...).
bool DataTableOperations::fail(const QString &why) {
  error_ = why.isEmpty() ? db_.lastError() : why;
  return false;
}

bool DataTableOperations::tableExists(const QString &table) {
  const QVariant n = db_.scalar(
      QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? COLLATE NOCASE").arg(q(kCatalogue), q("表名")),
      {table});
  return n.toInt() > 0;
}

bool DataTableOperations::isColumnProtected(const QString &table, const QString &column) {
  return db::isYes(db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                  .arg(q("保护"), q(kCatalogue), q("表名"), q("列名")),
                              {table, column}));
}

bool DataTableOperations::createTable(const QString &table, int tableOrder) {
  if (QString problem = tableNameProblem(table); !problem.isEmpty())
    return fail(problem);
  db::Transaction t(db_);
  const db::TableDef def(DataTableStore::physicalName(table),
                         {db::ColumnDef(QStringLiteral("ID"), db::columnType(db::JetType::Counter))},
                         {QStringLiteral("ID")});
  // The catalogue row named ID stands for the table itself: DataTableStore::tables() lists a table
  // by this row and its 表排序. Its 排序 of 0 lets the first added column take 1.
  if (!t.isActive() ||
      !db_.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, 'ID', 0, 0, ?)")
                    .arg(q(kCatalogue), q("表名"), q("列名"), q("显示"), q("排序"), q("表排序")),
                {table, tableOrder}) ||
      !db::createTable(db_, def) || !t.commit())
    return fail({});
  return true;
}

bool DataTableOperations::renameTable(const QString &from, const QString &to) {
  if (QString problem = tableNameProblem(to); !problem.isEmpty())
    return fail(problem);
  db::Transaction t(db_);
  // %2 occurs twice, so the column that is set is also the one matched; the values are bound as
  // new name, then old name.
  const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?");
  // The table's sort, page set-up and filter schemes go with it under its
  // new name, and so do the elements linked to it.
  if (!t.isActive() || !db_.exec(update.arg(q(kCatalogue), q("表名")), {to, from}) ||
      !db::renameTable(db_, DataTableStore::physicalName(from), DataTableStore::physicalName(to)) ||
      !db_.exec(update.arg(q(kElements), q("关联表名")), {to, from}) ||
      !db_.exec(update.arg(q(kSort), q("表名")), {to, from}) ||
      !db_.exec(update.arg(q(kPageSetups), q("所属窗体")), {windowKey(to), windowKey(from)}) ||
      !db_.exec(update.arg(q(kFilterSchemes), q("所属窗体")), {windowKey(to), windowKey(from)}) ||
      !t.commit())
    return fail({});
  return true;
}

bool DataTableOperations::copyTable(const QString &from, const QString &to, bool withRows, int tableOrder) {
  if (QString problem = tableNameProblem(to); !problem.isEmpty())
    return fail(problem);
  db::Transaction t(db_);
  // The first arg() call fills %1 to %9 and leaves %10 for the second. The values bind in text
  // order: new name, new table order, source name. Reading the source by ID inserts the copies in
  // the order of the original rows. The stored sort, page set-up and filter schemes are not
  // copied.
  if (!t.isActive() ||
      !db::copyTable(db_, DataTableStore::physicalName(from), DataTableStore::physicalName(to), withRows) ||
      !db_.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9) "
                               "SELECT ?, %3, %4, %5, %6, %7, %8, ? FROM %1 WHERE %2 = ? ORDER BY %10")
                    .arg(q(kCatalogue), q("表名"), q("列名"), q("显示"), q("无重复"), q("列宽"), q("排序"),
                         q("保护"), q("表排序"))
                    .arg(q("ID")),
                {to, tableOrder, from}) ||
      !t.commit())
    return fail({});
  return true;
}

bool DataTableOperations::deleteTable(const QString &table) {
  db::Transaction t(db_);
  const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2 = ?");
  // Nothing is left under the name for a later table of that name to take over.
  if (!t.isActive() || !db::dropTable(db_, DataTableStore::physicalName(table)) ||
      !db_.exec(remove.arg(q(kCatalogue), q("表名")), {table}) ||
      !db_.exec(remove.arg(q(kSort), q("表名")), {table}) ||
      !db_.exec(remove.arg(q(kPageSetups), q("所属窗体")), {windowKey(table)}) ||
      !db_.exec(remove.arg(q(kFilterSchemes), q("所属窗体")), {windowKey(table)}) || !t.commit())
    return fail({});
  return true;
}

bool DataTableOperations::addColumn(const QString &table, const QString &column) {
  if (QString problem = columnNameProblem(column); !problem.isEmpty())
    return fail(problem);
  db::Transaction t(db_);
  // max() without GROUP BY yields one row even when nothing matches, so exactly one row is
  // inserted. With orders 0, 1 and 2 stored the new column gets 3; with just the table row's 0 it
  // gets 1.
  if (!t.isActive() ||
      !db_.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT ?, ?, coalesce(max(%4), 0) + 1 FROM %1 "
                               "WHERE %2 = ?")
                    .arg(q(kCatalogue), q("表名"), q("列名"), q("排序")),
                {table, column, table}) ||
      !db::addColumn(db_, DataTableStore::physicalName(table),
                     db::ColumnDef(column, db::columnType(db::JetType::Text))) ||
      !t.commit())
    return fail({});
  return true;
}

bool DataTableOperations::renameColumn(const QString &table, const QString &from, const QString &to) {
  if (QString problem = columnNameProblem(to); !problem.isEmpty())
    return fail(problem);
  db::Transaction t(db_);
  // The catalogue row is updated in place and keeps its ID, so the sort rows, which refer to a
  // column by 列名ID, need no change. The element links hold the name itself and are rewritten.
  if (!t.isActive() ||
      !db_.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                    .arg(q(kCatalogue), q("列名"), q("表名")),
                {to, table, from}) ||
      !db::renameColumn(db_, DataTableStore::physicalName(table), from, to) ||
      !db_.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                    .arg(q(kElements), q("关联列名"), q("关联表名")),
                {to, table, from}) ||
      !t.commit())
    return fail({});
  return true;
}

bool DataTableOperations::dropColumns(const QString &table, const QStringList &columns) {
  db::Transaction t(db_);
  if (!t.isActive())
    return fail({});
  for (const QString &column : columns) {
    // The sort rows must go before the catalogue row, because the subquery finds the column's ID
    // there. A failure at any column returns before the commit, which covers the whole list.
    if (!db::dropColumn(db_, DataTableStore::physicalName(table), column) ||
        !db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %3 FROM %4 WHERE %5 = ? AND %6 = ?)")
                      .arg(q(kSort), q("列名ID"), q("ID"), q(kCatalogue), q("表名"), q("列名")),
                  {table, column}) ||
        !db_.exec(
            QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q(kCatalogue), q("表名"), q("列名")),
            {table, column}))
      return fail({});
  }
  return t.commit() || fail({});
}

// One UPDATE reaches the ID row that DataTableStore::tables() reads as well as the column rows, so
// no explicit transaction is opened.
bool DataTableOperations::setProtected(const QString &table, bool on) {
  if (!db_.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(kCatalogue), q("保护"), q("表名")),
                {on ? 1 : 0, table}))
    return fail({});
  return true;
}

} // namespace tq::datatables
