#include "bill/links/group_save.h"

#include "bill/links/data_table_links.h"
#include "bill/records/bill_host.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

#include <QSet>

namespace tq::bill {

namespace {

QString q(const QString &name) {
  return db::quoteName(name);
}

} // namespace

GroupSave::Outcome GroupSave::save(BillHost &host, db::Database &db, const QString &elementName) {
  const QList<ElementRow> &rows = host.hostRows();
  bool anyValue = false;
  for (const ElementRow &r : rows) {
    if (!DataTableLinks::isLinked(r.value(QStringLiteral("关联表名")), r.value(QStringLiteral("关联列名"))))
      continue;
    if (QObject *e = host.hostElement(r.name()); e && !e->property("Value").toString().isEmpty()) {
      anyValue = true;
      break;
    }
  }
  if (!anyValue) {
    ui::warn(allEmptyText());
    return Outcome::AllEmpty;
  }

  const ElementRow *own = nullptr;
  for (const ElementRow &r : rows)
    if (r.name() == elementName) {
      own = &r;
      break;
    }
  if (!own || elementName.isEmpty())
    return Outcome::NotFound;
  if (!DataTableLinks::isLinked(own->value(QStringLiteral("关联表名")),
                                own->value(QStringLiteral("关联列名"))))
    return Outcome::NotLinked;
  const QString table = own->value(QStringLiteral("关联表名")).toString();
  const QVariant groupName = own->value(QStringLiteral("分组"));
  const QString catalogue = q(data::tbl::DataTableCatalogue);
  if (!db.scalar(
             QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(catalogue, q(data::col::TableName)),
             {table})
           .isValid()) {
    // The data table was deleted since the link was made: the clerk hears
    // why nothing is saved.
    ui::warn(tableGoneText(table));
    return Outcome::NotListed;
  }

  const QString full = data::tbl::DataTablePrefix + table;
  if (!db::isValidName(full))
    return Outcome::NoMembers;
  QSet<QString> tableColumns;
  for (const db::ColumnInfo &c : db::columns(db, full))
    tableColumns.insert(c.name.toLower());
  if (tableColumns.isEmpty()) {
    ui::warn(tableGoneText(table));
    return Outcome::TableGone;
  }

  // Members that take part: those whose column the table has. Of these,
  // the ones whose column the catalogue names somewhere are written.
  // Members sharing a column give it one value: an empty member never hides
  // a value another member of the column holds; of two values the later wins.
  QList<QPair<QString, QString>> conditions; // column, value
  QList<QPair<QString, QString>> written;
  const auto put = [](QList<QPair<QString, QString>> &list, const QString &column, const QString &value) {
    for (auto &c : list)
      if (c.first.compare(column, Qt::CaseInsensitive) == 0) {
        if (!value.isEmpty())
          c.second = value;
        return;
      }
    list << qMakePair(column, value);
  };
  for (const DataTableLinks::Member &m : DataTableLinks::group(db, host.hostTemplate(), table, groupName)) {
    // A picture or grid has no single value to store: it takes no part.
    if (m.column == data::kNone || !DataTableLinks::holdsValue(m.kind) ||
        !tableColumns.contains(m.column.toLower()) || !db::isValidName(m.column))
      continue;
    QObject *e = host.hostElement(m.name);
    const QString value = e ? e->property("Value").toString() : QString();
    put(conditions, m.column, value);
    if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                      .arg(catalogue, q(data::col::ColumnName)),
                  {m.column})
            .isValid())
      put(written, m.column, value);
  }
  if (conditions.isEmpty())
    return Outcome::NoMembers;

  // The test for an equal row and the append are one transaction: another
  // user of the account set cannot add the same row in between.
  db::Transaction transaction(db);
  if (!transaction.isActive())
    return Outcome::Failed;
  QStringList where;
  QVariantList params;
  for (const auto &c : conditions) {
    where << q(c.first) + QStringLiteral(" = ?");
    params << c.second;
  }
  const QVariant equal = db.scalar(
      QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(q(full), where.join(QStringLiteral(" AND "))),
      params);
  if (equal.isValid()) {
    transaction.rollback();
    ui::warn(duplicateText(table));
    return Outcome::Duplicate;
  }
  QStringList names, marks;
  QVariantList values;
  for (const auto &w : written) {
    names << q(w.first);
    marks << QStringLiteral("?");
    values << w.second;
  }
  const bool inserted = names.isEmpty()
                            ? db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(full)))
                            : db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(q(full), names.join(u','), marks.join(u',')),
                                      values);
  if (!inserted || !transaction.commit()) {
    ui::warn(db.lastError());
    return Outcome::Failed;
  }
  ui::info(savedText());
  return Outcome::Saved;
}

} // namespace tq::bill
