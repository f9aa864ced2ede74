#pragma once

#include <QString>

struct sqlite3;

namespace tq::db {

// SQLite plays a rollback journal it finds beside a file (a "-journal" a
// program left that stopped mid-save) into that file at its next open, and
// a WAL beside a file in WAL mode, without asking whose they are: another
// file that had the name, or one copied there, would be rewritten with
// its pages. A file of ours carries a mark in its header (the user-version
// field): given at its first writable open, and anew by every save of
// ours inside the save's own transaction (markSave). The mark says which
// set and which save: the file tells which save its hot journal must come
// from, so that a journal of a copy of the set (one cp made, a backup
// restored over it, a twin saved meanwhile) is told apart from its own.

enum class JournalTrouble {
  None,       // nothing SQLite would play, the file's own journal, or one that changes nothing
  NotAFile,   // a pipe, a device or a folder at the journal's name
  NotItsOwn,  // another file's, or of another save than the file's last
  CannotTell, // nothing in it says whose it is, and playing it would change the file
};

struct JournalJudgement {
  JournalTrouble trouble = JournalTrouble::None;
  QString journal; // the journal or WAL judged
};

// Called before SQLite opens `path`: whether SQLite may open it with what
// lies beside it. Both files are left as they are. The journal is read
// with bounded memory, as SQLite plays it.
JournalJudgement judgeJournals(const QString &path);
// judgeJournals' answer as the message that tells why the file is not
// opened and what to do; empty when SQLite may open it.
QString strangeJournalTrouble(const QString &path);
QString strangeJournalMessage(const QString &journal, JournalTrouble trouble);

// What the administrator is asked about a journal that cannot be told to be
// the file's own: play it, or open the file without it.
QString leftJournalQuestion(const QString &journal);
// Keeps the file and its journal aside (".留存" and the time after their
// names: the file copied; the journal copied and then played into the file
// (`play`), or moved aside whole). Refused, with nothing changed, while
// another copy has the file open or once the journal is no longer one that
// cannot be told. On failure *error says why; nothing is changed when the
// copies failed.
bool keepJournalAside(const QString &journal, bool play, QString *error);

// Gives the connection's write transaction its mark: page 1 is journaled
// (which opens the journal), then gets the salt SQLite drew for this
// journal in its user-version field. SQLite's result code.
int markSave(sqlite3 *h);
// Before a commit: the mark again, where a statement since set the field
// otherwise (a savepoint rolled back, a PRAGMA).
int confirmSaveMark(sqlite3 *h);

// A new identity for a file: random, never 0 (0 is a file without one).
int newFileIdentity();

// Gives the file of connection `h` a mark when it has none (a set shipped
// without, or one an older version made), at its first writable open;
// SQLite's result code.
int giveIdentityIfNone(sqlite3 *h);

} // namespace tq::db
