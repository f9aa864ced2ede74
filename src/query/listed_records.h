#pragma once

#include "platform/db/content_stamp.h"
#include "query/query_builder.h"

#include <optional>

namespace tq::db {
class Database;
class Recordset;
} // namespace tq::db

namespace tq::query {

// What a listing of a record table read, kept for a statement over the same
// records (a summary of them). While what the connection reads stands as it
// stood when the listing was read whole, the records its conditions keep are
// exactly the ones it holds: such a statement finds them by ID instead of
// scanning the table again, and gives what its plain form would.
class ListedRecords {
public:
  // Bracket the listing's read; it is kept only when it was read whole and
  // nothing changed from before the read to after it.
  void beforeRead(db::Database &db);
  void afterRead(db::Database &db, bool read);
  void forget() { stamp_.reset(); }

  // The condition that keeps the listed records by their IDs, while nothing
  // changed since they were read, none waits to be saved and finding them by
  // ID costs less than the scan that found them; nullopt otherwise.
  std::optional<SqlText> condition(db::Database &db, const db::Recordset &rs) const;
  const std::optional<db::ContentStamp> &stamp() const { return stamp_; }

private:
  std::optional<db::ContentStamp> before_;
  std::optional<db::ContentStamp> stamp_;
};

// A statement over listed records, run in place of its plain form while
// what the connection reads stands as it stood when they were listed.
class ListedStatement {
public:
  ListedStatement() = default;
  ListedStatement(SqlText sql, std::optional<db::ContentStamp> stamp);
  // The statement while it still gives what its plain form would; once it
  // does not, it is dropped.
  const SqlText *standing(db::Database &db);

private:
  SqlText sql_;
  std::optional<db::ContentStamp> stamp_;
};

} // namespace tq::query
