#pragma once

#include <QAbstractTableModel>

namespace tq::cashier {

class JournalEntry;

// The journal entry grid as a table model: headers and texts as the entry
// shows them; the grid is never typed into (editors sit over the cells).
class JournalGridModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit JournalGridModel(JournalEntry &entry, QObject *parent = nullptr);

  // The entry's rows or columns changed.
  void reload();
  void cellChanged(int row, int column);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
  JournalEntry &entry_;
};

} // namespace tq::cashier
