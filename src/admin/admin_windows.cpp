/*
 * Ties window and routine names to code that runs them, so that other parts can open them through
 * the opener without including their classes. Each handler builds its dialog on the stack, runs it
 * modally and turns the outcome into an answer: a value, or nullopt where there is nothing to hand
 * back. registerAdminWindows must run before one of these names is requested.
 */
#include "admin/admin_windows.h"

#include "admin/admin_commands.h"
#include "admin/frm_admin_account_set_settings.h"
#include "admin/frm_admin_new_account_set.h"
#include "admin/frm_admin_users.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/ui/ui_service.h"

namespace tq::admin {

void registerAdminWindows() {
  data::Opener &opener = data::Opener::instance();
  using R = const data::OpenRequest &;
  opener.registerWindow(QStringLiteral("Frm系统管理_账套设置"), [](R r) -> data::OpenAnswer {
    FrmAdmin_AccountSetSettings dialog(r.parent);
    return QVariant(dialog.exec() == QDialog::Accepted);
  });
  opener.registerWindow(QStringLiteral("Frm系统管理_用户管理"), [](R r) -> data::OpenAnswer {
    FrmAdmin_Users dialog(r.parent);
    dialog.exec();
    return std::nullopt;
  });
  opener.registerWindow(QStringLiteral("Frm系统管理_用户管理_子项"), [](R r) -> data::OpenAnswer {
    // Change password is the one mode opened from outside the user list;
    // the user comes in the arguments "UserID" (the row it acts on) and
    // "User" (the name it logged in with; the caption only shows it).
    data::Session &session = data::Session::current();
    // Arguments that are left out fall back to the user of the session, for the name and the ID
    // separately. A caller acting on another row should therefore pass both.
    const QString user = r.arguments.value(QStringLiteral("User"), session.userName()).toString();
    const qint64 id = r.arguments.value(QStringLiteral("UserID"), session.userId()).toLongLong();
    // Asked before the dialog is built, so that nobody types passwords for a row that would be
    // refused anyway.
    if (const QString why = UserAdmin(session.db()).sessionRefusal(id, user); !why.isEmpty()) {
      ui::warn(why);
      return QVariant(false);
    }
    FrmAdmin_UserEdit dialog(UserAdmin::Mode::ChangePassword, user, r.parent);
    // The ID has to be set before exec, because the OK handler passes it on with the entered text.
    dialog.setUserId(id);
    dialog.exec();
    return QVariant(dialog.ResultDlg());
  });
  opener.registerWindow(QStringLiteral("Frm系统管理_新建账套"), [](R r) -> data::OpenAnswer {
    FrmAdmin_NewAccountSet dialog(r.parent);
    dialog.exec();
    // newPath is meaningful only after a successful creation, so a cancelled dialog answers
    // nothing rather than an empty path.
    if (!dialog.ResultDlg())
      return std::nullopt;
    return QVariant(dialog.newPath());
  });
  opener.registerWindow(QStringLiteral("BackUpAcc"),
                        [](R) -> data::OpenAnswer { return QVariant(BackUpAcc()); });
  opener.registerWindow(QStringLiteral("RestoreAcc"), [](R) -> data::OpenAnswer {
    const QString target = RestoreAcc();
    // RestoreAcc marks cancel and failure alike with an empty path; both become nullopt here.
    if (target.isEmpty())
      return std::nullopt;
    return QVariant(target);
  });
  opener.registerWindow(QStringLiteral("CompactAcc"),
                        [](R) -> data::OpenAnswer { return QVariant(CompactAcc()); });
}

} // namespace tq::admin
