/*
 * Replaces files as a whole by writing a temporary beside the target, flushing it and renaming it
 * into place, and clears away temporaries whose writers are gone. An flock joins the two halves: a
 * writer locks its temporary while it works, and the cleanup deletes an existing match only when
 * it can take that lock itself and HeldFiles does not report the file as held. writeWholeFile()
 * runs the cleanup before it makes its own temporary.
 */
#include "platform/db/left_files.h"

#include "platform/db/held_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tq::db {

namespace {

const char *const kBesideSuffixes[] = {"-wal", "-shm", "-journal"};

bool syncPath(const QString &path, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

} // namespace

bool syncFile(const QString &path) {
  return syncPath(path, O_RDONLY);
}

bool syncFolder(const QString &folder) {
  return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

// A file that cannot be opened leaves fd_ negative, and the mark then does nothing.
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
    // "x.tmp-wal" is matched as "x.tmp", and the set folds a file and its companions into one
    // entry.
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
    // Must come before the open below: closing that descriptor would drop the POSIX locks a
    // connection of this process holds on the file.
    if (HeldFiles::isHeld(path))
      continue;
    // Only companions are left, so there is no file whose lock could be asked.
    if (!QFileInfo::exists(path)) {
      removeSqliteFiles(path);
      continue;
    }
    // O_NOFOLLOW makes the open fail on a link, which is then skipped.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
      continue;
    // An flock belongs to the open file, not the process, so a writer in this same process also
    // makes this fail. The lock is held until the removal is done.
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (unused)
      removeSqliteFiles(path);
    ::close(fd);
  }
}

namespace {

long longestName(const QString &folder) {
  const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
  return max > 0 ? max : NAME_MAX;
}

} // namespace

QString temporaryPathBeside(const QString &target) {
  const QFileInfo info(target);
  const QString tail = QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
  // A name near the limit stays writable: the hidden name gives up the end
  // of the name, never the mark that tells it as ours, and leaves room for
  // the suffix a save file of Qt's adds to it.
  constexpr long kSaveFileSuffix = 8;
  // With a limit of 255 bytes and a tail of 37, the name may keep 255 - 37 - 1 - 8 = 209 bytes;
  // the 1 is the leading dot.
  const long room =
      longestName(info.absolutePath()) - long(QFile::encodeName(tail).size()) - 1 - kSaveFileSuffix;
  QString name = info.fileName();
  // The size is measured in encoded bytes but cut in UTF-16 units, so a surrogate pair goes as a
  // whole.
  while (!name.isEmpty() && long(QFile::encodeName(name).size()) > room)
    name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
  return info.absoluteDir().filePath(QLatin1Char('.') + name + tail);
}

WriteFailure targetProblem(const QString &target) {
  const QFileInfo info(target);
  if (info.isDir())
    return {EISDIR, target};
  if (long(QFile::encodeName(info.fileName()).size()) > longestName(info.absolutePath()))
    return {ENAMETOOLONG, target};
  return {};
}

void removeLeftTemporaries(const QString &folder) {
  // Earlier workbook exports used 8 hex digits.
  static const QRegularExpression names(QStringLiteral(R"(^\..+\.([0-9a-f]{32}|[0-9a-f]{8})\.tmp$)"));
  removeLeftFiles(folder, names);
}

int writeAll(int fd, const char *data, qint64 size) {
  // A write may take fewer bytes than asked, so each round goes on from `done`.
  for (qint64 done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size_t(std::min<qint64>(size - done, 1 << 30)));
    if (n > 0)
      done += n;
    else if (n == 0)
      return EIO;
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

WriteFailure writeWholeFile(const QString &target, const char *data, qint64 size) {
  return writeWholeFile(target, [data, size](int fd) { return writeAll(fd, data, size); });
}

WriteFailure writeWholeFile(const QString &target, const std::function<int(int fd)> &write) {
  const QString folder = QFileInfo(target).absolutePath();
  if (const WriteFailure problem = targetProblem(target))
    return problem;
  removeLeftTemporaries(folder);
  const QString temp = temporaryPathBeside(target);
  const QByteArray name = QFile::encodeName(temp);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return {errno, folder};
  // The mark of a running writer (see removeLeftFiles()).
  ::flock(fd, LOCK_EX | LOCK_NB);
  int err = write(fd);
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (!err && ::fsync(fd) != 0)
    err = errno;
  if (::close(fd) != 0 && !err)
    err = errno;
  if (!err && ::rename(name.constData(), QFile::encodeName(target).constData()) != 0) {
    // Saved first, because unlink may overwrite errno.
    err = errno;
    ::unlink(name.constData());
    return {err, target};
  }
  if (err) {
    ::unlink(name.constData());
    return {err, target};
  }
  syncFolder(folder);
  return {};
}

} // namespace tq::db
