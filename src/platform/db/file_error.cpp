/*
 * Puts failed file operations into Chinese words and judges whether the disks have room for a
 * VACUUM. The wording for errno values is the base; the text for SQLite codes goes from the exact
 * extended code to the primary code and then falls back on errno. The sentences carry no final
 * full stop, so that a caller can add one or join them to more text. Where SQLite's code and errno
 * give nothing better to say, the result is empty and the caller supplies other words.
 */
#include "platform/db/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tq::db {

namespace {

// The folder SQLite puts its temporary files in, as its unix VFS picks it.
QString sqliteTemporaryFolder() {
  // The order matters: the first folder that exists and is writable wins, and a variable naming an
  // unusable one is passed over. It has to match SQLite's order, or the space of the wrong disk is
  // measured.
  for (const char *var : {"SQLITE_TMPDIR", "TMPDIR"}) {
    const QByteArray dir = qgetenv(var);
    if (!dir.isEmpty() && QFileInfo(QFile::decodeName(dir)).isDir() &&
        QFileInfo(QFile::decodeName(dir)).isWritable())
      return QFile::decodeName(dir);
  }
  for (const char *dir : {"/var/tmp", "/usr/tmp", "/tmp"})
    if (QFileInfo(QLatin1String(dir)).isDir() && QFileInfo(QLatin1String(dir)).isWritable())
      return QLatin1String(dir);
  // Empty means no usable folder: vacuumHasRoom then answers no, and vacuumFullText names the
  // file's own disk.
  return {};
}

// SQLite opens a file it may not create read-only instead, and reports why
// that failed: the file is not there. Its folder tells why it could not be
// made.
QString creationRefusal(const QString &path) {
  const QString folder = QFileInfo(path).absolutePath();
  // Has an answer only when the file is missing, its folder exists and that folder refuses
  // writing. The access call stands last so that the errno read next is its own.
  if (QFileInfo::exists(path) || !QFileInfo(folder).isDir() ||
      ::access(QFile::encodeName(folder).constData(), W_OK) == 0)
    return {};
  if (errno == EROFS)
    return fileErrorText(EROFS, path);
  return QStringLiteral("“%1”所在的文件夹是只读的，不能在其中建立文件").arg(QDir::toNativeSeparators(path));
}

} // namespace

// Takes the error as an argument because errno may be overwritten by calls made between the
// failure and this text.
QString fileErrorText(int err, const QString &path) {
  const QString where = QDir::toNativeSeparators(path);
  switch (err) {
  case ENOSPC:
    return QStringLiteral("磁盘空间不足（“%1”所在的磁盘已满）").arg(where);
  case EDQUOT:
    return QStringLiteral("磁盘配额已用完（“%1”所在的磁盘上此用户的空间已用完）").arg(where);
  case EFBIG:
    return QStringLiteral("“%1”超过了允许的文件大小").arg(where);
  case EROFS:
    return QStringLiteral("“%1”所在的磁盘是只读的").arg(where);
  case EBUSY:
    return QStringLiteral("“%1”正被系统占用（设备或资源忙，例如它是一个挂载点）").arg(where);
  case ETXTBSY:
    return QStringLiteral("“%1”正被占用").arg(where);
  case EACCES:
  case EPERM:
    return QStringLiteral("没有权限访问“%1”").arg(where);
  case ENOENT:
    return QStringLiteral("“%1”不存在").arg(where);
  case ENOTDIR:
    return QStringLiteral("“%1”的路径中有一项不是文件夹").arg(where);
  case EISDIR:
    return QStringLiteral("“%1”是一个文件夹").arg(where);
  case ELOOP:
    return QStringLiteral("“%1”是一个链接，或链接过多").arg(where);
  case ENAMETOOLONG:
    return QStringLiteral("“%1”的名字太长").arg(where);
  case EIO:
    return QStringLiteral("读写“%1”时磁盘出错").arg(where);
  case ENXIO:
  case ENODEV:
    return QStringLiteral("“%1”不是普通文件（是管道或设备）").arg(where);
  case EMFILE:
  case ENFILE:
    return QStringLiteral("打开的文件太多，无法打开“%1”").arg(where);
  case ENOMEM:
    return QStringLiteral("内存不足，无法处理“%1”").arg(where);
  case EXDEV:
    return QStringLiteral("“%1”与临时文件不在同一个磁盘上").arg(where);
  case EEXIST:
    return QStringLiteral("“%1”已存在").arg(where);
  default:
    // strerror answers in the locale's encoding, hence fromLocal8Bit.
    return QStringLiteral("“%1”：%2").arg(where, QString::fromLocal8Bit(std::strerror(err)));
  }
}

// The reason is told of the folder, not the target: EACCES for /a/b says that b cannot be written
// because there is no permission for /a.
QString cannotWriteText(const QString &target, int err) {
  return QStringLiteral("无法写入文件“%1”：%2")
      .arg(QDir::toNativeSeparators(target), fileErrorText(err, QFileInfo(target).absolutePath()));
}

// `err` is the system's errno for the failure, 0 when there is none. An empty result sends the
// caller to other words, as backupInto does with SQLite's own message.
QString sqliteWriteErrorText(int sqliteCode, int err, const QString &path) {
  const QString where = QDir::toNativeSeparators(path);
  // Exact codes come first because the primary code merges them: SQLITE_READONLY_DIRECTORY is
  // 1544, and 1544 & 0xff is 8, plain SQLITE_READONLY.
  switch (sqliteCode) {
  case SQLITE_READONLY_CANTINIT:
  case SQLITE_READONLY_RECOVERY:
  case SQLITE_READONLY_CANTLOCK:
    return QStringLiteral("“%1”旁 SQLite 的日志文件（-wal、-shm）是只读的，请检查它们的访问权限").arg(where);
  case SQLITE_READONLY_DIRECTORY:
    return QStringLiteral("“%1”所在的文件夹不允许写入，SQLite 无法在那里建立日志文件").arg(where);
  case SQLITE_READONLY_ROLLBACK:
    return QStringLiteral("“%1”上次保存到一半（旁边留有日志文件），须先在能写入的地方打开一次，才能恢复完整")
        .arg(where);
  // Must be handled before the I/O test below: its primary code is SQLITE_IOERR too, and the user
  // would not learn that the save is in the file.
  case SQLITE_IOERR_DELETE_NOENT:
    // SQLite removes the journal last, once the save is written into the
    // file and flushed to the disk: only the removal failed.
    return QStringLiteral(
               "这次保存已写进“%1”，不必再保存一次；但保存时它旁边 SQLite 的日志文件被别的程序删除了，"
               "请查明是哪个程序：没有这个日志，保存到一半时断电或程序被中止就无法复原")
        .arg(where);
  default:
    break;
  }
  // A journal beside the file that is taken away or changed while SQLite
  // uses it makes its reads and writes fail this way.
  if ((sqliteCode & 0xff) == SQLITE_IOERR && (err == EINVAL || err == ENOENT || err == ESTALE))
    return QStringLiteral("“%1”旁 SQLite 的日志文件（-journal、-wal、-shm）在使用中被删除或改动").arg(where);
  switch (sqliteCode & 0xff) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return QStringLiteral("“%1”正被其他程序使用，请关闭该程序或稍后再试").arg(where);
  case SQLITE_FULL:
    // A quota or a file size limit keeps its own words; any other errno, 0 included, is told as a
    // full disk.
    return fileErrorText(err == EDQUOT || err == EFBIG ? err : ENOSPC, path);
  case SQLITE_READONLY:
    // Not a matter of access rights: the file is no longer where it was opened, so "read-only"
    // would mislead.
    if (sqliteCode == SQLITE_READONLY_DBMOVED)
      return {};
    return err == EROFS ? fileErrorText(EROFS, path)
                        : QStringLiteral("“%1”是只读的").arg(QDir::toNativeSeparators(path));
  case SQLITE_CANTOPEN:
    // Asked before errno, which here may only say that the file is not there, left by the
    // read-only attempt.
    if (const QString why = creationRefusal(path); !why.isEmpty())
      return why;
    return err ? fileErrorText(err, path) : QString();
  case SQLITE_IOERR:
  case SQLITE_PERM:
    return err ? fileErrorText(err, path) : QString();
  default:
    return {};
  }
}

namespace {
// Returns -1 when the file system cannot be asked, which fails the "more than the file's size"
// test for a file of any size.
qint64 freeBytes(const QString &folder) {
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
    return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // give 4096000 bytes.
  return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}
} // namespace

// Both the file's folder and the temporary folder must have more free than the file's size;
// exactly as much is refused.
bool vacuumHasRoom(const QString &path) {
  const qint64 size = QFileInfo(path).size();
  const QString temp = sqliteTemporaryFolder();
  return !temp.isEmpty() && freeBytes(QFileInfo(path).absolutePath()) > size && freeBytes(temp) > size;
}

// Finds the file to name in an error: the first companion that is there but is not a readable
// regular file, or else `path` itself.
QString failedFileBeside(const QString &path) {
  for (const char *suffix : {"-journal", "-wal", "-shm"}) {
    const QFileInfo beside(path + QLatin1String(suffix));
    // exists() follows links and is false for one that leads nowhere, so isSymLink() is needed to
    // catch that case.
    if ((beside.exists() || beside.isSymLink()) && (!beside.isFile() || !beside.isReadable()))
      return beside.filePath();
  }
  return path;
}

QString vacuumFullText(const QString &path) {
  // When the file's own disk has room for a copy, the temporary folder's
  // disk is the full one.
  const QString temp = sqliteTemporaryFolder();
  struct statvfs fs {};
  // When the disk cannot be queried or no temporary folder is found, the file's own disk is named
  // below.
  if (!temp.isEmpty() && ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) == 0 &&
      qint64(fs.f_bavail) * qint64(fs.f_frsize) > QFileInfo(path).size())
    return fileErrorText(ENOSPC, temp) + QStringLiteral("（整理时临时文件写在这个文件夹中）");
  return fileErrorText(ENOSPC, path);
}

} // namespace tq::db
