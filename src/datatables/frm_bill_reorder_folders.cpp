/*
 * Shows the names held by a ReorderList in a list box and lets the user shift the picked one with
 * two arrow buttons. The ReorderList owns the order and the selection; the box is refilled from it
 * after a move, and picks in the box are passed back to it. OK, Cancel and closing the window all
 * end in done(), which asks about unsaved changes before the dialog may go.
 */
#include "datatables/frm_bill_reorder_folders.h"

#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

FrmBill_ReorderFolders::FrmBill_ReorderFolders(db::Database &db, const QString &mode, QWidget *parent)
    : QDialog(parent), list_(db, mode) {
  setObjectName(QStringLiteral("Frm票据打印_重排票夹"));
  setWindowTitle(mode);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetFormIcon(this);
  resize(320, 380);

  listBox_ = new QListWidget(this);
  listBox_->setObjectName(QStringLiteral("ListBox1"));
  listBox_->setSelectionMode(QAbstractItemView::SingleSelection);
  up_ = new QPushButton(QStringLiteral("↑"), this);
  up_->setObjectName(QStringLiteral("BtnUp"));
  down_ = new QPushButton(QStringLiteral("↓"), this);
  down_->setObjectName(QStringLiteral("BtnDown"));
  auto *ok = new QPushButton(QStringLiteral("确  定"), this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  for (QPushButton *b : {up_, down_, ok, cancel}) {
    // Otherwise Enter could press one of these buttons, since a QDialog makes its push buttons
    // auto-default.
    b->setAutoDefault(false);
    b->setFixedSize(80, 28);
  }

  auto *buttons = new QVBoxLayout;
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(listBox_, 1);
  layout->addLayout(buttons);

  // The arrows follow the picked name, not the current row: a list that takes
  // the focus makes its first row current without picking it.
  connect(listBox_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem *> picked = listBox_->selectedItems();
    list_.select(picked.isEmpty() ? -1 : listBox_->row(picked.first()));
    followSelection();
  });
  connect(up_, &QPushButton::clicked, this, [this] { move(true); });
  connect(down_, &QPushButton::clicked, this, [this] { move(false); });
  connect(ok, &QPushButton::clicked, this, &FrmBill_ReorderFolders::onOk);
  connect(cancel, &QPushButton::clicked, this, &FrmBill_ReorderFolders::onCancel);

  // A failed read is reported, but the dialog still opens, with an empty list and both arrows
  // disabled.
  if (!list_.load())
    ui::error(QStringLiteral("无法读取顺序：") + list_.lastError());
  fillList();
}

void FrmBill_ReorderFolders::fillList() {
  // Without the blocker, clear() would raise itemSelectionChanged and set the selection in list_
  // to -1 before it is restored below. As the signal is silent here, followSelection() has to be
  // called by hand at the end.
  const QSignalBlocker block(listBox_);
  listBox_->clear();
  for (const QString &name : list_.names())
    listBox_->addItem(name); // shown as plain text
  listBox_->setCurrentRow(list_.selected());
  if (list_.selected() < 0)
    listBox_->clearSelection();
  followSelection();
}

void FrmBill_ReorderFolders::followSelection() {
  up_->setEnabled(list_.canMoveUp());
  down_->setEnabled(list_.canMoveDown());
}

void FrmBill_ReorderFolders::move(bool up) {
  if (up)
    list_.moveUp();
  else
    list_.moveDown();
  fillList();
}

// A successful save() resets the changed flag, so the done() that accept() leads to closes without
// asking.
void FrmBill_ReorderFolders::onOk() {
  if (!list_.save()) {
    ui::error(QStringLiteral("顺序未能保存：") + list_.lastError());
    return;
  }
  accept();
}

void FrmBill_ReorderFolders::onCancel() {
  list_.DialogResult = false;
  reject();
}

// Every way of closing passes here, so the question about unsaved changes is asked in this one
// place.
void FrmBill_ReorderFolders::done(int r) {
  if (closing_)
    return;
  if (list_.changed()) {
    switch (UiService::instance().messageBox(QStringLiteral("是否保存对数据更改？"), MsgButtons::YesNoCancel,
                                             MsgIcon::Information)) {
    case MsgAnswer::Yes:
      // A save that failed keeps the dialog open with its order.
      if (!list_.save()) {
        ui::error(QStringLiteral("顺序未能保存：") + list_.lastError());
        return;
      }
      // The order is stored now, so even a close that began as a rejection reports Accepted.
      r = Accepted;
      break;
    case MsgAnswer::No:
      list_.DialogResult = false;
      break;
    default:
      // Cancel leaves the dialog open with the changed order intact.
      return;
    }
  }
  // Makes a nested done() return at once while QDialog::done() is closing the window.
  closing_ = true;
  QDialog::done(r);
  closing_ = false;
}

} // namespace tq
