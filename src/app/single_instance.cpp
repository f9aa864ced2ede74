#include "app/single_instance.h"

#include <QDir>
#include <QLockFile>

#include <unistd.h>

namespace tq {

SingleInstance::SingleInstance(const QString &lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath.isEmpty() ? defaultLockPath() : lockPath)) {
  lock_->setStaleLockTime(0); // only a lock whose process is gone is stale
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultLockPath() {
  // The user's runtime folder when the session has one; the lock file name
  // carries the user id, so a shared temporary folder serves as well.
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QDir(dir).exists())
    dir = QDir::tempPath();
  return QDir(dir).filePath(QStringLiteral("TalvorQuorvex-%1.lock").arg(getuid()));
}

bool SingleInstance::tryLock() {
  return lock_->isLocked() || lock_->tryLock(0);
}

bool SingleInstance::isLocked() const {
  return lock_->isLocked();
}

void SingleInstance::unlock() {
  lock_->unlock();
}

namespace {
std::unique_ptr<SingleInstance> &programLock() {
  static std::unique_ptr<SingleInstance> lock;
  return lock;
}
} // namespace

SingleInstance &SingleInstance::program() {
  if (!programLock())
    programLock() = std::make_unique<SingleInstance>();
  return *programLock();
}

void SingleInstance::setProgramLockPath(const QString &path) {
  programLock() = std::make_unique<SingleInstance>(path);
}

} // namespace tq
