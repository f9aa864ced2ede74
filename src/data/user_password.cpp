#include "data/user_password.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/password_hash.h"
#include "platform/db/sql_name.h"

#include <QByteArray>

namespace tq::data {

namespace {

// Compares without leaving the position of the first difference (or the
// length of the stored value) in the time taken.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
  const qsizetype n = std::max(a.size(), b.size());
  unsigned diff = unsigned(a.size() ^ b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
    const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
    diff |= unsigned(x ^ y);
  }
  return diff == 0;
}

} // namespace

bool UserPassword::matches(const QString &stored, const QString &typed) {
  if (db::isPasswordHash(stored))
    return db::verifyPassword(stored, typed);
  return constantTimeEquals(stored.toUtf8(), typed.toUtf8());
}

bool UserPassword::needsRehash(const QString &stored) {
  return !db::isPasswordHash(stored);
}

QString UserPassword::hash(const QString &password) {
  return db::hashPassword(password);
}

QString UserPassword::refusal(const QString &stored) {
  if (db::isPasswordHash(stored) && !db::isAcceptedHashCost(stored))
    return QStringLiteral(
        "该用户的密码记录超出本系统允许的范围，无法验证（账套可能已被改动），请由管理员重设密码。");
  return {};
}

bool UserPassword::replacePlainText(db::Database &db, qint64 userId, const QString &typed, QString *error) {
  const QString prefix = QStringLiteral("密码已验证，但未能将明文保存的密码改为加密保存：");
  const QString hashed = hash(typed);
  const QString table = db::quoteName(tbl::Users), column = db::quoteName(col::UserPassword),
                id = db::quoteName(col::ID);
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, id),
               {hashed, userId})) {
    if (error)
      *error = prefix + db.lastError();
    return false;
  }
  // A trigger may skip the row (RAISE(IGNORE)) or write something else back.
  const bool taken =
      db.changes() == 1 &&
      db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, id), {userId})
              .toString() == hashed;
  // The page with the old value is rewritten in the file itself now, not
  // whenever the WAL is next checkpointed.
  db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  if (!taken) {
    if (error)
      *error = prefix + QStringLiteral("账套中的触发器阻止或撤销了这次修改。");
    return false;
  }
  return true;
}

QString UserPassword::rememberedMarker() {
  // Eight private-use characters: shown masked as eight stars.
  return QString(8, QChar(0xE000));
}

} // namespace tq::data
