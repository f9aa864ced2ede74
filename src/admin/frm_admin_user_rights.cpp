#include "admin/frm_admin_user_rights.h"

#include "admin/tick_tree_view.h"
#include "admin/user_admin.h"
#include "data/session.h"
#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq::admin {

FrmAdmin_UserRights::FrmAdmin_UserRights(qint64 userId, const QString &user, QWidget *parent)
    : QDialog(parent), user_(user) {
  setWindowTitle(QStringLiteral("权限设置 - ") + user);
  SetFormIcon(this);
  QString error;
  db::Database &db = data::Session::current().db();
  loaded_ = userId > 0 ? rights_.load(db, userId, user, &error) : rights_.load(db, user, &error);
  if (!loaded_) {
    // Renamed or deleted since the list was read: told as such, not as a failure.
    if (userId > 0 && !UserAdmin(db).rowRefusal(userId, user).isEmpty())
      ui::warn(error);
    else
      ui::error(error);
  }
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
  db::Database &db = data::Session::current().db();
  if (!rights_.save(db, user_, &error)) {
    // The row loaded was renamed or deleted meanwhile: nothing was written,
    // and no other row that bears the name now gets these rights.
    if (const QString why = UserAdmin(db).rowRefusal(rights_.userId(), user_); !why.isEmpty()) {
      ui::warn(why);
      reject();
      return;
    }
    ui::error(QStringLiteral("无法保存权限：") + error);
    return;
  }
  accept();
}

} // namespace tq::admin
