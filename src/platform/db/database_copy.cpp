#include "platform/db/database_copy.h"

#include "platform/db/database.h"
#include "platform/db/file_error.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace tq::db {

namespace {

// Every page of the main database of `from` into that of `to`, in one step.
int copyPages(sqlite3 *from, sqlite3 *to) {
  sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup)
    return sqlite3_errcode(to);
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Copies the main database of `from` into the file at `to` through SQLite's
// backup, which takes the destination's locks like any writer.
int backupInto(sqlite3 *from, const QString &to, QString *error) {
  sqlite3 *out = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(to).constData(), &out,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(out, Database::kDefaultBusyTimeoutMs);
    rc = copyPages(from, out);
  }
  if (rc != SQLITE_OK) {
    const QString why = out ? sqliteWriteErrorText(rc, sqlite3_system_errno(out), to) : QString();
    *error = !why.isEmpty() ? why + QStringLiteral("。")
             : out          ? QString::fromUtf8(sqlite3_errmsg(out))
                            : QStringLiteral("无法创建文件。");
  }
  sqlite3_close(out);
  return rc;
}

} // namespace

bool Database::copyTo(const QString &destination, bool overwrite) {
  if (!isOpen()) {
    setError(QStringLiteral("数据库未打开。"));
    return false;
  }
  if (passwordCheckPending() && !finishPasswordCheck())
    return false;
  const QFileInfo dest(destination);
  const bool existed = dest.exists();
  if (existed) {
    if (dest.canonicalFilePath() == QFileInfo(path()).canonicalFilePath()) {
      setError(QStringLiteral("不能复制到打开的文件本身。"));
      return false;
    }
    if (!overwrite) {
      setError(describe(OpenFailure::Exists));
      return false;
    }
  }
  // An existing SQLite file is replaced through SQLite, never removed: a
  // connection of this process or another program may hold it.
  QString why;
  int rc = backupInto(handle(), destination, &why);
  if (existed && (rc & 0xff) == SQLITE_NOTADB) {
    // Not a SQLite file, so nobody holds it as one; a stale WAL beside it
    // would be replayed onto the copy.
    for (const char *suffix : {"", "-wal", "-shm"})
      QFile::remove(destination + QLatin1String(suffix));
    rc = backupInto(handle(), destination, &why);
  }
  if (rc != SQLITE_OK) {
    setError(why);
    if (!existed)
      QFile::remove(destination);
    return false;
  }
  return true;
}

bool withSnapshot(Database &db, const std::function<bool(const char *, qint64)> &use, QString *error) {
  if (!db.isOpen() || !db.finishPasswordCheck()) {
    *error = db.isOpen() ? db.lastError() : QStringLiteral("数据库未打开。");
    return false;
  }
  // Room for the file as it is now, taken at once rather than grown page by
  // page; a file that grows meanwhile still fits up to the bound.
  const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
  const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
  const qint64 room = std::max<qint64>(pages * pageSize, 4096);
  sqlite3 *mem = nullptr;
  int rc = sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    auto *buffer = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(room)));
    // The buffer is SQLite's from here, also when this fails.
    rc = buffer ? sqlite3_deserialize(mem, "main", buffer, 0, room,
                                      SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE)
                : SQLITE_NOMEM;
  }
  if (rc == SQLITE_OK) {
    sqlite3_int64 limit = std::max<qint64>(room, qint64(1) << 31);
    sqlite3_file_control(mem, "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
    rc = copyPages(db.handle(), mem);
  }
  const unsigned char *bytes = nullptr;
  sqlite3_int64 size = 0;
  if (rc == SQLITE_OK) {
    bytes = sqlite3_serialize(mem, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!bytes)
      rc = SQLITE_NOMEM;
  }
  bool ok = rc == SQLITE_OK;
  if (!ok) {
    const int primary = rc & 0xff;
    *error = primary == SQLITE_NOMEM || primary == SQLITE_FULL
                 ? QStringLiteral("内存不足，无法复制数据文件。")
             : primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                 ? describe(OpenFailure::Locked)
                 : QStringLiteral("无法复制数据文件：") + QString::fromUtf8(sqlite3_errstr(rc));
  } else {
    ok = use(reinterpret_cast<const char *>(bytes), qint64(size));
  }
  sqlite3_close(mem);
  return ok;
}

namespace {

QString readFailure(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED
             ? describe(OpenFailure::Locked)
             : QStringLiteral("无法读取数据文件：") + QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

bool forEachRun(Database &db, const std::function<bool(qint64)> &start,
                const std::function<bool(const char *, qint64)> &use, const std::function<bool()> &whileHeld,
                QString *error) {
  if (!db.isOpen() || !db.finishPasswordCheck()) {
    *error = db.isOpen() ? db.lastError() : QStringLiteral("数据库未打开。");
    return false;
  }
  const auto fromSnapshot = [&] {
    return withSnapshot(
        db, [&](const char *bytes, qint64 size) { return start(size) && use(bytes, size) && whileHeld(); },
        error);
  };
  if (db.inTransaction() ||
      db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"),
                                                                          Qt::CaseInsensitive) == 0)
    return fromSnapshot();
  ReadTransaction held(db);
  // The first read takes the file's shared lock; no writer commits until it ends.
  const QVariant pages = db.scalar(QStringLiteral("PRAGMA page_count"));
  const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
  sqlite3_file *file = nullptr;
  if (!held.isActive() || !pages.isValid() || pageSize <= 0 ||
      sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods) {
    *error = db.lastError().isEmpty() ? readFailure(sqlite3_extended_errcode(db.handle())) : db.lastError();
    return false;
  }
  const qint64 length = pages.toLongLong() * pageSize;
  if (!start(length))
    return false;
  // 256 pages of 4 KiB a run.
  const qint64 run = std::max<qint64>(pageSize, qint64(1) << 20);
  QByteArray buffer(qsizetype(run), Qt::Uninitialized);
  for (qint64 at = 0; at < length; at += run) {
    const int n = int(std::min(run, length - at));
    const int rc = file->pMethods->xRead(file, buffer.data(), n, at);
    if (rc != SQLITE_OK) {
      *error = readFailure(rc);
      return false;
    }
    if (!use(buffer.constData(), n))
      return false;
  }
  return whileHeld();
}

} // namespace tq::db
