#include "elements/element_row.h"

#include "data/names.h"
#include "platform/db/content_stamp.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>

namespace tq {

QString ElementRow::key(const QString &column) {
  // Every row asks for the same few dozen column names, many times over:
  // each is lowered once.
  static QHash<QString, QString> lowered;
  if (const auto it = lowered.constFind(column); it != lowered.cend())
    return *it;
  if (lowered.size() >= 4096)
    lowered.clear(); // names from scripts and data are not bounded
  return *lowered.insert(column, column.toLower());
}

namespace {

// Where columns were found last in the rows of one read: a form asks every
// row the same few dozen columns, and the rows read together share one map.
// An entry is picked by where the column's text lies and taken only for the
// same text in the same map.
struct FoundSlot {
  quint64 shape = 0;
  QString column;
  int at = -1;
};
thread_local std::array<FoundSlot, 256> found; // picked by the top byte of a hash

} // namespace

int ElementRow::sharedSlot(const QString &column) const {
  const quint64 where = quint64(quintptr(column.constData())) ^ quint64(column.size());
  FoundSlot &f = found[(where * 0x9E3779B97F4A7C15ULL) >> 56];
  if (f.shape == shape_ && f.column == column)
    return f.at;
  const int at = ownSlot(column);
  f.shape = shape_;
  f.column = column;
  f.at = at;
  return at;
}

void ElementRow::set(const QString &column, const QVariant &value) {
  const int at = slot(column);
  if (at >= 0) {
    values_[at] = value;
    return;
  }
  shape_ = 0; // the map becomes this row's own
  const int next = int(values_.size());
  slots_.insert(key(column), next);
  slots_.insert(column, next);
  values_ << value;
}

bool ElementRow::isEmptyText(const QString &column) const {
  const QVariant v = value(column);
  return !v.isNull() && v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

qint64 ElementRow::id() const {
  return cell(data::col::ElementID).toLongLong();
}
QString ElementRow::name() const {
  return cell(data::col::ElementName).toString();
}
QString ElementRow::kind() const {
  return cell(data::col::ElementKind).toString();
}

namespace {

// A template's rows as last read, kept while the file they came from stands
// unchanged: a template opened again is not read again.
struct KeptRows {
  db::ContentStamp stamp;
  QString templateName;
  QStringList columns;
  QList<QVariantList> values;
  QList<ElementRow> rows;
  qint64 bytes = 0;
};

// A bound on what stays in memory after the windows close: a few templates,
// and templates with large pictures are read again each time.
constexpr int kKeptTemplates = 8;
constexpr qint64 kKeptBytes = 16 * 1024 * 1024;

QMutex &keptLock() {
  static QMutex m;
  return m;
}

QList<KeptRows> &kept() {
  static QList<KeptRows> k; // the most recently used first
  return k;
}

qint64 bulk(const QList<QVariantList> &values) {
  qint64 bytes = 0;
  for (const QVariantList &row : values)
    for (const QVariant &v : row)
      if (v.typeId() == QMetaType::QByteArray)
        bytes += static_cast<const QByteArray *>(v.constData())->size();
      else if (v.typeId() == QMetaType::QString)
        bytes += 2 * static_cast<const QString *>(v.constData())->size();
  return bytes;
}

} // namespace

std::optional<QList<ElementRow>> readElementRows(db::Database &db, const QString &templateName,
                                                 const ElementRowsSeen &seen) {
  const std::optional<db::ContentStamp> stamp = db::contentStamp(db);
  if (stamp) {
    QMutexLocker lock(&keptLock());
    QList<KeptRows> &k = kept();
    for (qsizetype i = 0; i < k.size(); ++i) {
      if (k.at(i).stamp != *stamp || k.at(i).templateName != templateName)
        continue;
      if (i > 0)
        k.move(i, 0);
      const KeptRows hit = k.first();
      lock.unlock();
      if (seen)
        seen(hit.columns, hit.values);
      return hit.rows;
    }
  }
  auto rows = db.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                            .arg(db::quoteName(data::tbl::TemplateElements),
                                 db::quoteName(data::col::TemplateName), db::quoteName(data::col::ElementID)),
                        {templateName});
  if (!rows)
    return std::nullopt;
  if (seen)
    seen(rows->columns, rows->values);
  // The columns are placed once for all the rows, which share the map.
  ElementRow shape;
  QList<int> places;
  for (const QString &column : rows->columns) {
    shape.set(column, QVariant());
    places << shape.slot(column);
  }
  static std::atomic<quint64> reads{0};
  shape.shape_ = ++reads;
  // Each column in a place of its own, in order (no two names alike): a
  // row's values are taken as they were read.
  bool inOrder = places.size() == shape.values_.size();
  for (int c = 0; inOrder && c < places.size(); ++c)
    inOrder = places.at(c) == c;
  QList<ElementRow> out;
  out.reserve(rows->size());
  for (const QVariantList &values : std::as_const(rows->values)) {
    ElementRow row;
    row.slots_ = shape.slots_;
    row.shape_ = shape.shape_;
    if (inOrder && values.size() == places.size()) {
      row.values_ = values; // shared with the rows kept
    } else {
      row.values_.resize(shape.values_.size());
      for (int c = 0; c < places.size(); ++c)
        row.values_[places.at(c)] = values.at(c); // a later column of the same name wins, as set() does
    }
    out << std::move(row);
  }
  // Kept only when nothing changed the file while it was read.
  const qint64 bytes = stamp ? bulk(rows->values) : 0;
  if (stamp && bytes <= kKeptBytes && db::contentStamp(db) == stamp) {
    QMutexLocker lock(&keptLock());
    QList<KeptRows> &k = kept();
    // Rows read before the file changed will not be asked for again.
    k.removeIf([&](const KeptRows &r) { return r.templateName == templateName || r.stamp != *stamp; });
    k.prepend(KeptRows{*stamp, templateName, rows->columns, rows->values, out, bytes});
    qint64 total = 0;
    for (const KeptRows &r : std::as_const(k))
      total += r.bytes;
    while (k.size() > kKeptTemplates || total > kKeptBytes) {
      total -= k.last().bytes;
      k.removeLast();
    }
  }
  return out;
}

} // namespace tq
