#pragma once

#include <QString>

namespace tq::db {

// Salted one-way hashes of passwords (Argon2id), for the account-set
// database password and user passwords. The result is one printable text
// that carries its own salt and cost.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);
// True when the text has the form hashPassword makes (older account sets
// may hold a user password in plain text).
bool isPasswordHash(const QString &text);
// True when a hash asks for no more work and memory than the hashes this
// program makes (the cost is read from the file, so it is not trusted).
// verifyPassword refuses any other hash without running it.
bool isAcceptedHashCost(const QString &hash);

} // namespace tq::db
