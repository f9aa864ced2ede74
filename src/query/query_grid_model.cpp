#include "query/query_grid_model.h"

#include <QRegularExpression>

#include "platform/db/recordset.h"
#include "platform/ui/ui_service.h"

#include <QRegularExpression>
#include <vector>

namespace tq::query {

namespace {
quint64 key(int row, int column) {
  return (quint64(quint32(row)) << 32) | quint32(column);
}
} // namespace

QueryGridModel::QueryGridModel(db::Recordset *rs, QObject *parent) : QAbstractTableModel(parent), rs_(rs) {
  for (int i = 0; i < rs_->fieldCount(); ++i)
    fieldIndex_ << i;
}

void QueryGridModel::beginRebind() {
  if (rebinding_)
    return;
  beginResetModel();
  rebinding_ = true;
  fore_.clear();
}

void QueryGridModel::bindFields(const QStringList &fields) {
  if (!rebinding_)
    beginResetModel();
  rebinding_ = false;
  fieldIndex_.clear();
  for (const QString &f : fields)
    fieldIndex_ << rs_->fieldIndex(f);
  locked_.clear();
  rowBack_.clear();
  pictures_.clear();
  endResetModel();
}

QString QueryGridModel::fieldOf(int column) const {
  const int f = fieldIndex_.value(column, -1);
  return f >= 0 ? rs_->fieldName(f) : QString();
}

int QueryGridModel::columnOf(const QString &field) const {
  for (int c = 0; c < fieldIndex_.size(); ++c)
    if (fieldOf(c) == field)
      return c;
  return -1;
}

void QueryGridModel::setLocked(int column, bool locked) {
  // Each listing sets every column: only a change repaints the column.
  if (locked == locked_.contains(column))
    return;
  if (locked)
    locked_.insert(column);
  else
    locked_.remove(column);
  if (rowCount() > 0)
    emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void QueryGridModel::setRowColor(int row, const QColor &color) {
  // No colour: the grid's own white.
  if (row < 0)
    return;
  if (size_t(row) >= rowBack_.size()) {
    if (!color.isValid())
      return;
    rowBack_.resize(size_t(row) + 1);
  }
  rowBack_[size_t(row)] = color;
  if (row < 0 || row >= rowCount() || columnCount() == 0)
    return;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

void QueryGridModel::setCellPicture(int row, int column, const QByteArray &bytes) {
  pictures_.insert(key(row, column), bytes);
}

QString QueryGridModel::cellText(int row, int column) const {
  const int f = fieldIndex_.value(column, -1);
  if (f < 0 || row < 0 || row >= rs_->recordCount())
    return QString();
  return rs_->value(row, f).toString();
}

int QueryGridModel::rowCount(const QModelIndex &parent) const {
  // While the record set is read again, a view's last mapping finds no cell.
  return parent.isValid() || rebinding_ ? 0 : rs_->recordCount();
}

int QueryGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() || rebinding_ ? 0 : int(fieldIndex_.size());
}

QVariant QueryGridModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return {};
  const int f = fieldIndex_.value(index.column(), -1);
  if (role == Qt::BackgroundRole) {
    if (locked_.contains(index.column()))
      return lockedColor();
    const QColor c = rowColor(index.row());
    return c.isValid() ? QVariant(c) : QVariant();
  }
  if (role == Qt::ForegroundRole) {
    const auto it = fore_.find(key(index.row(), index.column()));
    return it == fore_.end() ? QVariant() : QVariant(*it);
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return {};
  const auto pic = pictures_.find(key(index.row(), index.column()));
  if (pic != pictures_.end())
    return *pic;
  if (f < 0)
    return {};
  return rs_->value(index.row(), f);
}

namespace {

// Whether an edited value is the one the cell holds: the same text, or the
// same number however the editor wrote it.
bool sameValue(const QVariant &before, const QVariant &after) {
  if (before.isNull() || after.isNull())
    return before.toString().isEmpty() && after.toString().isEmpty(); // an empty cell
  if (before.toString() == after.toString())
    return true;
  bool a = false, b = false;
  const double x = before.toString().trimmed().toDouble(&a);
  const double y = after.toString().trimmed().toDouble(&b);
  return a && b && x == y;
}

// A number typed as a number cell shows it: thousands separators in the
// whole part ("1,234.5", "-1,234,000.56") are part of the number and go in
// without them. Any other text is handed on as typed.
QVariant withoutThousands(const QVariant &typed) {
  static const QRegularExpression grouped(QStringLiteral("^\\s*[-+]?\\d{1,3}(?:,\\d{3})+(?:\\.\\d*)?\\s*$"));
  const QString text = typed.toString();
  if (typed.typeId() != QMetaType::QString || !grouped.match(text).hasMatch())
    return typed;
  return QString(text).remove(QLatin1Char(',')).trimmed();
}

} // namespace

bool QueryGridModel::setData(const QModelIndex &index, const QVariant &typed, int role) {
  if (!index.isValid() || role != Qt::EditRole || locked_.contains(index.column()))
    return false;
  const int f = fieldIndex_.value(index.column(), -1);
  if (f < 0)
    return false;
  const QVariant value = rs_->fieldKind(f) == db::ColumnKind::Number ? withoutThousands(typed) : typed;
  // An editor closed on the value it opened with changes nothing.
  if (sameValue(rs_->value(index.row(), f), value))
    return true;
  if (!rs_->setValue(index.row(), f, value)) {
    // Told, as the filter dialog tells a value it cannot compare: the cell
    // keeps its value and nothing the clerk did not type is stored.
    // The message takes the focus from the cell editor, which commits
    // again: that second refusal is not told twice.
    const db::ColumnKind kind = rs_->fieldKind(f);
    if ((kind == db::ColumnKind::Number || kind == db::ColumnKind::Date) && !telling_) {
      telling_ = true;
      ui::warn(refusalText(fieldOf(index.column()), value.toString(), kind == db::ColumnKind::Date));
      telling_ = false;
    }
    return false;
  }
  emit dataChanged(index, index);
  emit edited(index.row(), index.column());
  return true;
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole)
    return {};
  if (orientation == Qt::Vertical)
    return section + 1;
  return fieldOf(section);
}

Qt::ItemFlags QueryGridModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int field = fieldIndex_.value(index.column(), -1);
  if (!locked_.contains(index.column()) && field >= 0 && rs_->isUpdatable(field))
    f |= Qt::ItemIsEditable;
  return f;
}

void QueryGridModel::setCellForeColor(int row, int column, const QColor &color) {
  fore_.insert(key(row, column), color);
  emit dataChanged(index(row, column), index(row, column), {Qt::ForegroundRole});
}

void QueryGridModel::clearForeColors() {
  if (fore_.isEmpty())
    return;
  fore_.clear();
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void QueryGridModel::rowChanged(int row) {
  if (row >= 0 && row < rowCount() && columnCount() > 0)
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryGridModel::refresh() {
  beginResetModel();
  endResetModel();
}

namespace {

// A row-keyed table moved to the rows' places after a delete: the new place
// of each old row, or -1 for one deleted.
template <typename Key, typename Value, typename RowOf, typename Rekey>
void moveMarks(QHash<Key, Value> &marks, const std::vector<int> &place, RowOf rowOf, Rekey rekey) {
  QHash<Key, Value> moved;
  moved.reserve(marks.size());
  for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
    const int row = rowOf(it.key());
    if (row >= 0 && size_t(row) < place.size() && place[size_t(row)] >= 0)
      moved.insert(rekey(it.key(), place[size_t(row)]), it.value());
  }
  marks = std::move(moved);
}

} // namespace

void QueryGridModel::deleteRecords(const QList<int> &rows) {
  const int count = rs_->recordCount();
  std::vector<int> place(size_t(count), 0);
  for (int r : rows)
    if (r >= 0 && r < count)
      place[size_t(r)] = -1;
  for (int r = 0, next = 0; r < count; ++r)
    if (place[size_t(r)] == 0)
      place[size_t(r)] = next++;
  beginResetModel();
  rs_->deleteRows(rows);
  size_t kept = 0;
  for (size_t r = 0; r < rowBack_.size(); ++r)
    if (r >= place.size() || place[r] >= 0)
      rowBack_[kept++] = rowBack_[r];
  rowBack_.resize(kept);
  const auto rowOfKey = [](quint64 k) { return int(k >> 32); };
  const auto rekey = [](quint64 k, int row) { return key(row, int(quint32(k))); };
  moveMarks(pictures_, place, rowOfKey, rekey);
  moveMarks(fore_, place, rowOfKey, rekey);
  endResetModel();
}

} // namespace tq::query
