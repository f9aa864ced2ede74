#include "platform/db/file_use_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace tq::db {

QString FileUseLock::hardLinksMessage() {
  return QStringLiteral("此账套文件有多个硬链接（同一文件的几个名字），从不同的名字同时使用会损坏账套，"
                        "不能打开或替换。请只保留一个名字后再试。");
}

QString FileUseLock::linkedLockMessage(const QString &lock) {
  return QStringLiteral("账套文件旁的锁文件“%1”是一个链接，不能使用。请删除它后再试。").arg(lock);
}

namespace {

QString cannotLockMessage(const QString &lock, int err) {
  QString why;
  switch (err) {
  case EACCES:
  case EPERM:
    why = QStringLiteral("没有权限");
    break;
  case EROFS:
    why = QStringLiteral("磁盘是只读的");
    break;
  case ENOLCK:
  case EOPNOTSUPP:
    why = QStringLiteral("文件系统不支持加锁");
    break;
  default:
    why = QString::fromLocal8Bit(std::strerror(err));
  }
  return QStringLiteral("无法锁定账套文件（锁文件“%1”：%2），为免丢失数据，不能打开或替换它。")
      .arg(lock, why);
}

// Whoever may write the account set may lock it for writing; whoever may
// only read it may take a shared lock, which a read-only descriptor can.
mode_t lockModeFor(mode_t setMode) {
  mode_t mode = 0;
  for (const int shift : {6, 3, 0}) {
    if (setMode & (S_IWOTH << shift))
      mode |= (S_IROTH | S_IWOTH) << shift;
    else if (setMode & (S_IROTH << shift))
      mode |= S_IROTH << shift;
  }
  return mode;
}

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

FileUseLock::~FileUseLock() {
  unlock();
}

FileUseLock::FileUseLock(FileUseLock &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}

FileUseLock &FileUseLock::operator=(FileUseLock &&other) noexcept {
  if (this != &other) {
    unlock();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::move(other.error_);
  }
  return *this;
}

QString FileUseLock::replacingMessage() {
  return QStringLiteral("账套文件正在被另一个运行中的程序恢复或替换，请稍后再试。");
}

QString FileUseLock::inUseMessage() {
  return QStringLiteral(
      "另一个运行中的程序正在使用此账套文件，不能替换它。请先在那里关闭此账套，或另选文件名！");
}

QString FileUseLock::realPath(const QString &path) {
  QString file = QFileInfo(path).absoluteFilePath();
  // A link to a file not made yet still names where it will be.
  for (int hops = 0; hops < 40 && QFileInfo(file).isSymLink(); ++hops)
    file = QFileInfo(file).symLinkTarget();
  const QFileInfo info(file);
  if (info.exists())
    return info.canonicalFilePath();
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

QString FileUseLock::lockPath(const QString &path) {
  const QFileInfo real(realPath(path));
  return QDir(real.absolutePath()).filePath(QLatin1Char('.') + real.fileName() + QStringLiteral(".lock"));
}

bool FileUseLock::refuse(const QString &why) {
  unlock();
  error_ = why;
  return false;
}

bool FileUseLock::lock(const QString &path, Mode mode) {
  unlock();
  error_.clear();
  const QByteArray file = QFile::encodeName(realPath(path));
  const QString lockName = lockPath(path);
  const QByteArray name = QFile::encodeName(lockName);

  struct stat set {};
  const bool exists = ::stat(file.constData(), &set) == 0;
  if (exists && S_ISREG(set.st_mode) && set.st_nlink > 1)
    return refuse(hardLinksMessage());
  // Without saves, nothing of this copy can be lost by a replacement.
  const auto notNeeded = [&] {
    return mode == Shared && exists && ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0;
  };

  struct stat st {};
  if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
    return refuse(linkedLockMessage(lockName));
  // Non-blocking, so that a pipe put in its place cannot hang the open.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0666);
  int err = errno;
  if (fd < 0) {
    fd = ::open(name.constData(), O_RDONLY | flags);
    // Not there and not to be made: why it could not be made.
    if (fd < 0 && errno != ENOENT)
      err = errno;
  }
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
    err = EPERM;
  }
  if (fd < 0) {
    if (err == ELOOP)
      return refuse(linkedLockMessage(lockName));
    return notNeeded() || refuse(cannotLockMessage(lockName, err));
  }
  // Its mode follows the account set's, not the umask of whoever made it,
  // so that every user who may write the set can also lock it.
  if (exists && (st.st_uid == ::geteuid() || ::geteuid() == 0)) {
    if (st.st_gid != set.st_gid && ::fchown(fd, uid_t(-1), set.st_gid) != 0) {
      // Not a member of that group: the mode still follows.
    }
    if ((st.st_mode & 07777) != lockModeFor(set.st_mode))
      ::fchmod(fd, lockModeFor(set.st_mode));
  }

  int rc;
  while ((rc = ::flock(fd, (mode == Shared ? LOCK_SH : LOCK_EX) | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return refuse(mode == Shared ? replacingMessage() : inUseMessage());
    return notNeeded() || refuse(cannotLockMessage(lockName, err));
  }
  fd_ = fd;

  // The lock is for the file found above: one replaced or given a second
  // name meanwhile is not the file it guards.
  struct stat now {};
  const bool there = ::stat(file.constData(), &now) == 0;
  if (exists && (!there || !sameFile(set, now)))
    return refuse(mode == Shared ? replacingMessage() : inUseMessage());
  if (there && S_ISREG(now.st_mode) && now.st_nlink > 1)
    return refuse(hardLinksMessage());
  return true;
}

void FileUseLock::unlock() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

} // namespace tq::db
