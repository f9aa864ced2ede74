/*
 * Copies records between tables with a single INSERT ... SELECT. run reads the target's columns,
 * insertSql matches them with the source's and builds the statement, and run executes it in a
 * transaction.
 */
#include "query/record_transfer.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"

namespace tq::query {

// Names are matched without regard to case and keep the source's order and spelling: source ID, A,
// b, C against target B, a gives [A],[b]. A repeated source name is taken once, since an INSERT
// should not name a column twice.
SqlText RecordTransfer::insertSql(const QueryParts &source, const QStringList &sourceColumns,
                                  const QStringList &targetColumns, const QString &target) {
  QStringList shared;
  for (const QString &c : sourceColumns)
    if (c.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0 &&
        targetColumns.contains(c, Qt::CaseInsensitive) && !shared.contains(c, Qt::CaseInsensitive))
      shared << QueryParts::quoted(c);
  // A source with only a handed statement is refused too, as its select list cannot be replaced.
  if (shared.isEmpty() || source.table.isEmpty())
    return {};
  QueryParts s = source;
  s.selectItems = shared;
  SqlText select = s.toSql();
  // The text put in front holds no ?, so the bound values of the SELECT still fit in their order.
  select.sql = QStringLiteral("INSERT INTO ") + QueryParts::quoted(target) + QStringLiteral(" (") +
               shared.join(QLatin1Char(',')) + QStringLiteral(") ") + select.sql;
  return select;
}

bool RecordTransfer::run(db::Database &db, const QueryParts &source, const QStringList &sourceColumns,
                         const QString &target, QString *error) {
  QStringList targetColumns;
  for (const db::ColumnInfo &c : db::columns(db, target))
    targetColumns << c.name;
  const SqlText sql = insertSql(source, sourceColumns, targetColumns, target);
  if (sql.isEmpty()) {
    if (error)
      *error = QStringLiteral("\"") + target + QStringLiteral("\"中没有可转入的列！");
    return false;
  }
  db::Transaction t(db);
  // A failed insert skips the commit. The caller may pass a null error when it doesn't need the
  // reason.
  if (!db.exec(sql.sql, sql.params) || !t.commit()) {
    if (error)
      *error = db.lastError();
    return false;
  }
  return true;
}

} // namespace tq::query
