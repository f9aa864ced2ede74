#pragma once

#include <QString>

namespace tq::db {

// Every account set and template file keeps a rollback journal. SQLite's
// write-ahead log keeps its index in memory shared by the processes of one
// host; a set on a local disk may still be reached by another machine
// through an NFS or SMB export of its folder, whose copy would keep an index
// of its own and lose saves. The journal is therefore a property of the set,
// the same for every copy wherever it opens the file.
inline constexpr const char *kJournalModePragma = "PRAGMA journal_mode = DELETE";

// What the program does with a file, told by the file system it lies on.
enum class FileSystemUse {
  Local,   // a disk of this machine: written
  Network, // NFS or SMB through the system's own client, which pass
           // byte-range locks on to the server: written
  Refused, // FUSE (sshfs, bindfs, …) or unknown: its locks may hold on one
           // mount only, so two copies could both write; not written
};

struct FileSystem {
  unsigned long type = 0; // statfs's f_type; 0 when it could not be asked
  QString name;           // "ext4", "nfs", "fuse", or the number in hex
  FileSystemUse use = FileSystemUse::Refused;
};

// The file system of a statfs f_type.
FileSystem fileSystemOfType(unsigned long type);
// The file system `path` lies on (its folder's when the file is not there
// yet); one that cannot be asked is refused.
FileSystem fileSystemOf(const QString &path);
// Why the file at `path` is not written, for a file system that is refused.
QString refusedFileSystemMessage(const FileSystem &fs, const QString &path);

} // namespace tq::db
