#pragma once

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::admin {

// The users of an account set (rows of 系统登录表) as the user list and the
// user dialog change them. Messages go through the UI service; every
// refusal leaves the rows as they were.
class UserAdmin {
public:
  explicit UserAdmin(db::Database &db) : db_(db) {}

  // The user names in the order the table returns them.
  QStringList names() const;

  enum class Mode { NewUser, Rename, ChangePassword };
  // The dialog's OK: `user` is the user of the caption (rename, change
  // password); `name` the text of the name field (the old password in
  // change-password mode). A password changes for the row `userId`, the
  // logged-in user's, which must still bear the name `user`. True when the
  // dialog closes.
  bool ok(Mode mode, const QString &user, const QString &name, const QString &newPassword,
          const QString &confirmation, qint64 userId = 0);

  // Why the session of the user `userId`, logged in as `user`, can no longer
  // act for that user (the row was deleted or renamed meanwhile); empty when
  // it still can.
  QString sessionRefusal(qint64 userId, const QString &user) const;

  // Deletes a user after the question; false when declined or refused.
  bool remove(const QString &user);

private:
  // The ID of another row whose name equals `name` without regard to
  // letter case and width (data::userNameKey); 0 when none, -1 when the
  // rows cannot be read.
  qint64 clash(const QString &name, qint64 exceptId) const;
  qint64 idOf(const QString &name) const;
  bool changePassword(qint64 userId, const QString &user, const QString &oldPassword,
                      const QString &newPassword);

  db::Database &db_;
};

} // namespace tq::admin
