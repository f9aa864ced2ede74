#pragma once

#include <QString>

namespace tq::db {

// The SQLite files this process has connections to. Closing any descriptor
// of such a file (or of its -wal or -shm file) drops every POSIX lock the
// process holds on it, so code that reads files by a path it was given
// (pictures, settings) asks here first and leaves these alone.
class HeldFiles {
public:
  static void add(const QString &path);
  static void remove(const QString &path);
  // True when `path` (after symlinks) is a held file or one SQLite keeps
  // beside it.
  static bool isHeld(const QString &path);
};

} // namespace tq::db
