#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace tq::test {

// Puts this process, and the children it starts from then on, in a mount
// namespace of its own (once): what a test mounts then leaves the machine's
// mount table alone and goes with the process, even when it is killed.
// False where that is not allowed; a test that mounts then skips.
bool privateMounts();

// A FUSE mount of a folder (bindfs, locks passed on), as a desktop reaches a
// share through sshfs or the like, in this process's private mount
// namespace; undone when it ends. why() says why there is none. The bindfs
// daemon is this thread's child and is killed when the thread ends, also
// when the test is killed, so that nothing keeps serving the mount.
class FuseMount {
public:
  FuseMount(const QString &folder, const QString &at);
  ~FuseMount();
  FuseMount(const FuseMount &) = delete;
  FuseMount &operator=(const FuseMount &) = delete;

  QString why() const { return why_; }
  // The daemon serving the mount; -1 when there is none.
  pid_t daemon() const { return pid_; }

private:
  QString at_;
  QString why_;
  pid_t pid_ = -1;
};

// An overlay mount at `at` whose upper folder is `upper` (over an empty
// lower folder made beside `at`), in this process's private mount
// namespace, as a container shows a folder of the host; undone when it
// ends. No daemon serves it. why() says why there is none.
class OverlayMount {
public:
  OverlayMount(const QString &upper, const QString &at);
  ~OverlayMount();
  OverlayMount(const OverlayMount &) = delete;
  OverlayMount &operator=(const OverlayMount &) = delete;

  QString why() const { return why_; }

private:
  QString at_;
  QString why_;
};

// A folder on a disk that holds only so many bytes: a tmpfs of that size
// where this process may mount one (root, in its private mount namespace), otherwise an ordinary folder
// whose files this process cannot grow past that size while a
// FileSizeLimit is in force. Unmounted when it ends.
class SmallDisk {
public:
  explicit SmallDisk(qint64 bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;

  QString path() const { return dir_.path(); }
  QString file(const QString &name) const { return dir_.filePath(name); }
  // Whether the folder is a disk of its own that fills up as a whole (a
  // tmpfs); otherwise only each file's size is bounded.
  bool wholeDisk() const { return mounted_; }
  qint64 bytes() const { return bytes_; }
  // Remounts the disk read-only; false where it is no disk of its own.
  bool makeReadOnly();
  // Writes a file that takes the disk's last free block; false where it is
  // no disk of its own.
  bool fill();

  // Holds files to the disk's size while it lives when the folder is no
  // disk of its own; a write past it then fails instead of ending the
  // process. Nothing when the disk is a tmpfs.
  class FileSizeLimit {
  public:
    explicit FileSizeLimit(const SmallDisk &disk);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    bool set_ = false;
    rlimit old_{};
  };

private:
  QTemporaryDir dir_;
  qint64 bytes_;
  bool mounted_ = false;
};

} // namespace tq::test
