#include "elements/element_row.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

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

void ElementRow::set(const QString &column, const QVariant &value) {
  const int at = slot(column);
  if (at >= 0) {
    values_[at] = value;
    return;
  }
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

std::optional<QList<ElementRow>> readElementRows(db::Database &db, const QString &templateName,
                                                 const ElementRowsSeen &seen) {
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
  // Each column in a place of its own, in order (no two names alike): a
  // row's values are taken as they were read.
  bool inOrder = places.size() == shape.values_.size();
  for (int c = 0; inOrder && c < places.size(); ++c)
    inOrder = places.at(c) == c;
  QList<ElementRow> out;
  out.reserve(rows->size());
  for (QVariantList &values : rows->values) {
    ElementRow row;
    row.slots_ = shape.slots_;
    if (inOrder && values.size() == places.size()) {
      row.values_ = std::move(values);
    } else {
      row.values_.resize(shape.values_.size());
      for (int c = 0; c < places.size(); ++c)
        row.values_[places.at(c)] = values.at(c); // a later column of the same name wins, as set() does
    }
    out << std::move(row);
  }
  return out;
}

} // namespace tq
