#include "app/single_instance.h"

#include <QDir>
#include <QLockFile>

#include <unistd.h>

namespace tq {

SingleInstance::SingleInstance(const QString &lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath.isEmpty() ? defaultLockPath() : lockPath)) {
  lock_->setStaleLockTime(0); // only a lock whose process is gone is stale
}

SingleInstance::~SingleInstance() {
  finishStarted();
}

QString SingleInstance::defaultLockPath() {
  // The user's runtime folder when the session has one; the lock file name
  // carries the user id, so a shared temporary folder serves as well.
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QDir(dir).exists())
    dir = QDir::tempPath();
  return QDir(dir).filePath(QStringLiteral("TalvorQuorvex-%1.lock").arg(getuid()));
}

void SingleInstance::startTryLock() {
  finishStarted();
  if (lock_->isLocked())
    return;
  QLockFile *const lock = lock_.get();
  started_ = std::async(std::launch::async, [lock] { return lock->tryLock(0); });
}

void SingleInstance::finishStarted() const {
  if (started_.valid())
    started_.get(); // the lock's own state holds the answer
}

bool SingleInstance::tryLock() {
  finishStarted();
  return lock_->isLocked() || lock_->tryLock(0);
}

bool SingleInstance::isLocked() const {
  finishStarted();
  return lock_->isLocked();
}

void SingleInstance::unlock() {
  finishStarted();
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
