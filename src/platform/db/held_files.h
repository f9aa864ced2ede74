#pragma once

#include <QString>

namespace tq::db {

// The SQLite files this process has connections to. Closing any descriptor
// of such a file (or of its -wal or -shm file) drops every POSIX lock the
// process holds on it, so code that reads files by a path it was given
// (pictures, settings) asks here first and leaves these alone, and a
// descriptor of such a file is closed only through closeWhenFree().
class HeldFiles {
public:
  // Called once SQLite has the file open, and after it has closed it.
  static void add(const QString &path);
  static void remove(const QString &path);
  // True when `path` (after symlinks) is a held file or one SQLite keeps
  // beside it.
  static bool isHeld(const QString &path);
  // Closes `fd` now when no connection of this process has its file open
  // (wherever the file has gone since it was opened), otherwise once the
  // last such connection is gone.
  static void closeWhenFree(int fd);
};

} // namespace tq::db
