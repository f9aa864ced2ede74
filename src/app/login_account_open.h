#pragma once

#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"

#include <QString>

#include <optional>

namespace tq {

// The login's account set, opened: the connection and the lock that tells
// other running copies it is open.
struct OpenedAccountSet {
  db::FileUseLock use;
  db::Database db;
};

// Opens the account set at `path` as the login does and checks it before
// its users are listed: locked for use, opened (its database password
// checked later), still the file that was locked, and sound. Empty when it
// is ready; otherwise why not, for the clerk ("无法打开账套：…"), and
// nothing is left open.
QString openLoginAccountSet(const QString &path, OpenedAccountSet &set);
// After a failed open: a journal beside the set that cannot be told to be
// its own is put to the user (play it, or open the set without it; both
// files copied aside first). True when it was settled and the set may be
// opened again; otherwise *why is what to tell (empty when the user cancelled).
bool settleLeftJournal(const QString &path, QString *why);

// Start-up: opens the account set that Login.ini names, as the login window
// will, while the font configuration is still being read. Only when this
// copy of the program holds the running-copy lock; a set that cannot be
// opened is left for the window, which tells why.
void openLoginAccountAhead(const QString &programFolder);
// The set opened ahead for `path`, once; nothing for another path, or when
// none was opened or it has been moved or replaced since.
std::optional<OpenedAccountSet> takeLoginAccountAhead(const QString &path);
// Closes a set opened ahead and never taken.
void dropLoginAccountAhead();

} // namespace tq
