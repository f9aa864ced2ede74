#include "platform/db/database.h"

#include "platform/db/file_error.h"
#include "platform/db/held_files.h"
#include "platform/db/journal_mode.h"
#include "platform/db/journal_owner.h"
#include "platform/db/password_hash.h"
#include "platform/db/statement_cache.h"
#include "platform/db/statement_guard.h"
#include "platform/db/statement_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>

namespace tq::db {

namespace {

// Marks our files ("TQ17") so that another program's SQLite file is told apart.
constexpr int kApplicationId = 0x54513137;
const char *const kMetaTable = "tq_meta";
// Pages a write transaction may hold in memory before SQLite writes some into
// the file ahead of its commit (64 MiB at the sets' 4 KiB pages). SQLite
// also reads the number as on/off by its lowest byte: a multiple of 256
// would switch spilling off and keep every page of a save in memory.
const char *const kSpillPragma = "PRAGMA cache_spill = 16383";
// The same bound while VACUUM runs, which holds pages of two files at once.
const char *const kCompactSpillPragma = "PRAGMA cache_spill = 2047";
// SQLite takes a connection's page cache size from the file's own header: a
// file from elsewhere could ask for any size and have every page it is read
// through kept in memory. The connection sets SQLite's usual 2 MiB itself.
const char *const kCacheSizePragma = "PRAGMA cache_size = -2000";

QString sqliteError(sqlite3 *h) {
  return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("no connection");
}

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

struct Database::Impl {
  QString connectionName;
  QSqlDatabase qdb;
  sqlite3 *handle = nullptr;
  // The statements of selectKept, and the thread that opened the handle.
  StatementCache kept;
  QThread *thread = nullptr;
  QString path;
  OpenFailure failure = OpenFailure::None;
  QString error;
  bool readOnly = false;
  bool held = false;  // path is in HeldFiles
  bool moved = false; // the last commit was refused: the file is no longer at its name
  // The present write transaction has its save's mark (journal_owner.h).
  bool marked = false;

  StatementGuard guard{kDefaultStatementLimitMs, kDefaultStatementMemoryBytes};

  // The password check open() left pending: the stored hash and the
  // password to try, and the outcome once it runs on its own thread.
  struct PendingCheck {
    QString stored;
    QString password;
    std::future<bool> outcome;
  };
  std::unique_ptr<PendingCheck> pending;

  // Every write transaction ends here. A file moved, renamed, deleted or
  // replaced under the connection is no longer the one its name leads to:
  // SQLite would go on saving beside the old name (its WAL, its journal),
  // where nobody finds the saves, so the commit is refused and rolled back.
  static int onCommit(void *self) {
    auto *d = static_cast<Impl *>(self);
    d->marked = false;
    d->moved = fileHasMoved(d->handle);
    return d->moved ? 1 : 0;
  }
  static void onRollback(void *self) { static_cast<Impl *>(self)->marked = false; }

  static bool fileHasMoved(sqlite3 *handle) {
    int moved = 0;
    return sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
  }

  QString movedMessage() const { return Database::movedMessage(path); }
};

Database::Database() : d(std::make_unique<Impl>()) {}
Database::~Database() {
  close();
}
Database::Database(Database &&other) noexcept : d(std::move(other.d)) {
  other.d = std::make_unique<Impl>();
}
Database &Database::operator=(Database &&other) noexcept {
  if (this != &other) {
    close();
    d = std::move(other.d);
    other.d = std::make_unique<Impl>();
  }
  return *this;
}

bool Database::isOpen() const {
  return d->handle != nullptr;
}

bool Database::passwordCheckPending() const {
  return d->pending != nullptr;
}

void Database::startPasswordCheck(std::function<void()> done) {
  if (!d->pending || d->pending->outcome.valid())
    return;
  d->pending->outcome =
      std::async(std::launch::async,
                 [stored = d->pending->stored, password = d->pending->password, done = std::move(done)] {
                   const bool ok = verifyPassword(stored, password);
                   if (done)
                     done();
                   return ok;
                 });
}

bool Database::finishPasswordCheck() {
  if (!d->pending)
    return isOpen();
  const std::unique_ptr<Impl::PendingCheck> check = std::move(d->pending);
  const bool ok =
      check->outcome.valid() ? check->outcome.get() : verifyPassword(check->stored, check->password);
  if (!ok)
    return fail(OpenFailure::WrongPassword);
  return finishOpen();
}

bool Database::isReadOnly() const {
  return d->handle && d->readOnly;
}
bool Database::hasMoved() const {
  return d->handle && Impl::fileHasMoved(d->handle);
}
void Database::setStatementTimeLimit(int ms) {
  d->guard.setLimit(ms);
}
int Database::statementTimeLimit() const {
  return d->guard.limit();
}
void Database::setStatementMemoryLimit(qint64 bytes) {
  d->guard.setMemoryLimit(bytes);
  // No single value larger than a statement may take in all: the guard
  // looks at the memory between steps, and one step may make a whole value.
  if (d->handle && bytes > 0)
    sqlite3_limit(d->handle, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(bytes, 1000000000)));
}
qint64 Database::statementMemoryLimit() const {
  return d->guard.memoryLimit();
}
int Database::prepare(const char *sql, int bytes, sqlite3_stmt **stmt, const char **tail) {
  return d->guard.prepare(d->handle, sql, bytes, stmt, tail);
}

LongRead::LongRead(Database &db, std::function<bool()> progress) : db_(db) {
  began_ = db_.d->guard.beginRead(std::move(progress));
}
LongRead::~LongRead() {
  if (began_)
    db_.d->guard.endRead();
}
bool LongRead::cancelled() const {
  return db_.d->guard.cancelled();
}

QString Database::handleError() const {
  if (!d->handle)
    return QStringLiteral("数据库未打开。");
  const int rc = sqlite3_extended_errcode(d->handle);
  switch (rc & 0xff) {
  case SQLITE_INTERRUPT:
    if (d->guard.cancelled())
      return QStringLiteral("已取消。");
    if (d->guard.timedOut())
      return QStringLiteral("语句运行超过 %1 秒，已被中止（数据文件中的视图或触发器可能有误）。")
          .arg(d->guard.limit() / 1000.0);
    if (d->guard.outOfMemory())
      return (d->guard.endedInFileSql()
                  ? QStringLiteral("语句占用的内存超过 %1 "
                                   "MB，已被中止（数据文件中的视图或触发器可能已被其他程序改动）。")
                  : QStringLiteral("语句占用的内存超过 %1 MB，已被中止，操作没有完成。"))
          .arg(d->guard.memoryLimit() >> 20);
    break;
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return describe(OpenFailure::Locked);
  case SQLITE_CORRUPT:
  case SQLITE_NOTADB:
    if (const QString why = schemaErrorText(sqliteError(d->handle), d->path); !why.isEmpty())
      return why;
    return damagedText(d->path);
  case SQLITE_TOOBIG:
    return QStringLiteral("数据超过 %1 MB，本系统不能读写，操作没有完成（数据文件可能已被其他程序改动）。")
        .arg(d->guard.memoryLimit() >> 20);
  case SQLITE_NOMEM:
    return QStringLiteral("内存不足，操作没有完成，修改没有保存。请关闭其他程序后再试。");
  case SQLITE_CONSTRAINT:
    if (rc == SQLITE_CONSTRAINT_COMMITHOOK && d->moved)
      return d->movedMessage();
    return constraintText(rc, sqliteError(d->handle));
  case SQLITE_READONLY:
    if (rc == SQLITE_READONLY_DBMOVED)
      return d->movedMessage();
    if (rc == SQLITE_READONLY && sqlite3_system_errno(d->handle) != EROFS)
      return QStringLiteral("数据文件是只读的，修改无法保存。");
    break;
  default:
    break;
  }
  // A full or read-only disk, or another failure of the disk: the cause and
  // the file, never SQLite's own English.
  if (const QString why =
          sqliteWriteErrorText(rc, sqlite3_system_errno(d->handle), failedFileBeside(d->path));
      !why.isEmpty())
    return rc == SQLITE_IOERR_DELETE_NOENT ? why + QStringLiteral("。")
                                           : QStringLiteral("无法写入：%1。").arg(why);
  if (const QString why = schemaErrorText(sqliteError(d->handle), d->path); !why.isEmpty())
    return why;
  return sqliteError(d->handle);
}
QString Database::path() const {
  return d->path;
}
OpenFailure Database::openFailure() const {
  return d->failure;
}
QString Database::lastError() const {
  return d->error;
}
QSqlDatabase Database::connection() const {
  return d->qdb;
}
sqlite3 *Database::handle() const {
  return d->handle;
}
void Database::setError(const QString &text) {
  d->error = text;
}

bool Database::fail(OpenFailure failure, const QString &detail) {
  close();
  d->failure = failure;
  d->error = describe(failure);
  if (!detail.isEmpty() && failure == OpenFailure::Other)
    d->error += QLatin1Char(' ') + detail;
  return false;
}

bool Database::writableFileSystem(const QString &path) {
  const FileSystem fs = fileSystemOf(path);
  if (fs.use != FileSystemUse::Refused)
    return true;
  fail(OpenFailure::FileSystemRefused);
  d->error = refusedFileSystemMessage(fs, path);
  return false;
}

bool Database::connect(const QString &path, int busyTimeoutMs, bool readOnly) {
  static std::atomic<int> counter{0};
  d->connectionName = QStringLiteral("tq_db_%1").arg(++counter);
  d->qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
  d->qdb.setDatabaseName(path);
  QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
  if (readOnly)
    options += QStringLiteral(";QSQLITE_OPEN_READONLY");
  d->qdb.setConnectOptions(options);
  if (!d->qdb.open())
    return fail(OpenFailure::Other, d->qdb.lastError().text());
  const QVariant h = d->qdb.driver()->handle();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
    return fail(OpenFailure::Other, QStringLiteral("SQLite driver without handle"));
  d->handle = *static_cast<sqlite3 *const *>(h.constData());
  d->thread = QThread::currentThread();
  d->path = path;
  HeldFiles::add(path);
  d->held = true;
  sqlite3_extended_result_codes(d->handle, 1);
  // Views and triggers come with the file: they may not call functions
  // with side effects, and no statement runs without end.
  sqlite3_db_config(d->handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  d->guard.install(d->handle, busyTimeoutMs);
  setStatementMemoryLimit(d->guard.memoryLimit());
  sqlite3_commit_hook(d->handle, &Impl::onCommit, d.get());
  sqlite3_rollback_hook(d->handle, &Impl::onRollback, d.get());
  d->readOnly = sqlite3_db_readonly(d->handle, "main") == 1;
  return true;
}

bool Database::open(const QString &path, const QString &password, int busyTimeoutMs, PasswordCheck check) {
  return openFile(path, password, busyTimeoutMs, false, check);
}

bool Database::openReadOnly(const QString &path, const QString &password) {
  return openFile(path, password, kDefaultBusyTimeoutMs, true);
}

bool Database::failRead(int rc, OpenFailure otherwise) {
  // Why a read of the file failed, as an open failure.
  const int primary = rc & 0xff;
  if (isBusy(rc))
    return fail(OpenFailure::Locked);
  if (primary == SQLITE_CORRUPT) {
    if (const QString why = schemaErrorText(sqliteError(d->handle), d->path); !why.isEmpty()) {
      fail(OpenFailure::NotOurs);
      d->error = why;
      return false;
    }
    return fail(OpenFailure::Damaged);
  }
  if (primary == SQLITE_NOTADB)
    return fail(otherwise == OpenFailure::NotSqlite ? OpenFailure::NotSqlite : OpenFailure::Damaged);
  const QString failed = failedFileBeside(d->path);
  if (failed != d->path && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)) {
    const int err = sqlite3_system_errno(d->handle);
    const QFileInfo beside(failed);
    fail(OpenFailure::NotReadable);
    d->error = QStringLiteral("无法打开文件：%1。")
                   .arg(fileErrorText(beside.isDir() ? EISDIR
                                      : err          ? err
                                                     : EACCES,
                                      failed));
    return false;
  }
  if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH)
    return fail(OpenFailure::NotReadable);
  if (primary == SQLITE_INTERRUPT)
    return fail(OpenFailure::Other, handleError());
  // A disk or a journal beside the file that failed: the cause, not SQLite's English.
  if (const QString why = sqliteWriteErrorText(rc, sqlite3_system_errno(d->handle), d->path);
      !why.isEmpty()) {
    fail(OpenFailure::Other);
    d->error = QStringLiteral("无法打开文件：%1。").arg(why);
    return false;
  }
  return fail(otherwise, sqliteError(d->handle));
}

bool Database::openFile(const QString &path, const QString &password, int busyTimeoutMs, bool readOnly,
                        PasswordCheck check) {
  close();
  // Only SQLite opens the file: another connection of this process may hold
  // it, and closing any descriptor of the file would drop that connection's
  // locks, letting another program checkpoint or remove the WAL under it.
  // SQLite itself tells a file of another format (SQLITE_NOTADB below).
  const QFileInfo info(path);
  if (!info.exists())
    return fail(OpenFailure::NotFound);
  if (info.isDir() || !info.isReadable())
    return fail(OpenFailure::NotReadable);
  // SQLite keeps its WAL and shared-memory files beside the file.
  if (!readOnly && !QFileInfo(info.absolutePath()).isWritable())
    return fail(OpenFailure::FolderNotWritable);
  if (!readOnly && !writableFileSystem(path))
    return false;
  // SQLite would play a journal beside the file into it, whoever left it.
  if (const QString why = strangeJournalTrouble(path); !why.isEmpty()) {
    fail(OpenFailure::Other);
    d->error = why;
    return false;
  }
  if (!connect(path, busyTimeoutMs, readOnly))
    return false;

  // The first read takes the file's lock: a busy file shows here.
  sqlite3_stmt *stmt = nullptr;
  int rc = sqlite3_prepare_v2(d->handle, "PRAGMA application_id", -1, &stmt, nullptr);
  int appId = 0;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
      appId = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW)
    return failRead(rc, OpenFailure::NotSqlite);
  if (appId != kApplicationId)
    return fail(OpenFailure::NotOurs);

  // From here the file is ours: a page that cannot be read is damage.
  stmt = nullptr;
  QString stored;
  rc = sqlite3_prepare_v2(d->handle, "SELECT value FROM tq_meta WHERE key = 'password'", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
      stored = columnValue(stmt, 0).toString();
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    return failRead(rc, OpenFailure::NotOurs);
  if (isPasswordHash(stored) && !isAcceptedHashCost(stored))
    return fail(OpenFailure::UnsafeHash);
  if (check == PasswordCheck::Later) {
    d->pending = std::make_unique<Impl::PendingCheck>();
    d->pending->stored = stored;
    d->pending->password = password;
    d->failure = OpenFailure::None;
    d->error.clear();
    return true;
  }
  if (!verifyPassword(stored, password))
    return fail(OpenFailure::WrongPassword);
  return finishOpen();
}

bool Database::finishOpen() {
  // Deleted content (a replaced password) is overwritten, not left in free
  // space of the file. A save keeps its pages in memory up to kSpillPragma's
  // bound instead of writing them into the file before it commits: page 1,
  // which carries the set's identity, is journaled only at the commit of a
  // save that rewrites pages in place, and a journal left without it cannot
  // be told to be the set's own.
  QList<const char *> pragmas{"PRAGMA foreign_keys = ON", "PRAGMA trusted_schema = OFF",
                              "PRAGMA secure_delete = ON", kCacheSizePragma, kSpillPragma};
  for (const char *pragma : pragmas) {
    const int rc = sqlite3_exec(d->handle, pragma, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
      return failRead(rc, OpenFailure::Other);
  }
  // A set an older version left in WAL is turned to the rollback journal
  // here; SQLite does that only once no other connection has the file open
  // (an idle one in WAL still holds it), so a copy still using the WAL
  // makes this open wait and then fail as a busy file.
  if (!d->readOnly) {
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(d->handle, kJournalModePragma, -1, &stmt, nullptr);
    QByteArray mode;
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
      mode = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
      return failRead(rc, OpenFailure::Other);
    if (mode != "delete")
      return fail(OpenFailure::Locked);
    if (const int rc2 = giveIdentityIfNone(d->handle); rc2 != SQLITE_OK)
      return failRead(rc2, OpenFailure::Other);
  }
  d->failure = OpenFailure::None;
  d->error.clear();
  return true;
}

bool Database::create(const QString &path, const QString &password) {
  close();
  if (QFileInfo::exists(path))
    return fail(OpenFailure::Exists);
  if (!writableFileSystem(path))
    return false;
  if (!connect(path, kDefaultBusyTimeoutMs))
    return false;
  const QString sql = QStringLiteral("PRAGMA application_id = %1;"
                                     "%3;"
                                     "PRAGMA foreign_keys = ON;"
                                     "PRAGMA trusted_schema = OFF;"
                                     "PRAGMA secure_delete = ON;"
                                     "%4;"
                                     "%5;"
                                     "CREATE TABLE %2 (key TEXT PRIMARY KEY, value TEXT);")
                          .arg(kApplicationId)
                          .arg(QLatin1String(kMetaTable))
                          .arg(QLatin1String(kJournalModePragma))
                          .arg(QLatin1String(kCacheSizePragma))
                          .arg(QLatin1String(kSpillPragma));
  if (!exec(sql) || !exec(QStringLiteral("INSERT INTO tq_meta (key, value) VALUES ('password', ?)"),
                          {hashPassword(password)})) {
    // A file being made is told by why it could not be written, not as one
    // that could not be opened.
    const QString why = d->error;
    close();
    QFile::remove(path);
    fail(OpenFailure::Other);
    d->error = why;
    return false;
  }
  d->failure = OpenFailure::None;
  return true;
}

void Database::close() {
  if (!d)
    return;
  // SQLite does not fold the WAL into a file that left its name when it
  // closes it: what was saved before the move would stay beside the old
  // name. Folded in here, it goes with the file.
  if (d->handle && !d->readOnly && Impl::fileHasMoved(d->handle))
    sqlite3_wal_checkpoint_v2(d->handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // A statement left unfinalized keeps the connection, and its file, open.
  d->kept.clear();
  d->handle = nullptr;
  d->thread = nullptr;
  if (d->qdb.isValid()) {
    d->qdb.close();
    d->qdb = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connectionName);
  }
  if (d->held)
    HeldFiles::remove(d->path);
  d->held = false;
  d->path.clear();
  d->readOnly = false;
  d->pending.reset(); // waits for a check still running
}

bool Database::exec(const QString &sql, const QVariantList &params) {
  if (!d->handle) {
    d->error = QStringLiteral("数据库未打开。");
    return false;
  }
  if (d->pending && !finishPasswordCheck())
    return false;
  const QByteArray utf8 = sql.toUtf8();
  const char *tail = utf8.constData();
  int next = 0;
  while (tail && *tail) {
    sqlite3_stmt *stmt = nullptr;
    int rc = prepare(tail, -1, &stmt, &tail);
    if (rc != SQLITE_OK) {
      d->error = handleError();
      return false;
    }
    if (!stmt) // trailing blanks or comments
      continue;
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i)
      bindValue(stmt, i, next < params.size() ? params.at(next++) : QVariant());
    bool own = false;
    rc = beginWrite(stmt, &own);
    if (rc == SQLITE_OK) {
      do {
        rc = sqlite3_step(stmt);
      } while (rc == SQLITE_ROW);
    }
    if (rc != SQLITE_DONE) {
      d->error = handleError();
      sqlite3_finalize(stmt);
      endWrite(own, false);
      return false;
    }
    sqlite3_finalize(stmt);
    if (!endWrite(own, true))
      return false;
  }
  return true;
}

namespace {

// Statements that run outside a transaction, or begin or end one: none is
// put in a transaction of its own.
bool runsOnItsOwn(sqlite3_stmt *stmt) {
  const char *sql = sqlite3_sql(stmt);
  while (sql && (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '\r'))
    ++sql;
  if (!sql)
    return true;
  for (const char *word :
       {"VACUUM", "ATTACH", "DETACH", "PRAGMA", "BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"})
    if (qstrnicmp(sql, word, uint(qstrlen(word))) == 0)
      return true;
  return false;
}

} // namespace

int Database::beginWrite(sqlite3_stmt *stmt, bool *own) {
  *own = false;
  if (!d->handle || d->readOnly || sqlite3_stmt_readonly(stmt))
    return SQLITE_OK;
  if (sqlite3_get_autocommit(d->handle)) {
    if (runsOnItsOwn(stmt))
      return SQLITE_OK;
    if (const int rc = sqlite3_exec(d->handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
      return rc;
    *own = true;
  } else if (d->marked) {
    return SQLITE_OK;
  }
  const int rc = markSave(d->handle);
  d->marked = rc == SQLITE_OK;
  return rc;
}

bool Database::endWrite(bool own, bool ok) {
  if (!own)
    return ok;
  if (!ok) {
    if (!sqlite3_get_autocommit(d->handle))
      sqlite3_exec(d->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return commitOwn(confirmSaveMark(d->handle));
}

bool Database::commitOwn(int rc) {
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(d->handle, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    return true;
  d->error = handleError();
  if (!sqlite3_get_autocommit(d->handle))
    sqlite3_exec(d->handle, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

std::optional<Rows> Database::select(const QString &sql, const QVariantList &params) {
  Statement st(*this, sql);
  if (!st.isValid())
    return std::nullopt;
  return st.select(params);
}

std::optional<Rows> Database::selectKept(const QString &sql, const QVariantList &params) {
  if (!d->handle || QThread::currentThread() != d->thread)
    return select(sql, params);
  const QByteArray utf8 = sql.toUtf8();
  StatementCache::Entry e;
  if (const auto kept = d->kept.take(utf8)) {
    e = *kept;
    d->guard.reuse(e.stmt, e.reachesFileSql);
  } else {
    if (prepare(utf8.constData(), int(utf8.size()), &e.stmt) != SQLITE_OK || !e.stmt) {
      sqlite3_finalize(e.stmt);
      return select(sql, params); // says why, as any read does
    }
    e.reachesFileSql = d->guard.lastReachesFileSql();
    if (!sqlite3_stmt_readonly(e.stmt)) { // a write waits for the password check
      sqlite3_finalize(e.stmt);
      return select(sql, params);
    }
  }
  auto rows = readRows(*this, e.stmt, params);
  // One SQLite prepared again (the schema changed) is prepared afresh next
  // time, so that what it reaches is known again.
  if (rows && sqlite3_stmt_status(e.stmt, SQLITE_STMTSTATUS_REPREPARE, 0) == 0)
    d->kept.keep(utf8, e);
  else
    sqlite3_finalize(e.stmt);
  return rows;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) {
  const auto rows = select(sql, params);
  if (!rows || rows->isEmpty() || rows->columns.isEmpty())
    return QVariant();
  return rows->value(0, 0);
}

qint64 Database::lastInsertId() const {
  return d->handle ? sqlite3_last_insert_rowid(d->handle) : 0;
}
int Database::changes() const {
  return d->handle ? sqlite3_changes(d->handle) : 0;
}
bool Database::inTransaction() const {
  return d->handle && sqlite3_get_autocommit(d->handle) == 0;
}

bool Database::compact() {
  // VACUUM commits past the commit hook.
  if (hasMoved()) {
    d->error = d->movedMessage();
    return false;
  }
  // Rewriting a large file may take long; it runs our own SQL only.
  const int limit = d->guard.limit();
  const qint64 memory = d->guard.memoryLimit();
  d->guard.setLimit(0);
  d->guard.setMemoryLimit(0);
  // VACUUM keeps the mark: a save before it gives the file one a copy's journal cannot hold.
  // VACUUM holds pages of the file and of its new copy at once.
  sqlite3_exec(d->handle, kCompactSpillPragma, nullptr, nullptr, nullptr);
  const bool ok = markOnItsOwn() && exec(QStringLiteral("VACUUM")) &&
                  exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  // SQLite says "full" also where the file is damaged and both disks have
  // room: then the damage is what the clerk must hear of.
  const bool full = !ok && (sqlite3_extended_errcode(d->handle) & 0xff) == SQLITE_FULL;
  bool damaged = false;
  if (full && vacuumHasRoom(d->path)) {
    const auto check = select(QStringLiteral("PRAGMA quick_check(1)"));
    damaged = !check || check->isEmpty() || check->value(0, 0).toString() != QLatin1String("ok");
  }
  sqlite3_exec(d->handle, kSpillPragma, nullptr, nullptr, nullptr);
  d->guard.setLimit(limit);
  d->guard.setMemoryLimit(memory);
  // VACUUM builds the new file in SQLite's temporary folder first.
  if (damaged)
    d->error = damagedText(d->path);
  else if (full)
    d->error = QStringLiteral("无法写入：%1。").arg(vacuumFullText(d->path));
  return ok;
}

bool Database::markOnItsOwn() {
  if (d->readOnly)
    return true;
  int rc = sqlite3_exec(d->handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = markSave(d->handle);
  return commitOwn(rc);
}

bool hasOurHeader(const QByteArray &head) {
  if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
    return false;
  const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
  const quint32 id = quint32(b[68]) << 24 | quint32(b[69]) << 16 | quint32(b[70]) << 8 | quint32(b[71]);
  return id == quint32(kApplicationId);
}

} // namespace tq::db
