#include "data/user_password.h"

#include "platform/db/password_hash.h"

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

QString UserPassword::rememberedMarker() {
  // Eight private-use characters: shown masked as eight stars.
  return QString(8, QChar(0xE000));
}

} // namespace tq::data
