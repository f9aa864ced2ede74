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

bool addRows(QCryptographicHash &hash, db::Database &db, const QString &columns,
             const QString &templateName) {
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                  .arg(columns, db::quoteName(tbl::TemplateElements),
                                       db::quoteName(col::TemplateName), db::quoteName(col::ElementID)),
                              {templateName});
  if (!rows)
    return false;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << rows->columns;
  for (const QVariantList &row : rows->values)
    out << row;
  hash.addData(bytes);
  return true;
}

void addRecordColumns(QCryptographicHash &hash, db::Database &db, const QString &templateName) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  for (const db::ColumnInfo &c : db::columns(db, QStringLiteral("票据查询_") + templateName))
    out << c.name.toCaseFolded() << c.declaredType;
  hash.addData(bytes);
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

} // namespace tq::data
