#pragma once

#include <QColor>
#include <QIdentityProxyModel>
#include <QSet>

namespace tq {

// The grid's rows with the red marks of find and replace laid over them:
// single cells by record and field, or one whole column.
class MarkedCells : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QSet<quint64> cells;
  int column = -1;

  static quint64 key(int record, int field) { return (quint64(quint32(record)) << 32) | quint32(field); }
  bool isMarked(int record, int field) const { return field == column || cells.contains(key(record, field)); }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::ForegroundRole && index.isValid())
      return isMarked(index.row(), index.column()) ? QColor(255, 0, 0) : QColor(0, 0, 0);
    return QIdentityProxyModel::data(index, role);
  }
  void repaint() {
    if (rowCount() > 0 && columnCount() > 0)
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
  }
};

} // namespace tq
