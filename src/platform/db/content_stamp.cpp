#include "platform/db/content_stamp.h"

#include "platform/db/database.h"

#include <QSqlDatabase>
#include <QThread>

#include <sqlite3.h>

namespace tq::db {

namespace {

// The innermost stretch standing on this thread.
thread_local ContentStampSpan *innermost = nullptr;

} // namespace

ContentStampSpan::ContentStampSpan(Database &db)
    : db_(&db), outer_(innermost), loopLevel_(QThread::currentThread()->loopLevel()) {
  innermost = this;
}

ContentStampSpan::~ContentStampSpan() {
  innermost = outer_;
}

std::optional<ContentStamp> contentStamp(Database &db) {
  sqlite3 *handle = db.isOpen() ? db.handle() : nullptr;
  if (!handle)
    return std::nullopt;
  ContentStamp s;
  s.connection = db.connection().connectionName();
  if (s.connection.isEmpty())
    return std::nullopt;
  ContentStampSpan *span = innermost;
  while (span && span->db_ != &db)
    span = span->outer_;
  if (span && span->loopLevel_ != QThread::currentThread()->loopLevel())
    span = nullptr;
  if (span && span->othersVersion_ && span->connection_ == s.connection) {
    s.othersVersion = *span->othersVersion_;
  } else {
    // Reading data_version starts a read of the file, which also brings the
    // pager's own version up to date with what others committed.
    const auto others = db.selectKept(QStringLiteral("PRAGMA data_version"));
    if (!others || others->isEmpty() || others->columns.isEmpty())
      return std::nullopt;
    s.othersVersion = others->value(0, 0).toLongLong();
    if (span) {
      span->othersVersion_ = s.othersVersion;
      span->connection_ = s.connection;
    }
  }
  // Neither reads the file: the pager's version as of its last read (or of
  // this connection's last commit), and this connection's own row changes.
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &s.fileVersion) != SQLITE_OK)
    return std::nullopt;
  s.ownChanges = sqlite3_total_changes64(handle);
  return s;
}

std::optional<ContentStamp> keepingStamp(Database &db) {
  if (db.inTransaction())
    return std::nullopt;
  return contentStamp(db);
}

} // namespace tq::db
