#pragma once

#include <QList>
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

  // A row of the list: the user's ID and the name it had when read.
  struct User {
    qint64 id = 0;
    QString name;
  };
  // The users in the order they were made; names() their names alone.
  QList<User> users() const;
  QStringList names() const;

  enum class Mode { NewUser, Rename, ChangePassword };
  // The dialog's OK: `user` is the user of the caption (rename, change
  // password); `name` the text of the name field (the old password in
  // change-password mode). A password changes for the row `userId`, the
  // logged-in user's; a rename acts on the row `userId` the list showed (the
  // row named `user` when 0). Either row must still bear the name `user`.
  // True when the dialog closes.
  bool ok(Mode mode, const QString &user, const QString &name, const QString &newPassword,
          const QString &confirmation, qint64 userId = 0);

  // Why the session of the user `userId`, logged in as `user`, can no longer
  // act for that user (the row was deleted or renamed meanwhile); empty when
  // it still can.
  QString sessionRefusal(qint64 userId, const QString &user) const;
  // The same for a row a list or window read as `user`: its message says
  // what became of the row; empty when it still bears that name.
  QString rowRefusal(qint64 userId, const QString &user) const;

  // Deletes the row `userId`, read as `user`, after the question; false when
  // declined or refused (renamed or deleted meanwhile: told). The name
  // alone stands for the row that bears it now.
  bool remove(qint64 userId, const QString &user);
  bool remove(const QString &user) { return remove(idOf(user), user); }

private:
  // The ID of another row whose name equals `name` without regard to
  // letter case and width (data::userNameKey); 0 when none, -1 when the
  // rows cannot be read.
  qint64 clash(const QString &name, qint64 exceptId) const;
  qint64 idOf(const QString &name) const;
  QString refusal(qint64 userId, const QString &user, const QString &then) const;
  bool changePassword(qint64 userId, const QString &user, const QString &oldPassword,
                      const QString &newPassword);

  db::Database &db_;
};

} // namespace tq::admin
