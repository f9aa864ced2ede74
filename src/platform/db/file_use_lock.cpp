#include "platform/db/file_use_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace tq::db {

FileUseLock::~FileUseLock() {
  unlock();
}

FileUseLock::FileUseLock(FileUseLock &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileUseLock &FileUseLock::operator=(FileUseLock &&other) noexcept {
  if (this != &other) {
    unlock();
    fd_ = std::exchange(other.fd_, -1);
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

QString FileUseLock::lockPath(const QString &path) {
  // The same file reached through a link or another spelling shares one lock.
  const QFileInfo info(path);
  const QString file = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
  const QFileInfo real(file);
  return QDir(real.absolutePath()).filePath(QLatin1Char('.') + real.fileName() + QStringLiteral(".lock"));
}

bool FileUseLock::lock(const QString &path, Mode mode) {
  unlock();
  const QByteArray name = QFile::encodeName(lockPath(path));
  // Everyone who may open the account set must be able to lock it too.
  int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0)
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return true;
  int rc;
  while ((rc = ::flock(fd, (mode == Shared ? LOCK_SH : LOCK_EX) | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void FileUseLock::unlock() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

} // namespace tq::db
