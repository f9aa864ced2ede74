#pragma once

#include <QString>

namespace tq::db {

// Tells a whole-file replacement (a restore, a new account set over an old
// one) whether another running copy of the program has the file open.
// Every copy that opens an account set holds a shared lock on a small
// companion file beside it (".NAME.lock", never the database file itself:
// closing a descriptor of that would drop SQLite's own locks); whoever
// replaces the file takes the lock exclusively, without waiting, and
// refuses when it cannot. The locks go with the process, so a copy that
// was killed holds nothing.
class FileUseLock {
public:
  enum Mode { Shared, Exclusive };

  FileUseLock() = default;
  ~FileUseLock();
  FileUseLock(const FileUseLock &) = delete;
  FileUseLock &operator=(const FileUseLock &) = delete;
  FileUseLock(FileUseLock &&other) noexcept;
  FileUseLock &operator=(FileUseLock &&other) noexcept;

  // Takes the lock for `path` without waiting. False when another holder
  // is in the way. A folder where the companion cannot be made or opened
  // (read-only media) gives true without a lock: nothing can replace a
  // file there either.
  bool lock(const QString &path, Mode mode);
  void unlock();
  bool isLocked() const { return fd_ >= 0; }

  // Why a shared lock was refused: the file is being replaced.
  static QString replacingMessage();
  // Why an exclusive lock was refused: another running copy uses the file.
  static QString inUseMessage();

  // The companion file of `path`.
  static QString lockPath(const QString &path);

private:
  int fd_ = -1;
};

} // namespace tq::db
