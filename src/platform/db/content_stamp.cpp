#include "platform/db/content_stamp.h"

#include "platform/db/database.h"

#include <QSqlDatabase>

#include <sqlite3.h>

namespace tq::db {

std::optional<ContentStamp> contentStamp(Database &db) {
  sqlite3 *handle = db.isOpen() ? db.handle() : nullptr;
  if (!handle)
    return std::nullopt;
  ContentStamp s;
  s.connection = db.connection().connectionName();
  if (s.connection.isEmpty())
    return std::nullopt;
  // Reading data_version starts a read of the file, which also brings the
  // pager's own version up to date with what others committed.
  const QVariant others = db.scalar(QStringLiteral("PRAGMA data_version"));
  if (!others.isValid())
    return std::nullopt;
  s.othersVersion = others.toLongLong();
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &s.fileVersion) != SQLITE_OK)
    return std::nullopt;
  s.ownChanges = sqlite3_total_changes64(handle);
  return s;
}

} // namespace tq::db
