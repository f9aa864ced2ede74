#include "bill/kept_reads.h"

#include "bill/links/associated_bills.h"
#include "data/kept_by_stamp.h"

namespace tq::bill::kept {

std::optional<data::TemplateHeader> header(db::Database &db, const QString &templateName) {
  static data::KeptByStamp<data::TemplateHeader> kept;
  return kept.read(db, templateName, [&] { return data::TemplateHeader::load(db, templateName); });
}

QList<db::ColumnInfo> columns(db::Database &db, const QString &table) {
  static data::KeptByStamp<QList<db::ColumnInfo>> kept;
  // A table without columns is no table (or was not readable): not kept.
  return kept
      .read(db, table,
            [&]() -> std::optional<QList<db::ColumnInfo>> {
              QList<db::ColumnInfo> c = db::columns(db, table);
              if (c.isEmpty())
                return std::nullopt;
              return c;
            })
      .value_or(QList<db::ColumnInfo>());
}

std::optional<QStringList> associatedTemplates(db::Database &db, const QString &source) {
  static data::KeptByStamp<QStringList> kept;
  return kept.read(db, source, [&] { return AssociatedBills::readAssociatedTemplates(db, source); });
}

} // namespace tq::bill::kept
