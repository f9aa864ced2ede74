#pragma once

#include <QString>

#include <sys/types.h>

#include <memory>

namespace tq::db {

// Tells a whole-file replacement (a restore, a new account set over an old
// one) whether another running copy of the program has the file open, and
// a copy that opens a file whether it is being replaced or used through
// another name.
//
// The claim belongs to the file itself, not to a name: it is a set of
// open-file-description locks on bytes of the account-set file that SQLite
// never locks, taken through a descriptor of that file. No rename, move,
// deleted or extra name, link or mount separates it from the file, and the
// kernel drops it with the process, so a copy that was killed holds
// nothing. Every copy that has the file open holds a shared claim, tagged
// with the folder entry it opened the file by; whoever replaces the file
// claims the file for replacing and then looks for holders, and a copy
// that opens it claims it and then looks for replacers and for holders
// under another name, so that of two who meet at least one sees the other.
//
// The descriptor stays open for as long as the lock is held, and is closed
// only once no SQLite connection of this process has the file open:
// closing any descriptor of a file drops every POSIX lock the process
// holds on it, SQLite's among them.
//
// A file on a file system whose locks may hold on one mount only (FUSE,
// unknown ones) is refused, so that the claim engages wherever a file is
// written.
//
// On an overlay mount the file has a second name, in the overlay's upper
// folder (a container's folder and the host's), and locks taken through
// the one are not seen through the other: a copy using the merged name
// also locks the upper file, tagged as used through the overlay, so that
// a copy using either name meets it. A file found only in a lower layer is
// copied up first, so that every name that writes it reaches that one
// file; where the upper file is out of reach, the file is refused.
//
// A file with more than one hard link, or one used by another copy
// through another folder entry (a bind mount of the file), is refused:
// SQLite keeps its journal beside the name a file was opened by, so two
// names of one file in use at once would damage it. For the same reason a
// copy holding a file also claims its name, in a lock on the folder tagged
// with the file: another file moved or copied onto that name is not opened
// while the first is still used by a running copy.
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
  // one hard link or is used through another name, or when the lock cannot
  // be taken at all (the file cannot be opened, the file system does not
  // lock). A lock that cannot be taken never counts as taken. An exclusive
  // lock where no file is yet is taken: nobody can hold what is not there,
  // and guards() tells whether a file has appeared since.
  bool lock(const QString &path, Mode mode);
  void unlock();
  bool isLocked() const { return fd_ >= 0 || absent_; }
  // Whether `path` still names the file this lock is on (for an exclusive
  // lock taken where no file was: that there is still none).
  bool guards(const QString &path) const;
  // For a shared lock: claims the file also for rewriting it whole (a
  // compaction), as an exclusive lock does. False, with error() saying why,
  // while another running copy has it open or replaces it, or when `path`
  // no longer names the file. Held until releaseWhole() or unlock().
  bool claimWhole(const QString &path);
  void releaseWhole();

  // Why the last lock() or claimWhole() failed, in words the user reads.
  QString error() const { return error_; }

  // Why a shared lock was refused: the file is being replaced.
  static QString replacingMessage();
  // Why an exclusive lock was refused: another running copy uses the file.
  static QString inUseMessage();
  // Why claimWhole() was refused: another running copy has the set open.
  static QString inUseWholeMessage();
  // Why a file with more than one hard link is neither opened nor replaced.
  static QString hardLinksMessage();
  // Why a file another copy uses under another name is not opened.
  static QString otherNameMessage();
  // Why a file put at the name of a file another copy still uses is not
  // opened: SQLite would take that file's journal for its own.
  static QString otherFileMessage();
  // Why a file is not opened beside a WAL another file left at its name.
  static QString walOfAnotherMessage(const QString &file);
  // Why a file on an overlay whose upper file cannot be reached is refused.
  static QString overlayMessage(const QString &file);
  // An overlay mounted read-only (or with no upper folder at all): nothing
  // can be saved through it.
  static QString readOnlyOverlayMessage(const QString &file);
  // Why the lock could not be taken at all (errno `err` on `file`).
  static QString cannotLockMessage(const QString &file, int err);

  // The file `path` names, links followed, also when it is not there yet.
  static QString realPath(const QString &path);

  // Run, when set, after a replacer has claimed the file and before it
  // looks for holders (tests meet the two steps there).
  using Step = void (*)();
  static Step &betweenClaimAndLook();

private:
  bool refuse(const QString &why);
  // Claims the replacing byte, then looks for others; why not, or empty.
  // `inUse` is what a use by another copy is told as.
  QString claimReplacing(int fd, const QString &file, const QString &inUse);
  bool lockShared(int fd, const QString &file);
  bool lockExclusive(int fd, const QString &file);
  // Claims the name the file is used by, in its folder, for this file.
  bool claimName(const QString &file);
  // False when a program uses a WAL beside the name for another file.
  bool noOtherFilesWal(const QString &file) const;
  // False when a WAL another file left lies beside the name.
  bool noWalLeftByAnother(const QString &file) const;
  // Locks the upper file of `file`, which lies on an overlay, too.
  bool lockUpper(const QString &file, Mode mode);

  int fd_ = -1;
  int folderFd_ = -1;
  bool absent_ = false;
  QString error_;
  // Mixed into the name bytes: set for the upper file of an overlay's file.
  quint64 nameSalt_ = 0;
  std::unique_ptr<FileUseLock> upper_;
  QString upperPath_;
};

} // namespace tq::db
