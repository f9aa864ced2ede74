#pragma once

#include <chrono>
#include <functional>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace tq::db {

// The time limit on one connection's statements, and what lifts it.
//
// Views and triggers come with the file and may loop without end: a
// statement running longer than the limit (in its own running time, not
// counting waits for another connection's lock) is ended. The program's own
// long reads of its own tables are never ended by it: while a long read
// stands, a statement prepared through prepare() that reaches no view and no
// trigger runs to its end, and the read's progress is called every so often
// while it runs; the read ends it by answering false.
class StatementGuard {
public:
  // Called about every kProgressEveryMs while an own read runs; false ends it.
  using Progress = std::function<bool()>;
  static constexpr int kProgressEveryMs = 50;

  explicit StatementGuard(int limitMs) : limitMs_(limitMs) {}

  // Takes over the connection's trace, progress, busy and authorizer hooks.
  void install(sqlite3 *handle, int busyTimeoutMs);

  void setLimit(int ms);
  int limit() const { return limitMs_; }

  // sqlite3_prepare_v2, noting for a long read whether the statement
  // reaches SQL the file carries.
  int prepare(sqlite3 *handle, const char *sql, int bytes, sqlite3_stmt **stmt, const char **tail = nullptr);

  // Why the last statement was ended: its time ran out, or its read was cancelled.
  bool timedOut() const { return timedOut_; }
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

  using Clock = std::chrono::steady_clock;
  int limitMs_;
  int busyTimeoutMs_ = 5000;
  int waitedMs_ = 0;
  Clock::time_point start_ = Clock::now();
  bool timedOut_ = false;

  // The long read standing, and the statements prepared during it that
  // reach no view and no trigger.
  bool reading_ = false;
  Progress progress_;
  std::unordered_set<sqlite3_stmt *> own_;
  bool reachesFileSql_ = false; // set by the authorizer while a statement is prepared
  bool runningOwn_ = false;     // the statement running now is one of own_
  Clock::time_point lastProgress_ = Clock::now();
  bool cancelled_ = false;
};

} // namespace tq::db
