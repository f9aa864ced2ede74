/*
 * Reduces a template's element rows and its record table's columns to a SHA-256 digest, so that
 * two states can be compared byte for byte. Every stamp feeds the hash the rows first and the
 * record columns second. The overload working on rows already read must keep that order and
 * encoding, or its result would stop matching the one computed from the database. The functions at
 * the end find and format names that have vanished.
 */
#include "data/template_stamp.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

namespace tq::data {

namespace {

// The stream writes lengths with strings and types with variants, so {"ab", "c"} and {"a", "bc"}
// hash differently, as do the text "1" and the number 1.
void addValues(QCryptographicHash &hash, const QStringList &columns, const QList<QVariantList> &rows) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << columns;
  for (const QVariantList &row : rows)
    out << row;
  hash.addData(bytes);
}

bool addRows(QCryptographicHash &hash, db::Database &db, const QString &columns,
             const QString &templateName) {
  // The digest depends on row order, and without ORDER BY SQLite may return unchanged rows in
  // another sequence.
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                  .arg(columns, db::quoteName(tbl::TemplateElements),
                                       db::quoteName(col::TemplateName), db::quoteName(col::ElementID)),
                              {templateName});
  if (!rows)
    return false;
  addValues(hash, rows->columns, rows->values);
  return true;
}

// Only the name is folded: respelling a column in another letter case keeps the stamp, while any
// change in the text of its declared type alters it.
void addColumnInfos(QCryptographicHash &hash, const QList<db::ColumnInfo> &columns) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  for (const db::ColumnInfo &c : columns)
    out << c.name.toCaseFolded() << c.declaredType;
  hash.addData(bytes);
}

void addRecordColumns(QCryptographicHash &hash, db::Database &db, const QString &templateName) {
  addColumnInfos(hash, db::columns(db, QStringLiteral("票据查询_") + templateName));
}

} // namespace

QByteArray templateStamp(db::Database &db, const QString &templateName) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!addRows(hash, db, QStringLiteral("*"), templateName))
    return {};
  addRecordColumns(hash, db, templateName);
  return hash.result();
}

QByteArray recordShapeStamp(db::Database &db, const QString &templateName) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!addRows(hash, db,
               QStringLiteral("%1, %2").arg(db::quoteName(col::ElementName),
                                            db::quoteName(QStringLiteral("M控件类型"))),
               templateName))
    return {};
  addRecordColumns(hash, db, templateName);
  return hash.result();
}

QByteArray recordShapeStamp(const QStringList &columns, const QList<QVariantList> &rows,
                            const QList<db::ColumnInfo> &recordColumns) {
  // SQLite names a result column by the table's own spelling, however the
  // query spelled it, and finds it whatever the case: so do these.
  const auto find = [&](const QString &name) {
    for (int c = 0; c < columns.size(); ++c)
      if (columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
        return c;
    return -1;
  };
  const int nameAt = find(col::ElementName);
  const int kindAt = find(QStringLiteral("M控件类型"));
  if (nameAt < 0 || kindAt < 0)
    return {};
  QList<QVariantList> shape;
  shape.reserve(rows.size());
  // Cuts full rows down to what the two-column SELECT returns: with nameAt 2 and kindAt 3, {7,
  // "T", "A", "B"} becomes {"A", "B"}. A row whose length differs from `columns` makes the stamp
  // empty.
  for (const QVariantList &row : rows) {
    if (row.size() != columns.size())
      return {};
    shape << QVariantList{row.at(nameAt), row.at(kindAt)};
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  addValues(hash, {columns.at(nameAt), columns.at(kindAt)}, shape);
  addColumnInfos(hash, recordColumns);
  return hash.result();
}

// Repeats are dropped too: {"A", "b", "a"} against {"B"} gives {"A"}.
QStringList goneNames(const QStringList &before, const QStringList &now) {
  QStringList gone;
  for (const QString &name : before)
    if (!now.contains(name, Qt::CaseInsensitive) && !gone.contains(name, Qt::CaseInsensitive))
      gone << name;
  return gone;
}

// An empty list still yields a bare pair of quotes.
QString listedNames(const QStringList &names) {
  return QLatin1Char('"') + names.join(QStringLiteral("\"、\"")) + QLatin1Char('"');
}

// The query sets no order, and a failed read looks the same as a template without elements.
QStringList elementNames(db::Database &db, const QString &templateName) {
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(db::quoteName(col::ElementName), db::quoteName(tbl::TemplateElements),
                                       db::quoteName(col::TemplateName)),
                              {templateName});
  QStringList names;
  if (rows)
    for (const QVariantList &row : rows->values)
      names << row.at(0).toString();
  return names;
}

} // namespace tq::data
