#include "platform/db/held_files.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <sys/stat.h>

namespace tq::db {

namespace {

QMutex &mutex() {
  static QMutex m;
  return m;
}

// Paths as opened, with the number of connections to each.
QHash<QString, int> &held() {
  static QHash<QString, int> h;
  return h;
}

bool sameFile(const struct stat &a, const QString &path) {
  struct stat b {};
  return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void HeldFiles::add(const QString &path) {
  QMutexLocker lock(&mutex());
  ++held()[path];
}

void HeldFiles::remove(const QString &path) {
  QMutexLocker lock(&mutex());
  auto it = held().find(path);
  if (it != held().end() && --it.value() <= 0)
    held().erase(it);
}

bool HeldFiles::isHeld(const QString &path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
    return false;
  QMutexLocker lock(&mutex());
  for (auto it = held().cbegin(); it != held().cend(); ++it)
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
      if (sameFile(st, it.key() + QLatin1String(suffix)))
        return true;
  return false;
}

} // namespace tq::db
