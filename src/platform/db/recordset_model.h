#pragma once

#include <QAbstractTableModel>

namespace tq::db {

class Recordset;

// A table model over a recordset, for grid views: one row per record, one
// column per field. Edits go to the recordset as pending changes; Yes/No
// fields show as check states.
class RecordsetModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit RecordsetModel(Recordset *recordset, QObject *parent = nullptr);

  Recordset *recordset() const { return rs_; }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // Row operations that keep attached views in step.
  int addRow();
  void deleteRow(int row);
  bool updateBatch();
  void cancelBatch();
  // Call after changing the recordset behind the model's back.
  void refresh();

private:
  Recordset *rs_;
};

} // namespace tq::db
