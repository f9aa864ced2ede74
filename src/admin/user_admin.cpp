/*
 * Lists, adds, renames and deletes the users of an account set, changes passwords, and tells the
 * outcome through the UI service. ok() runs the checks for the dialog's mode and then writes.
 * Because the row may change while a window is open, a user is identified by ID and name together:
 * refusal() compares them before the write, and the rename and delete statements repeat both in
 * their WHERE clause. A change count of 0 then means the row was altered in between.
 */
#include "admin/user_admin.h"

#include "data/group_rights.h"
#include "data/names.h"
#include "data/user_name.h"
#include "data/user_password.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

namespace tq::admin {

namespace {

QString q(const QString &n) {
  return db::quoteName(n);
}

void failed(db::Database &db) {
  ui::error(QStringLiteral("无法保存用户：") + db.lastError());
}

} // namespace

// A failed read gives an empty list, just as a table without users would.
QList<UserAdmin::User> UserAdmin::users() const {
  // In the order the users were made: the built-in user comes first.
  QList<User> out;
  const auto rows = db_.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                   .arg(q(data::col::ID), q(data::col::UserName), q(data::tbl::Users)));
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << User{rows->value(i, 0).toLongLong(), rows->value(i, 1).toString()};
  return out;
}

QStringList UserAdmin::names() const {
  QStringList out;
  for (const User &u : users())
    out << u.name;
  return out;
}

// 0 means that no row bears the name; ok() relies on this to refuse the rename of an unknown user.
qint64 UserAdmin::idOf(const QString &name) const {
  const QVariant id = db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(q(data::col::ID), q(data::tbl::Users), q(data::col::UserName)),
                                 {name});
  return id.isValid() ? id.toLongLong() : 0;
}

// exceptId leaves the renamed row out, so a user can change just the letter case of the own name:
// with "anna" in row 3, clash("Anna", 3) passes over row 3. A new user passes 0.
qint64 UserAdmin::clash(const QString &name, qint64 exceptId) const {
  // Read from the file, not from the list on the screen: two users whose
  // names differ only in letter case or width could not be told apart at
  // the login.
  const auto rows = db_.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                   .arg(q(data::col::ID), q(data::col::UserName), q(data::tbl::Users)));
  if (!rows)
    return -1;
  const QString key = data::userNameKey(name);
  for (int i = 0; i < rows->size(); ++i)
    if (rows->value(i, 0).toLongLong() != exceptId && data::userNameKey(rows->value(i, 1).toString()) == key)
      return rows->value(i, 0).toLongLong();
  return 0;
}

bool UserAdmin::ok(Mode mode, const QString &user, const QString &name, const QString &newPassword,
                   const QString &confirmation, qint64 userId) {
  if (newPassword != confirmation) {
    ui::warn(QStringLiteral("新密码与确认密码不符！"));
    return false;
  }
  // Has to come before the name checks: in this mode `name` is the old password, not a user name.
  if (mode == Mode::ChangePassword)
    return changePassword(userId, user, name, newPassword);
  if (name.isEmpty()) {
    ui::warn(QStringLiteral("用户名称不能为空！"));
    return false;
  }
  if (!data::isValidUserName(name)) {
    ui::warn(data::invalidUserNameMessage());
    return false;
  }
  // 0 for a new user, otherwise the row to rename: the given ID, or the row found by name when no
  // ID was passed.
  const qint64 self = mode != Mode::Rename ? 0 : userId > 0 ? userId : idOf(user);
  // The built-in user is recognised by name here, in remove() and when a new account set is
  // cleared, so that name must not change.
  if (mode == Mode::Rename && (self == 0 || user == data::kAdministrator)) {
    ui::warn(user == data::kAdministrator ? QStringLiteral("不能修改\"系统管理员\"的名称！")
                                          : QStringLiteral("用户\"%1\"不存在！").arg(user));
    return false;
  }
  // The row the list showed, by its ID: its name may meanwhile belong to another.
  if (mode == Mode::Rename)
    if (const QString why = rowRefusal(self, user); !why.isEmpty()) {
      ui::warn(why);
      return false;
    }
  // Negative means the rows could not be read, positive is the ID of the user who has the name
  // already.
  const qint64 other = clash(name, self);
  if (other != 0) {
    if (other < 0)
      failed(db_);
    else
      ui::warn(QStringLiteral("用户\"%1\"已存在！").arg(name));
    return false;
  }
  if (mode == Mode::NewUser) {
    // The new row's rights are its column defaults; its group rights then
    // follow them as the rights editor would write them.
    db::Transaction t(db_);
    QString why;
    if (!t.isActive() ||
        !db_.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                      .arg(q(data::tbl::Users), q(data::col::UserName), q(data::col::UserPassword)),
                  {name, data::UserPassword::hash(newPassword)}) ||
        !data::alignGroupRights(db_, &why) || !t.commit()) {
      failed(db_);
      return false;
    }
    ui::info(QStringLiteral("新增用户成功！"));
    return true;
  }
  if (!db_.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                    .arg(q(data::tbl::Users), q(data::col::UserName), q(data::col::ID)),
                {name, self, user})) {
    failed(db_);
    return false;
  }
  // An UPDATE that matches no row is not an SQL error. The row was renamed or deleted after the
  // check above, and rowRefusal() reads it again to say which.
  if (db_.changes() == 0) {
    ui::warn(rowRefusal(self, user));
    return false;
  }
  ui::info(QStringLiteral("修改用户成功！"));
  return true;
}

// Looks the row up by ID and compares its present name with the one read earlier; an empty result
// means they agree. `then` ends the messages about a deleted or renamed user, but not the one
// about a failed read.
QString UserAdmin::refusal(qint64 userId, const QString &user, const QString &then) const {
  const auto rows = db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(q(data::col::UserName), q(data::tbl::Users), q(data::col::ID)),
                               {userId});
  if (!rows)
    return QStringLiteral("无法读取用户：") + db_.lastError();
  if (rows->isEmpty())
    return QStringLiteral("用户\"%1\"已被删除").arg(user) + then;
  const QString now = rows->value(0, 0).toString();
  if (now != user)
    return QStringLiteral("用户\"%1\"已被改名为\"%2\"").arg(user, now) + then;
  return {};
}

// The ending asks for a new login, since the session's own user is concerned; rowRefusal() only
// states what happened to the row.
QString UserAdmin::sessionRefusal(qint64 userId, const QString &user) const {
  return refusal(userId, user, QStringLiteral("，请重新登录！"));
}

QString UserAdmin::rowRefusal(qint64 userId, const QString &user) const {
  return refusal(userId, user, QStringLiteral("！"));
}

// Checks the row, the stored password and the old password in that order; nothing is written
// before all three have passed.
bool UserAdmin::changePassword(qint64 userId, const QString &user, const QString &oldPassword,
                               const QString &newPassword) {
  // The session's own row, by its ID: a name may meanwhile belong to another.
  if (const QString why = sessionRefusal(userId, user); !why.isEmpty()) {
    ui::warn(why);
    return false;
  }
  const auto rows = db_.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = ?")
                                   .arg(q(data::col::ID), q(data::col::UserPassword), q(data::tbl::Users)),
                               {userId});
  // The row can still disappear between the check above and this read.
  if (!rows || rows->isEmpty()) {
    ui::warn(QStringLiteral("用户\"%1\"已被删除，请重新登录！").arg(user));
    return false;
  }
  const QString stored = rows->value(0, 1).toString();
  // Asked before matches(), so that a stored value which is refused gets its own message and is
  // not reported as a wrong old password.
  if (const QString why = data::UserPassword::refusal(stored); !why.isEmpty()) {
    ui::warn(why);
    return false;
  }
  if (!data::UserPassword::matches(stored, oldPassword)) {
    ui::warn(QStringLiteral("旧密码错误！"));
    return false;
  }
  QString error;
  if (!data::UserPassword::store(db_, rows->value(0, 0).toLongLong(), newPassword, &error)) {
    ui::error(QStringLiteral("无法修改密码：") + error);
    return false;
  }
  ui::info(QStringLiteral("修改密码成功！"));
  return true;
}

// For the built-in user it returns false without a message. The row is checked before the
// question, so that nobody is asked about a user who is already gone.
bool UserAdmin::remove(qint64 userId, const QString &user) {
  if (user == data::kAdministrator)
    return false;
  if (const QString why = rowRefusal(userId, user); !why.isEmpty()) {
    ui::warn(why);
    return false;
  }
  if (UiService::instance().messageBox(QStringLiteral("确定删除用户\"%1\"吗？").arg(user),
                                       MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
    return false;
  // The row asked about, by its ID, and only while it bears that name.
  if (!db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                    .arg(q(data::tbl::Users), q(data::col::ID), q(data::col::UserName)),
                {userId, user})) {
    ui::error(QStringLiteral("无法删除用户：") + db_.lastError());
    return false;
  }
  // The question may stay open for a long time; a row renamed or deleted meanwhile is left alone
  // and its fate is told.
  if (db_.changes() == 0) {
    ui::warn(rowRefusal(userId, user));
    return false;
  }
  return true;
}

} // namespace tq::admin
