#include "platform/db/left_files.h"

#include "platform/db/held_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tq::db {

namespace {

const char *const kBesideSuffixes[] = {"-wal", "-shm", "-journal"};

} // namespace

WritingMark::WritingMark(const QString &path)
    : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ >= 0)
    ::flock(fd_, LOCK_EX | LOCK_NB);
}

WritingMark::~WritingMark() {
  if (fd_ >= 0)
    ::close(fd_);
}

void removeSqliteFiles(const QString &path) {
  QFile::remove(path);
  for (const char *suffix : kBesideSuffixes)
    QFile::remove(path + QLatin1String(suffix));
}

void removeLeftFiles(const QString &folder, const QRegularExpression &names) {
  const QDir dir(folder);
  // The files SQLite keeps beside one count as that file's, also when the
  // file itself is already gone.
  QSet<QString> left;
  for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QString base = name;
    for (const char *suffix : kBesideSuffixes)
      if (base.endsWith(QLatin1String(suffix))) {
        base.chop(int(qstrlen(suffix)));
        break;
      }
    if (names.match(base).hasMatch())
      left.insert(dir.filePath(base));
  }
  for (const QString &path : left) {
    if (HeldFiles::isHeld(path))
      continue;
    if (!QFileInfo::exists(path)) {
      removeSqliteFiles(path);
      continue;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
      continue;
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (unused)
      removeSqliteFiles(path);
    ::close(fd);
  }
}

QString temporaryPathBeside(const QString &target) {
  const QFileInfo info(target);
  return info.absoluteDir().filePath(
      QStringLiteral(".%1.%2.tmp").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
}

void removeLeftTemporaries(const QString &folder) {
  static const QRegularExpression names(QStringLiteral(R"(^\..+\.[0-9a-f]{32}\.tmp$)"));
  removeLeftFiles(folder, names);
}

} // namespace tq::db
