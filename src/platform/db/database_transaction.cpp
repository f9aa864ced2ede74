#include "platform/db/database.h"
#include "platform/db/journal_owner.h"

#include <sqlite3.h>

#include <atomic>

namespace tq::db {

// --- ReadTransaction ---------------------------------------------------------

ReadTransaction::ReadTransaction(Database &db) : db_(db) {
  active_ = !db.inTransaction() && db.exec(QStringLiteral("BEGIN"));
}

ReadTransaction::~ReadTransaction() {
  end();
}

bool ReadTransaction::end() {
  if (!active_)
    return false;
  active_ = false;
  if (db_.exec(QStringLiteral("COMMIT")))
    return true;
  db_.exec(QStringLiteral("ROLLBACK"));
  return false;
}

// --- Transaction -------------------------------------------------------------

Transaction::Transaction(Database &db) : db_(db) {
  static std::atomic<int> counter{0};
  if (db.inTransaction()) {
    savepoint_ = QStringLiteral("tq_sp_%1").arg(++counter);
    active_ = db.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
  } else {
    // IMMEDIATE: take the write lock now, so that reads inside the
    // transaction cannot go stale before the first write.
    active_ = db.exec(QStringLiteral("BEGIN IMMEDIATE"));
  }
}

Transaction::~Transaction() {
  if (active_)
    rollback();
}

bool Transaction::commit() {
  if (!active_)
    return false;
  // A savepoint rolled back may have taken the save's mark with it; a mark
  // that cannot be put back is the save's failure, told with its cause.
  bool ok = false;
  if (!savepoint_.isEmpty())
    ok = db_.exec(QStringLiteral("RELEASE ") + savepoint_);
  else if (confirmSaveMark(db_.handle()) != SQLITE_OK)
    db_.setError(db_.handleError());
  else
    ok = db_.exec(QStringLiteral("COMMIT"));
  if (ok)
    active_ = false;
  else
    rollback();
  return ok;
}

void Transaction::rollback() {
  if (!active_)
    return;
  active_ = false;
  const QString error = db_.lastError(); // keep the reason the caller rolls back for
  if (savepoint_.isEmpty()) {
    db_.exec(QStringLiteral("ROLLBACK"));
  } else {
    db_.exec(QStringLiteral("ROLLBACK TO ") + savepoint_);
    db_.exec(QStringLiteral("RELEASE ") + savepoint_);
  }
  db_.setError(error);
}

} // namespace tq::db
