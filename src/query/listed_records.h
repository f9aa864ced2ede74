#pragma once

#include "platform/db/content_stamp.h"
#include "platform/db/held_rows.h"
#include "query/query_builder.h"

#include <memory>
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

  // The listed records for a statement over the same records, while nothing
  // changed since they were read, none waits to be saved and finding them
  // again costs less than the scan that found them (nullopt otherwise): the
  // condition that keeps them by their IDs, and the rows themselves, held
  // for the statement to read from memory, when the listing holds every
  // column of `table` as read.
  struct Listed {
    SqlText condition;
    std::shared_ptr<db::HeldRows> held; // nullptr when they cannot be held
  };
  std::optional<Listed> listed(db::Database &db, const db::Recordset &rs, const QString &table) const;
  const std::optional<db::ContentStamp> &stamp() const { return stamp_; }

private:
  static std::optional<SqlText> idCondition(const db::Recordset &rs);
  static std::shared_ptr<db::HeldRows> held(db::Database &db, const db::Recordset &rs, const QString &table);

  std::optional<db::ContentStamp> before_;
  std::optional<db::ContentStamp> stamp_;
};

// A statement over listed records, run in place of its plain form while
// what the connection reads stands as it stood when they were listed.
class ListedStatement {
public:
  ListedStatement() = default;
  // `held`, when given, reads the same from the rows the listing held; it is
  // used for the first read alone, and the rows let go of after it.
  ListedStatement(SqlText sql, std::optional<db::ContentStamp> stamp, SqlText held = {},
                  std::shared_ptr<db::HeldRows> rows = nullptr);
  // The statement while it still gives what its plain form would; once it
  // does not, it is dropped.
  const SqlText *standing(db::Database &db);
  // The statement standing() gave has been read.
  void read();

private:
  SqlText sql_;
  std::optional<db::ContentStamp> stamp_;
  SqlText held_;
  std::shared_ptr<db::HeldRows> rows_;
};

} // namespace tq::query
