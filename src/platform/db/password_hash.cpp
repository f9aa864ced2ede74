/*
 * Makes and checks Argon2id password hashes through libsodium. Both hashing and verifying
 * initialise the library first, and verifyPassword() starts the costly computation only after the
 * text has passed the form and cost checks.
 */
#include "platform/db/password_hash.h"

#include <sodium.h>

#include <QRegularExpression>

#include <stdexcept>

namespace tq::db {

static void ensureSodium() {
  // Runs once, on the first call, also with several threads; a failure is remembered, so later
  // calls throw too.
  static const bool ready = sodium_init() >= 0;
  if (!ready)
    throw std::runtime_error("libsodium could not be initialised");
}

QString hashPassword(const QString &password) {
  ensureSodium();
  const QByteArray utf8 = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password) {
  if (!isPasswordHash(hash) || !isAcceptedHashCost(hash))
    return false;
  ensureSodium();
  const QByteArray h = hash.toLatin1();
  const QByteArray utf8 = password.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), utf8.constData(),
                                  static_cast<unsigned long long>(utf8.size())) == 0;
}

bool isAcceptedHashCost(const QString &hash) {
  // Our hashes: Argon2id version 19, one lane, the interactive limits.
  static const QRegularExpression form(
      QStringLiteral(R"(^\$argon2id\$v=19\$m=(\d{1,10}),t=(\d{1,10}),p=1\$)"));
  const QRegularExpressionMatch m = form.match(hash);
  if (!m.hasMatch())
    return false;
  // At most ten digits were matched, so neither number can overflow. The hash gives memory in KiB
  // and libsodium's limit is in bytes, hence the division by 1024.
  const qulonglong memoryKib = m.captured(1).toULongLong();
  const qulonglong passes = m.captured(2).toULongLong();
  return memoryKib >= 8 && memoryKib <= crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024 && passes >= 1 &&
         passes <= crypto_pwhash_OPSLIMIT_INTERACTIVE * 2;
}

bool isPasswordHash(const QString &text) {
  // crypto_pwhash_STRBYTES counts the closing zero byte, so the text itself must be shorter.
  return text.startsWith(QLatin1String("$argon2id$")) && text.size() < crypto_pwhash_STRBYTES;
}

} // namespace tq::db
