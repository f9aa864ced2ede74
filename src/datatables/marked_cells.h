#pragma once

#include <QApplication>
#include <QColor>
#include <QIdentityProxyModel>
#include <QPalette>
#include <QSet>
#include <QStyle>

namespace tq {

// The grid's rows with the red marks of find and replace laid over them:
// single cells by record and field, or one whole column; and the column
// marks a header click sets, drawn on those headers.
class MarkedCells : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QSet<quint64> cells;
  int column = -1;
  const QSet<int> *headers = nullptr; // the marked columns, held by the window

  static quint64 key(int record, int field) { return (quint64(quint32(record)) << 32) | quint32(field); }
  bool isMarked(int record, int field) const { return field == column || cells.contains(key(record, field)); }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::ForegroundRole && index.isValid())
      return isMarked(index.row(), index.column()) ? QColor(255, 0, 0) : QColor(0, 0, 0);
    return QIdentityProxyModel::data(index, role);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && headers && headers->contains(section)) {
      // A tick, bold type and the selection colour: plain to see in any style.
      if (role == Qt::DecorationRole) {
        // Made once: a header asks for it at every paint.
        static const QIcon tick = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
        return tick;
      }
      if (role == Qt::FontRole) {
        QFont f = QApplication::font();
        f.setBold(true);
        return f;
      }
      if (role == Qt::BackgroundRole)
        return QApplication::palette().highlight();
      if (role == Qt::ForegroundRole)
        return QApplication::palette().highlightedText();
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  void repaintHeaders() {
    if (columnCount() > 0)
      emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  }
  void repaint() {
    if (rowCount() > 0 && columnCount() > 0)
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
  }
};

} // namespace tq
