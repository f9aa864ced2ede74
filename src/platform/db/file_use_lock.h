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
//
// The lock is for the file, not for one of its names: links are followed
// to the file's one real name, and a file with more than one hard link is
// refused (SQLite keeps its journal beside the name it was opened by, so
// two names of one file would damage it).
class FileUseLock {
public:
  enum Mode { Shared, Exclusive };

  FileUseLock() = default;
  ~FileUseLock();
  FileUseLock(const FileUseLock &) = delete;
  FileUseLock &operator=(const FileUseLock &) = delete;
  FileUseLock(FileUseLock &&other) noexcept;
  FileUseLock &operator=(FileUseLock &&other) noexcept;

  // Takes the lock for `path` without waiting. False, with error() saying
  // why, when another holder is in the way, when the file has more than
  // one hard link, or when the lock cannot be taken at all (the companion
  // is a link or cannot be opened). A lock that cannot be taken never
  // counts as taken, except that a shared lock is not needed on a file
  // this user cannot write: nothing saved there can be lost.
  bool lock(const QString &path, Mode mode);
  void unlock();
  bool isLocked() const { return fd_ >= 0; }
  // Why the last lock() failed, in words the user reads.
  QString error() const { return error_; }

  // Why a shared lock was refused: the file is being replaced.
  static QString replacingMessage();
  // Why an exclusive lock was refused: another running copy uses the file.
  static QString inUseMessage();
  // Why a file with more than one hard link is neither opened nor replaced.
  static QString hardLinksMessage();
  // Why a companion that is a link is not used.
  static QString linkedLockMessage(const QString &lock);

  // The file `path` names, links followed, also when it is not there yet.
  static QString realPath(const QString &path);
  // The companion file of `path`.
  static QString lockPath(const QString &path);

private:
  bool refuse(const QString &why);

  int fd_ = -1;
  QString error_;
};

} // namespace tq::db
