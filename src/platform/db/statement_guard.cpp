#include "platform/db/statement_guard.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>

namespace tq::db {

namespace {
int reprepared(sqlite3_stmt *stmt) {
  return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}
} // namespace

void StatementGuard::install(sqlite3 *handle, int busyTimeoutMs) {
  busyTimeoutMs_ = busyTimeoutMs;
  handle_ = handle;
  sqlite3_busy_handler(handle, &onBusy, this);
  sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &onTrace, this);
  sqlite3_progress_handler(handle, kProgressStep, &onProgress, this);
  sqlite3_set_authorizer(handle, &onAuthorize, this);
}

void StatementGuard::setLimit(int ms) {
  limitMs_ = std::max(0, ms);
}

void StatementGuard::setMemoryLimit(qint64 bytes) {
  memoryLimit_ = std::max<qint64>(0, bytes);
}

int StatementGuard::prepare(sqlite3 *handle, const char *sql, int bytes, sqlite3_stmt **stmt,
                            const char **tail) {
  reachesFileSql_ = false;
  innerNames_.clear();
  const int rc = sqlite3_prepare_v2(handle, sql, bytes, stmt, tail);
  if (rc == SQLITE_OK && *stmt && reachesFileSql_ && namesFileObject(handle))
    fileSql_.insert(*stmt);
  else if (*stmt)
    fileSql_.erase(*stmt);
  // A new statement may take the address of one finalized before.
  if (rc == SQLITE_OK && *stmt && reading_ && !reachesFileSql_)
    own_[*stmt] = reprepared(*stmt);
  else if (*stmt)
    own_.erase(*stmt);
  return rc;
}

void StatementGuard::reuse(sqlite3_stmt *stmt, bool reachesFileSql) {
  if (reading_ && !reachesFileSql)
    own_[stmt] = reprepared(stmt);
  else
    own_.erase(stmt);
}

bool StatementGuard::beginRead(Progress progress) {
  if (reading_)
    return false;
  reading_ = true;
  progress_ = std::move(progress);
  own_.clear();
  return true;
}

void StatementGuard::endRead() {
  reading_ = false;
  runningOwn_ = false;
  progress_ = {};
  own_.clear();
}

int StatementGuard::onTrace(unsigned type, void *self, void *stmt, void *sql) {
  // Only a statement run by its caller starts the clock: SQLite reports a
  // trigger's program ("-- TRIGGER name") and statements run inside
  // another ("-- " and their SQL) with a text that is not their own.
  const char *own = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
  if (type == SQLITE_TRACE_STMT && own && qstrcmp(own, static_cast<const char *>(sql)) == 0) {
    auto *g = static_cast<StatementGuard *>(self);
    g->start_ = Clock::now();
    g->lastProgress_ = g->start_;
    g->timedOut_ = false;
    g->outOfMemory_ = false;
    g->cancelled_ = false;
    g->memoryAtStart_ = g->memoryBesidesCache();
    g->runningFileSql_ = g->fileSql_.count(static_cast<sqlite3_stmt *>(stmt)) > 0;
    const auto it = g->own_.find(static_cast<sqlite3_stmt *>(stmt));
    g->runningOwn_ = g->reading_ && it != g->own_.end() && it->second == reprepared(it->first);
  }
  return 0;
}

int StatementGuard::onProgress(void *self) {
  auto *g = static_cast<StatementGuard *>(self);
  const Clock::time_point now = Clock::now();
  if (g->runningOwn_) {
    if (g->progress_ && now - g->lastProgress_ >= std::chrono::milliseconds(kProgressEveryMs)) {
      g->lastProgress_ = now;
      if (!g->progress_()) {
        g->cancelled_ = true;
        return 1; // ends the statement with SQLITE_INTERRUPT
      }
    }
    return 0;
  }
  if (g->limitMs_ > 0 && now - g->start_ > std::chrono::milliseconds(g->limitMs_)) {
    g->timedOut_ = true;
    return 1;
  }
  // SQLite's memory of the whole process: what this statement took is what
  // came since it began (the connection's other work waits for it).
  if (g->memoryLimit_ > 0 && g->memoryBesidesCache() - g->memoryAtStart_ > g->memoryLimit_) {
    g->outOfMemory_ = true;
    return 1;
  }
  return 0;
}

qint64 StatementGuard::memoryBesidesCache() const {
  int cache = 0, highest = 0;
  if (!handle_ || sqlite3_db_status(handle_, SQLITE_DBSTATUS_CACHE_USED, &cache, &highest, 0) != SQLITE_OK)
    cache = 0;
  return sqlite3_memory_used() - cache;
}

// SQLite's busy timeout, with the wait kept out of the statement's time.
int StatementGuard::onBusy(void *self, int count) {
  static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  auto *g = static_cast<StatementGuard *>(self);
  if (count == 0)
    g->waitedMs_ = 0;
  if (g->waitedMs_ >= g->busyTimeoutMs_)
    return 0;
  const int delay = std::min(count < 12 ? delays[count] : 100, g->busyTimeoutMs_ - g->waitedMs_);
  const Clock::time_point before = Clock::now();
  sqlite3_sleep(delay);
  g->waitedMs_ += delay;
  g->start_ += Clock::now() - before;
  return 1;
}

// SQLite names the view or trigger an access comes from: such a statement
// runs SQL the file carries, and the time limit stays on it.
int StatementGuard::onAuthorize(void *self, int, const char *, const char *, const char *,
                                const char *inner) {
  if (inner) {
    auto *g = static_cast<StatementGuard *>(self);
    g->reachesFileSql_ = true;
    if (g->innerNames_.size() < 16 && !g->innerNames_.contains(QByteArray(inner)))
      g->innerNames_ << QByteArray(inner);
  }
  return SQLITE_OK;
}

// SQLite names a subquery of the statement's own as it names a view: only
// a name of the file's views and triggers is SQL the file carries.
bool StatementGuard::namesFileObject(sqlite3 *handle) {
  const QList<QByteArray> names = innerNames_;
  const bool reaches = reachesFileSql_;
  sqlite3_stmt *look = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(handle,
                         "SELECT 1 FROM sqlite_schema WHERE type IN ('view', 'trigger') AND name = ?1 "
                         "COLLATE NOCASE",
                         -1, &look, nullptr) == SQLITE_OK) {
    for (const QByteArray &name : names) {
      sqlite3_bind_text(look, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
      found = sqlite3_step(look) == SQLITE_ROW;
      sqlite3_reset(look);
      if (found)
        break;
    }
  }
  sqlite3_finalize(look);
  reachesFileSql_ = reaches;
  return found;
}

} // namespace tq::db
