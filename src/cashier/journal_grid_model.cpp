/*
 * Presents a JournalEntry to Qt's item views: counts, texts, alignments and headers are read from
 * the entry at each call and no copy is kept. The entry sends no signals, so whoever changes it
 * must call reload() after rows or columns change and cellChanged() after an edit in place, or the
 * views keep showing old contents. The entry is held by reference and must outlive the model.
 */
#include "cashier/journal_grid_model.h"

#include "cashier/journal_entry.h"

#include <QColor>

namespace tq::cashier {

JournalGridModel::JournalGridModel(JournalEntry &entry, QObject *parent)
    : QAbstractTableModel(parent), entry_(entry) {}

void JournalGridModel::reload() {
  beginResetModel();
  endResetModel();
}

void JournalGridModel::cellChanged(int row, int column) {
  // One edit repaints the whole row, so the column itself is not needed.
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  Q_UNUSED(column);
}

int JournalGridModel::rowCount(const QModelIndex &parent) const {
  // Rows held by the entry stay hidden while its row grid is off.
  return parent.isValid() || !entry_.rowGrid() ? 0 : entry_.rowCount();
}

int JournalGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(entry_.gridColumns().size());
}

QVariant JournalGridModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return entry_.cellText(index.row(), index.column());
  case Qt::TextAlignmentRole:
    switch (entry_.alignment(index.column())) {
    case 1:
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case 2:
      return int(Qt::AlignCenter);
    default:
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
  case Qt::BackgroundRole:
    if (entry_.gridColumns().at(index.column()).name == QStringLiteral("序号"))
      return QColor(255, 255, 218);
    return {};
  default:
    return {};
  }
}

QVariant JournalGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < entry_.gridColumns().size())
    return entry_.gridColumns().at(section).name;
  if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
    return int(Qt::AlignCenter);
  // Row headers end up here; the base class numbers them from 1.
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags JournalGridModel::flags(const QModelIndex &index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace tq::cashier
