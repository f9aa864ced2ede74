/*
 * Shows one item list in a dialog and hands the button commands to an ItemList, which holds the
 * working copy and does the database work. run() calls the ItemList method and then refresh()
 * rebuilds the list box and button states from it, so the widgets mirror the model. Row changes go
 * the other way, from the list box into ItemList::select(). OK and Cancel pass through accept()
 * and reject(), which close the dialog only when the ItemList agrees, and the close box is routed
 * into reject().
 */
#include "cashier/frm_common_item_lists.h"

#include "platform/ui/command_icons.h"
#include "platform/ui/window_routines.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tq::cashier {

FrmCommon_ItemLists::FrmCommon_ItemLists(db::Database &db, const QString &table, const QString &caption,
                                         QWidget *parent)
    : QDialog(parent), list_(db) {
  setWindowTitle(caption);
  SetFormIcon(this);
  open_ = list_.open(table, caption);

  listBox_ = new QListWidget(this);
  up_ = new QPushButton(QStringLiteral("↑"), this);
  down_ = new QPushButton(QStringLiteral("↓"), this);
  // Picture buttons without captions, as the dialog has always had them,
  // drawn with the program's own command pictures; the tip names each.
  add_ = new QPushButton(commandIcon(QStringLiteral("新增")), QString(), this);
  del_ = new QPushButton(commandIcon(QStringLiteral("删除")), QString(), this);
  modify_ = new QPushButton(commandIcon(QStringLiteral("修改")), QString(), this);
  add_->setToolTip(QStringLiteral("新增"));
  del_->setToolTip(QStringLiteral("删除"));
  modify_->setToolTip(QStringLiteral("修改"));
  auto *ok = new QPushButton(QStringLiteral("确  定"), this);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  // button() finds the buttons by these object names; for a name that no longer matches it returns
  // null.
  up_->setObjectName(QStringLiteral("BtnUp"));
  down_->setObjectName(QStringLiteral("BtnDown"));
  add_->setObjectName(QStringLiteral("BtnAdd"));
  del_->setObjectName(QStringLiteral("BtnDel"));
  modify_->setObjectName(QStringLiteral("BtnModify"));
  ok->setObjectName(QStringLiteral("BtnOK"));
  cancel->setObjectName(QStringLiteral("BtnCancel"));

  auto *side = new QVBoxLayout;
  int width = 0;
  for (QPushButton *b : {up_, down_, add_, del_, modify_}) {
    b->setIconSize(QSize(16, 16));
    width = std::max(width, b->sizeHint().width());
  }
  for (QPushButton *b : {up_, down_, add_, del_, modify_}) {
    b->setFixedSize(width, 30);
    side->addWidget(b);
  }
  side->addStretch();
  auto *middle = new QHBoxLayout;
  middle->addWidget(listBox_);
  middle->addLayout(side);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(middle);
  layout->addLayout(buttons);
  resize(300, 320);

  connect(up_, &QPushButton::clicked, this, [this] { run(&ItemList::moveUp); });
  connect(down_, &QPushButton::clicked, this, [this] { run(&ItemList::moveDown); });
  connect(add_, &QPushButton::clicked, this, [this] { run(&ItemList::add); });
  connect(del_, &QPushButton::clicked, this, [this] { run(&ItemList::remove); });
  connect(modify_, &QPushButton::clicked, this, [this] { run(&ItemList::rename); });
  connect(ok, &QPushButton::clicked, this, &FrmCommon_ItemLists::accept);
  connect(cancel, &QPushButton::clicked, this, &FrmCommon_ItemLists::reject);
  connect(listBox_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The selection goes into the list first, because the enabled states are computed from it.
    list_.select(row);
    up_->setEnabled(list_.upEnabled());
    down_->setEnabled(list_.downEnabled());
    del_->setEnabled(list_.deleteEnabled());
    modify_->setEnabled(list_.modifyEnabled());
  });
  refresh();
}

QPushButton *FrmCommon_ItemLists::button(const QString &name) const {
  return findChild<QPushButton *>(name);
}

void FrmCommon_ItemLists::run(void (ItemList::*command)()) {
  (list_.*command)();
  refresh();
}

void FrmCommon_ItemLists::refresh() {
  // clear() would emit currentRowChanged, and its handler would write -1 into the list's selection
  // before selected() is read below.
  const QSignalBlocker block(listBox_);
  listBox_->clear();
  listBox_->addItems(list_.lines());
  listBox_->setCurrentRow(list_.selected());
  up_->setEnabled(list_.upEnabled());
  down_->setEnabled(list_.downEnabled());
  del_->setEnabled(list_.deleteEnabled());
  modify_->setEnabled(list_.modifyEnabled());
}

void FrmCommon_ItemLists::accept() {
  if (!list_.ok())
    return; // the failure was reported; the changes stay for another try
  // Set before the base call, so that a close event raised while the dialog closes is let through
  // by closeEvent() instead of asking again.
  closing_ = true;
  QDialog::accept();
}

void FrmCommon_ItemLists::reject() {
  // close() sets this to true again when the user answers Yes and the save succeeds. The dialog
  // code is Rejected even then, so ResultDlg() is what tells whether the changes were written.
  list_.ResultDlg = false;
  if (!list_.close())
    return;
  closing_ = true;
  QDialog::reject();
}

void FrmCommon_ItemLists::closeEvent(QCloseEvent *event) {
  if (closing_) {
    event->accept();
    return;
  }
  // The window stays until reject() has asked; Cancel at the prompt or a failed save leaves it
  // open.
  event->ignore();
  reject();
}

} // namespace tq::cashier
