#pragma once

#include <QString>

struct sqlite3;

namespace tq::db {

// SQLite plays a rollback journal it finds beside a file (a "-journal" a
// program left that stopped mid-save) into that file at its next open, and
// a WAL beside a file in WAL mode, without asking whose they are: another
// file that had the name, or one copied there, would be rewritten with
// its pages. A file of ours carries an identity of its own in its header
// (the user-version field, given at its first writable open), and every
// journal that holds page 1 holds that identity as it was.
//
// Called before SQLite opens `path`. Empty when SQLite may open it: no
// journal lies beside it that SQLite would play, or the one there is the
// file's own, or playing it would change nothing in the file. Otherwise
// why it must not be opened, naming the journal; both files are left as
// they are. The journal is read with bounded memory, and a damaged one is
// left to SQLite wherever SQLite would play nothing of it.
QString strangeJournalTrouble(const QString &path);

// The message for a journal that is another file's (`known`) or that
// cannot be told to be this file's own.
QString strangeJournalMessage(const QString &journal, bool known);

// A new identity for a file: random, never 0 (0 is a file without one).
int newFileIdentity();

// Gives the file of connection `h` an identity when it has none (one an
// older version made), at its first writable open; SQLite's result code.
int giveIdentityIfNone(sqlite3 *h);

} // namespace tq::db
