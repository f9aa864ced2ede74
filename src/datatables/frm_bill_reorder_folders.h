#pragma once

#include "datatables/reorder_list.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace tq {

namespace db {
class Database;
}

// 重排票夹: puts the bill folders ("重排票夹") or the data tables (any other
// caption, "重排资料表" from the data-table window) into a new order. A new
// dialog for every use; the opener reads DialogResult and ResultItem after
// it has closed.
class FrmBill_ReorderFolders : public QDialog {
  Q_OBJECT

public:
  FrmBill_ReorderFolders(db::Database &db, const QString &mode, QWidget *parent = nullptr);

  bool DialogResult() const { return list_.DialogResult; }
  QString ResultItem() const { return list_.ResultItem; }

  QListWidget *listBox() const { return listBox_; }
  QPushButton *upButton() const { return up_; }
  QPushButton *downButton() const { return down_; }
  datatables::ReorderList &list() { return list_; }

  void onOk();
  void onCancel();
  void done(int r) override;

private:
  void fillList();
  void followSelection();
  void move(bool up);

  datatables::ReorderList list_;
  QListWidget *listBox_ = nullptr;
  QPushButton *up_ = nullptr;
  QPushButton *down_ = nullptr;
  bool closing_ = false;
};

} // namespace tq
