/*
 * Runs the steps that follow a printed bill: an optional save with renumbering, then the appending
 * of data-table rows, which goes ahead whether or not the save did. The append first looks for one
 * linked element with a value, then takes the template's distinct pairs of table and group from
 * the database. For each pair it gathers two lists from the live elements: the key, which the
 * search for an equal row compares, and the values, which the new row gets. A pair that fails a
 * check is passed over silently and the next one still runs.
 */
#include "bill/records/after_print.h"

#include "bill/records/bill_host.h"
#include "bill/records/new_bill.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/record_table_name.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QSet>

namespace tq::bill {

namespace {

bool isLinked(const QVariant &table, const QVariant &column) {
  const QString t = table.toString(), c = column.toString();
  return !t.isEmpty() && !c.isEmpty() && t != data::kNone && c != data::kNone;
}

// A value of 0 that the element does not show counts as no value.
QString keyValue(QObject *e) {
  // Besides returning the value this may empty the element itself: "0.00" with an empty Text
  // becomes empty text in both places, while "0" with Text "0" stays as it is.
  const QString value = e->property("Value").toString();
  bool numeric = false;
  const double d = value.trimmed().toDouble(&numeric);
  if (numeric && d == 0 && e->property("Text").toString().isEmpty()) {
    e->setProperty("Value", QString());
    return QString();
  }
  return value;
}

} // namespace

void AfterPrint::AfterPrintSave(BillHost &host, db::Database &db) {
  // The conditions run left to right, so hostSave() is reached only with the setting on and no
  // query-window record shown; when it returns false, no number steps.
  if (NewBill::setting(db, autoSaveSetting()) && !host.hostBatchPrt() && host.hostSave()) {
    host.clearModified();
    host.hostRunFormula();
    NewBill::AutoNumber(host, db);
  }
  appendDataRows(host, db);
}

void AfterPrint::appendDataRows(BillHost &host, db::Database &db) {
  bool anyValue = false;
  for (const ElementRow &r : host.hostRows()) {
    if (!isLinked(r.value(QStringLiteral("关联表名")), r.value(QStringLiteral("关联列名"))))
      continue;
    if (QObject *e = host.hostElement(r.name()); e && !e->property("Value").toString().isEmpty()) {
      anyValue = true;
      break;
    }
  }
  if (!anyValue)
    return;

  const QString elements = db::quoteName(data::tbl::TemplateElements);
  const QString catalogue = db::quoteName(data::tbl::DataTableCatalogue);
  const auto pairs = db.select(QStringLiteral("SELECT DISTINCT \"关联表名\", \"分组\" FROM %1 "
                                              "WHERE \"票据模板名称\" = ? AND \"关联表名\" <> ?")
                                   .arg(elements),
                               {host.hostTemplate(), data::kNone});
  if (!pairs)
    return;
  for (const QVariantList &pair : pairs->values) {
    const QString tableName = pair.at(0).toString();
    const QVariant group = pair.at(1);
    // Only tables the catalogue describes are data tables.
    const auto listed =
        db.select(QStringLiteral("SELECT \"列名\" FROM %1 WHERE \"表名\" = ?").arg(catalogue), {tableName});
    // The name is joined into the SQL text rather than bound, so it must pass the name check
    // first.
    if (!listed || listed->isEmpty() || !db::isValidPrefixedName(data::tbl::DataTablePrefix, tableName))
      continue;
    const QString table = data::tbl::DataTablePrefix + tableName;
    QSet<QString> tableColumns;
    for (const db::ColumnInfo &c : db::columns(db, table))
      tableColumns.insert(c.name.toLower());
    if (tableColumns.isEmpty())
      continue;

    // IS matches a Null group too, where = would find no member. The order by 模板明细ID also decides
    // which member wins when two fill one column.
    const auto members =
        db.select(QStringLiteral("SELECT \"控件名称\", \"关联列名\", \"M控件类型\", \"MT10\", \"MT11\" "
                                 "FROM %1 WHERE \"票据模板名称\" = ? AND \"关联表名\" = ? "
                                 "AND \"分组\" IS ? AND \"关联列名\" <> ? ORDER BY \"模板明细ID\"")
                      .arg(elements),
                  {host.hostTemplate(), tableName, group, data::kNone});
    if (!members)
      continue;

    QList<QPair<QString, QString>> key; // column, value
    QList<QPair<QString, QString>> values;
    for (const QVariantList &m : members->values) {
      QObject *e = host.hostElement(m.at(0).toString());
      const QString column = m.at(1).toString();
      if (!e || !tableColumns.contains(column.toLower()) || !db::isValidName(column))
        continue;
      const QString value = keyValue(e);
      // Joined before the kind checks below: an 编辑框 whose MT10 is not 2 still takes part in the
      // comparison, though its value is not written.
      key << qMakePair(column, value);
      const QString kind = m.at(2).toString();
      if (kind == QStringLiteral("编辑框") && m.at(3).toString().trimmed() != QStringLiteral("2"))
        continue;
      if (kind == QStringLiteral("下拉框") && m.at(4).toString().trimmed() != QStringLiteral("2"))
        continue;
      const auto described =
          db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"列名\" = ? LIMIT 1").arg(catalogue), {column});
      if (!described.isValid())
        continue;
      // The new row names each column once: members linked to "Price" and "price" share one entry,
      // and the later value stays.
      bool replaced = false;
      for (auto &v : values)
        if (v.first.compare(column, Qt::CaseInsensitive) == 0) {
          v.second = value;
          replaced = true;
        }
      if (!replaced)
        values << qMakePair(column, value);
    }
    // Blank groups add no row. The test also stops empty lists, which would leave the WHERE clause
    // and the column list without content.
    bool keyHasValue = false;
    for (const auto &k : key)
      keyHasValue = keyHasValue || !k.second.isEmpty();
    bool rowHasValue = false;
    for (const auto &v : values)
      rowHasValue = rowHasValue || !v.second.isEmpty();
    if (!keyHasValue || !rowHasValue)
      continue;

    // The check for an equal row and the append are one transaction, so
    // another user cannot slip the same row in between.
    db::Transaction transaction(db);
    if (!transaction.isActive())
      continue;
    QStringList conditions;
    QVariantList keyParams;
    for (const auto &k : key) {
      conditions << db::quoteName(k.first) + QStringLiteral(" = ?");
      keyParams << k.second;
    }
    const QVariant equal = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                         .arg(db::quoteName(table), conditions.join(QStringLiteral(" AND "))),
                                     keyParams);
    if (equal.isValid())
      continue; // rolled back
    QStringList names, marks;
    QVariantList params;
    for (const auto &v : values) {
      names << db::quoteName(v.first);
      marks << QStringLiteral("?");
      params << v.second;
    }
    // A failed insert leaves the transaction uncommitted, so it is rolled back at the end of this
    // pass; rows appended for earlier pairs stay.
    if (db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(db::quoteName(table), names.join(u','), marks.join(u',')),
                params))
      transaction.commit();
  }
}

} // namespace tq::bill
