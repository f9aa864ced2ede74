#pragma once

#include <QString>

namespace tq::db {

// SQLite's write-ahead log keeps its index in shared memory, which works
// only for processes on one host: two desktops using one account set on a
// network share would each see their own index and corrupt the file. Such
// files use the rollback journal; local disks keep the WAL.
enum class JournalMode { Wal, Rollback };

// The mode for a file system, told by statfs's f_type.
JournalMode journalModeForFileSystem(unsigned long fileSystemType);
// The mode for the file at path (its folder when the file is not there yet);
// a file system that cannot be asked keeps the WAL.
JournalMode journalModeFor(const QString &path);
// The PRAGMA that sets the mode.
const char *journalModePragma(JournalMode mode);

} // namespace tq::db
