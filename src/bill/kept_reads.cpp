#include "bill/kept_reads.h"

#include "bill/links/associated_bills.h"
#include "platform/db/content_stamp.h"

#include <QHash>

#include <functional>

namespace tq::bill::kept {

namespace {

// A few values of one kind by key, all from one state of one file.
template <typename T> struct Store {
  std::optional<db::ContentStamp> stamp;
  QHash<QString, T> values;
};

// Bounds what stays in memory: a handful of templates in use at once.
constexpr qsizetype kKept = 16;

template <typename T>
std::optional<T> read(Store<T> &store, db::Database &db, const QString &key,
                      const std::function<std::optional<T>()> &reader) {
  const std::optional<db::ContentStamp> before = db::contentStamp(db);
  if (!before)
    return reader();
  if (store.stamp != before) {
    store.values.clear();
    store.stamp = before;
  }
  if (const auto it = store.values.constFind(key); it != store.values.cend())
    return *it;
  std::optional<T> value = reader();
  if (value && db::contentStamp(db) == before) {
    if (store.values.size() >= kKept)
      store.values.clear();
    store.values.insert(key, *value);
  }
  return value;
}

} // namespace

std::optional<data::TemplateHeader> header(db::Database &db, const QString &templateName) {
  static Store<data::TemplateHeader> store;
  return read<data::TemplateHeader>(store, db, templateName,
                                    [&] { return data::TemplateHeader::load(db, templateName); });
}

QList<db::ColumnInfo> columns(db::Database &db, const QString &table) {
  static Store<QList<db::ColumnInfo>> store;
  // A table without columns is no table (or was not readable): not kept.
  return read<QList<db::ColumnInfo>>(store, db, table,
                                     [&]() -> std::optional<QList<db::ColumnInfo>> {
                                       QList<db::ColumnInfo> c = db::columns(db, table);
                                       if (c.isEmpty())
                                         return std::nullopt;
                                       return c;
                                     })
      .value_or(QList<db::ColumnInfo>());
}

std::optional<QStringList> associatedTemplates(db::Database &db, const QString &source) {
  static Store<QStringList> store;
  return read<QStringList>(store, db, source,
                           [&] { return AssociatedBills::readAssociatedTemplates(db, source); });
}

} // namespace tq::bill::kept
