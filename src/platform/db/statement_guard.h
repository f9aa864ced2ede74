#pragma once

#include <chrono>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include <QByteArray>
#include <QList>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

namespace tq::db {

// The time and memory limits on one connection's statements, and what
// lifts them.
//
// Views, triggers and the expressions of a file's tables come with the
// file and may loop without end or take gigabytes: a statement running
// longer than the limit (in its own running time, not counting waits for
// another connection's lock), or taking more of SQLite's memory than its
// limit over what SQLite held when it began, is ended. The connection's
// page cache is not the statement's: the pages a big save changes are
// bounded by the cache's own spill setting, however large the file. Both are looked at
// every kProgressStep virtual-machine steps. The program's own
// long reads of its own tables are never ended by it: while a long read
// stands, a statement prepared through prepare() that reaches no view and no
// trigger runs to its end, and the read's progress is called every so often
// while it runs; the read ends it by answering false.
class StatementGuard {
public:
  // Called about every kProgressEveryMs while an own read runs; false ends it.
  using Progress = std::function<bool()>;
  static constexpr int kProgressEveryMs = 50;

  // Steps between two looks at the clock and at the memory: few enough that
  // a statement of many cheap steps is ended soon after its time.
  static constexpr int kProgressStep = 100;

  StatementGuard(int limitMs, qint64 memoryLimitBytes) : limitMs_(limitMs), memoryLimit_(memoryLimitBytes) {}

  // Takes over the connection's trace, progress, busy and authorizer hooks.
  void install(sqlite3 *handle, int busyTimeoutMs);

  void setLimit(int ms);
  int limit() const { return limitMs_; }
  // 0 lets statements take memory without limit.
  void setMemoryLimit(qint64 bytes);
  qint64 memoryLimit() const { return memoryLimit_; }

  // sqlite3_prepare_v2, noting for a long read whether the statement
  // reaches SQL the file carries.
  int prepare(sqlite3 *handle, const char *sql, int bytes, sqlite3_stmt **stmt, const char **tail = nullptr);
  // Whether the statement prepare() made last reaches SQL the file carries.
  bool lastReachesFileSql() const { return reachesFileSql_; }
  // A statement prepared before and run again counts for a long read as
  // it would if prepared now.
  void reuse(sqlite3_stmt *stmt, bool reachesFileSql);

  // Why the last statement was ended: its time ran out, or its read was cancelled.
  bool timedOut() const { return timedOut_; }
  bool outOfMemory() const { return outOfMemory_; }
  // Whether the statement ended for its memory reaches SQL the file carries.
  bool endedInFileSql() const { return runningFileSql_; }
  bool cancelled() const { return cancelled_; }

  // A long read stands from begin to end; they do not nest (an inner one
  // keeps the outer's progress).
  bool beginRead(Progress progress);
  void endRead();

private:
  static int onTrace(unsigned type, void *self, void *stmt, void *sql);
  static int onProgress(void *self);
  static int onBusy(void *self, int count);
  static int onAuthorize(void *self, int action, const char *, const char *, const char *, const char *inner);
  // SQLite's memory less what the connection's page cache holds.
  qint64 memoryBesidesCache() const;

  using Clock = std::chrono::steady_clock;
  int limitMs_;
  int busyTimeoutMs_ = 5000;
  int waitedMs_ = 0;
  Clock::time_point start_ = Clock::now();
  bool timedOut_ = false;
  qint64 memoryLimit_;
  qint64 memoryAtStart_ = 0;
  bool outOfMemory_ = false;
  sqlite3 *handle_ = nullptr;
  // The statements prepare() made that reach a view or a trigger of the
  // file (not only a subquery of their own), and whether the one running
  // now is one of them.
  std::unordered_set<sqlite3_stmt *> fileSql_;
  QList<QByteArray> innerNames_; // named by the authorizer while a statement is prepared
  bool namesFileObject(sqlite3 *handle);
  bool runningFileSql_ = false;

  // The long read standing.
  bool reading_ = false;
  Progress progress_;
  // The statements prepared during it that reach no view and no trigger,
  // with the times SQLite had prepared each again then: one prepared again
  // since (the schema changed) may now reach one, and is no longer counted.
  std::unordered_map<sqlite3_stmt *, int> own_;
  bool reachesFileSql_ = false; // set by the authorizer while a statement is prepared
  bool runningOwn_ = false;     // the statement running now is one of own_
  Clock::time_point lastProgress_ = Clock::now();
  bool cancelled_ = false;
};

} // namespace tq::db
