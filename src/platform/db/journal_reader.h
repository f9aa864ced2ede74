#pragma once

#include <QtGlobal>

namespace tq::db {

// A rollback journal or a WAL read the way SQLite plays it into its file
// at the file's next open: what it would write, and whether doing so would
// change the file. Memory stays bounded by the journal's page count, never
// by its claims.
struct JournalRead {
  bool plays = false;        // SQLite would write some of it into the file (or cut or grow the file)
  quint32 pageSize = 0;      // the page size SQLite plays it with
  quint32 salt = 0;          // a rollback journal's first checksum salt, drawn afresh for each save
  quint32 originalPages = 0; // a rollback journal: the page count it cuts or grows the file to
  bool hasPage1 = false;
  unsigned char page1[100] = {}; // the last image of page 1 it writes (the one that stays)
  bool changesNothing = true;    // besides the change counter of page 1
};

// `file` is the file's descriptor, `filePageSize` the page size its header
// gives (a journal whose page size is 0 is played with it).
JournalRead readRollbackJournal(int journal, qint64 size, int file, qint64 fileSize, quint32 filePageSize);
JournalRead readWal(int wal, qint64 size, int file, qint64 fileSize);

bool readAt(int fd, void *buffer, qint64 n, qint64 at);
quint32 be32(const unsigned char *p);

} // namespace tq::db
