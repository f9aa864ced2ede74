#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::data {

// User passwords of 系统登录表.用户密码: a salted Argon2id hash, or, in older
// account sets, the password itself in plain text.
class UserPassword {
public:
  // Whether a typed password matches the stored value: verified against the
  // hash, or for a plain-text entry compared exactly (case-sensitive) in
  // constant time.
  static bool matches(const QString &stored, const QString &typed);
  // True when the stored value is a plain-text entry that should be
  // replaced by a hash once the user has logged in with it.
  static bool needsRehash(const QString &stored);
  // The stored form of a password.
  static QString hash(const QString &password);
  // Why a stored value cannot be checked at all (a hash asking for more
  // work or memory than ours, so it is never run); empty otherwise.
  static QString refusal(const QString &stored);

  // Replaces the user's plain-text password by its hash after a login with
  // it. The old value does not stay in the file: deleted content is
  // overwritten and the WAL is checkpointed into the file at once. False,
  // with the reason in *error, when the row did not take the hash (a
  // trigger of the file refused or undid it, or the file is read-only).
  static bool replacePlainText(db::Database &db, qint64 userId, const QString &typed, QString *error);

  // What the login window puts in the password box for a remembered
  // password: a fixed text of characters nobody types, never the stored
  // value or anything derived from it.
  static QString rememberedMarker();
};

} // namespace tq::data
