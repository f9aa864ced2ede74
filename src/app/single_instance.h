#pragma once

#include <QString>

#include <future>
#include <memory>

class QLockFile;

namespace tq {

// One running copy of the program per user: a lock file in the user's
// runtime folder, held while the program runs. A lock left by a copy that
// ended without removing it is taken over.
class SingleInstance {
public:
  // lockPath empty: the user's lock of this program.
  explicit SingleInstance(const QString &lockPath = QString());
  ~SingleInstance();
  SingleInstance(const SingleInstance &) = delete;
  SingleInstance &operator=(const SingleInstance &) = delete;

  // Starts taking the lock on a thread of its own: the lock file is written
  // to disk and synced, which can take longer than building the login
  // window, so the two go on together. The next call below waits for it.
  void startTryLock();
  // Takes the lock; false when another running copy holds it.
  bool tryLock();
  bool isLocked() const;
  void unlock();

  static QString defaultLockPath();

  // The lock of this run, shared by every check of the program.
  static SingleInstance &program();
  // Gives the program lock another path (tests); the lock held so far is
  // released.
  static void setProgramLockPath(const QString &path);

private:
  // The answer of a lock started by startTryLock, once.
  void finishStarted() const;

  std::unique_ptr<QLockFile> lock_;
  mutable std::future<bool> started_;
};

} // namespace tq
