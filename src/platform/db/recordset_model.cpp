/*
 * Adapts a recordset to Qt's table model interface, so that a view reads cells, headers and flags
 * straight from the recordset and sends its edits back into it. Nothing is cached here: the
 * recordset is held as a bare pointer and has to outlive the model. Calls that add, remove or
 * reload rows wrap the change in Qt's begin/end notifications, so that attached views never work
 * with outdated row numbers.
 */
#include "platform/db/recordset_model.h"

#include "platform/db/recordset.h"

namespace tq::db {

RecordsetModel::RecordsetModel(Recordset *recordset, QObject *parent)
    : QAbstractTableModel(parent), rs_(recordset) {}

int RecordsetModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rs_->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rs_->fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return {};
  const QVariant v = rs_->value(index.row(), index.column());
  const bool yesNoField = rs_->fieldKind(index.column()) == ColumnKind::YesNo;
  switch (role) {
  case Qt::CheckStateRole:
    if (yesNoField)
      return isYes(v) ? Qt::Checked : Qt::Unchecked;
    return {};
  case Qt::DisplayRole:
    // The check box already shows the value; returning it here too would print the stored number
    // beside the box.
    if (yesNoField)
      return {};
    if (rs_->fieldKind(index.column()) == ColumnKind::Binary && !v.isNull())
      return QStringLiteral("<二进制数据>");
    return v;
  case Qt::EditRole:
    return v;
  default:
    return {};
  }
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid())
    return false;
  QVariant v = value;
  // A view sends a check state, not a stored value, so it is turned into the column's Yes/No value
  // first. Roles other than this and EditRole are refused.
  if (role == Qt::CheckStateRole)
    v = yesNo(value.toInt() == Qt::Checked);
  else if (role != Qt::EditRole)
    return false;
  if (!rs_->setValue(index.row(), index.column(), v))
    return false;
  // One stored value feeds all three roles, and the recordset may have converted what was typed,
  // so views must read them again.
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
  return true;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole)
    return {};
  if (orientation == Qt::Horizontal)
    return section < rs_->fieldCount() ? QVariant(rs_->fieldName(section)) : QVariant();
  // Sections count from 0, row labels from 1.
  return section + 1;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (rs_->isUpdatable(index.column())) {
    f |= Qt::ItemIsEditable;
    if (rs_->fieldKind(index.column()) == ColumnKind::YesNo)
      f |= Qt::ItemIsUserCheckable;
  }
  return f;
}

int RecordsetModel::addRow() {
  // New records go to the end, so the count before the call is the new row's index; views must be
  // told it before the row exists.
  const int row = rs_->recordCount();
  beginInsertRows({}, row, row);
  rs_->addRow();
  endInsertRows();
  return row;
}

void RecordsetModel::deleteRow(int row) {
  // Qt requires a valid range in beginRemoveRows(), so a row outside the recordset is ignored
  // before any notification.
  if (row < 0 || row >= rs_->recordCount())
    return;
  beginRemoveRows({}, row, row);
  rs_->deleteRow(row);
  endRemoveRows();
}

bool RecordsetModel::updateBatch() {
  // The reset is sent whether or not the write succeeds, since a failed batch can still mark rows
  // as conflicts. Views lose their selection and current cell.
  beginResetModel();
  const bool ok = rs_->updateBatch();
  endResetModel();
  return ok;
}

void RecordsetModel::cancelBatch() {
  beginResetModel();
  rs_->cancelBatch();
  endResetModel();
}

void RecordsetModel::refresh() {
  // The change has already happened, so no exact rows can be announced; an empty reset makes views
  // read everything again.
  beginResetModel();
  endResetModel();
}

} // namespace tq::db
