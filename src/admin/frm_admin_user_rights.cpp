#include "admin/frm_admin_user_rights.h"

#include "admin/tick_tree_view.h"
#include "data/session.h"
#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq::admin {

FrmAdmin_UserRights::FrmAdmin_UserRights(const QString &user, QWidget *parent)
    : QDialog(parent), user_(user) {
  setWindowTitle(QStringLiteral("权限设置 - ") + user);
  SetFormIcon(this);
  QString error;
  loaded_ = rights_.load(data::Session::current().db(), user, &error);
  if (!loaded_)
    ui::error(error);
  auto *layout = new QVBoxLayout(this);
  view_ = new TickTreeView(rights_.tree(), 20, this);
  layout->addWidget(view_, 1);
  const OkCancelRow buttons = okCancelRow();
  QPushButton *ok = buttons.ok, *cancel = buttons.cancel;
  layout->addLayout(buttons.layout);
  connect(ok, &QPushButton::clicked, this, &FrmAdmin_UserRights::BtnOK_Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(300, 460);
}

void FrmAdmin_UserRights::BtnOK_Click() {
  QString error;
  if (!rights_.save(data::Session::current().db(), user_, &error)) {
    ui::error(QStringLiteral("无法保存权限：") + error);
    return;
  }
  accept();
}

} // namespace tq::admin
