#include "platform/db/held_files.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>

#include <sys/stat.h>
#include <unistd.h>

namespace tq::db {

namespace {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino; }
};

struct Held {
  int count = 0;
  // The file as SQLite opened it, kept since it may be moved or renamed.
  QList<FileId> files;
};

QMutex &mutex() {
  static QMutex m;
  return m;
}

// Paths as opened, with their connections' files.
QHash<QString, Held> &held() {
  static QHash<QString, Held> h;
  return h;
}

// Descriptors waiting for their file's last connection to go.
QList<QPair<int, FileId>> &waiting() {
  static QList<QPair<int, FileId>> w;
  return w;
}

bool idOf(const QString &path, FileId *id) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return false;
  *id = {st.st_dev, st.st_ino};
  return true;
}

bool heldLocked(const FileId &id) {
  for (auto it = held().cbegin(); it != held().cend(); ++it)
    if (it->files.contains(id))
      return true;
  return false;
}

} // namespace

void HeldFiles::add(const QString &path) {
  FileId id;
  const bool known = idOf(path, &id);
  QMutexLocker lock(&mutex());
  Held &h = held()[path];
  ++h.count;
  if (known)
    h.files << id;
}

void HeldFiles::remove(const QString &path) {
  FileId id;
  const bool known = idOf(path, &id);
  QMutexLocker lock(&mutex());
  auto it = held().find(path);
  if (it == held().end())
    return;
  if (--it->count <= 0) {
    held().erase(it);
  } else if (known && it->files.contains(id)) {
    it->files.removeOne(id);
  } else if (!it->files.isEmpty()) {
    // Moved since: which connection went is not known, so its file is
    // kept as held until the last one of this path goes.
  }
  auto &w = waiting();
  for (qsizetype i = w.size() - 1; i >= 0; --i)
    if (!heldLocked(w.at(i).second)) {
      ::close(w.at(i).first);
      w.removeAt(i);
    }
}

bool HeldFiles::isHeld(const QString &path) {
  FileId id;
  if (path.isEmpty() || !idOf(path, &id))
    return false;
  QMutexLocker lock(&mutex());
  if (heldLocked(id))
    return true;
  for (auto it = held().cbegin(); it != held().cend(); ++it)
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
      FileId beside;
      if (idOf(it.key() + QLatin1String(suffix), &beside) && beside == id)
        return true;
    }
  return false;
}

void HeldFiles::closeWhenFree(int fd) {
  struct stat st {};
  if (fd < 0)
    return;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return;
  }
  const FileId id{st.st_dev, st.st_ino};
  QMutexLocker lock(&mutex());
  if (heldLocked(id))
    waiting() << qMakePair(fd, id);
  else
    ::close(fd);
}

} // namespace tq::db
