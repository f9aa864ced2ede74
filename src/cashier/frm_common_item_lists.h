#pragma once

#include "cashier/item_list.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace tq::cashier {

// 基础资料 dialog: the items of 凭证字 or 结算方式 in their order, edited in
// memory and written when confirmed.
class FrmCommon_ItemLists : public QDialog {
  Q_OBJECT

public:
  // table: the table the caption names (only the item-list tables open).
  FrmCommon_ItemLists(db::Database &db, const QString &table, const QString &caption,
                      QWidget *parent = nullptr);

  bool isOpen() const { return open_; }
  ItemList &list() { return list_; }
  bool ResultDlg() const { return list_.ResultDlg; }

  QPushButton *button(const QString &name) const;
  QListWidget *listBox() const { return listBox_; }

  void accept() override;
  void reject() override;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void refresh();
  void run(void (ItemList::*command)());

  ItemList list_;
  bool open_ = false;
  bool closing_ = false;
  QListWidget *listBox_;
  QPushButton *up_, *down_, *add_, *del_, *modify_;
};

} // namespace tq::cashier
