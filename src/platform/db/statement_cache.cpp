/*
 * Lends prepared statements by SQL text: take() hands one over with its ownership, and keep()
 * brings it back at the end of the list.
 */
#include "platform/db/statement_cache.h"

#include <sqlite3.h>

namespace tq::db {

std::optional<StatementCache::Entry> StatementCache::take(const QByteArray &sql) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it)
    if (it->first == sql) {
      // Copied first, because erase invalidates the iterator.
      const Entry e = it->second;
      kept_.erase(it);
      return e;
    }
  return std::nullopt;
}

void StatementCache::keep(const QByteArray &sql, Entry entry) {
  sqlite3_reset(entry.stmt);
  sqlite3_clear_bindings(entry.stmt);
  for (auto it = kept_.begin(); it != kept_.end(); ++it)
    if (it->first == sql) { // the same text prepared twice (a nested call)
      sqlite3_finalize(it->second.stmt);
      kept_.erase(it);
      break;
    }
  // keep() appends, so the front is the one unused longest; dropping it holds the list at kMost.
  if (int(kept_.size()) >= kMost) {
    sqlite3_finalize(kept_.front().second.stmt);
    kept_.erase(kept_.begin());
  }
  kept_.emplace_back(sql, entry);
}

void StatementCache::clear() {
  for (auto &[sql, e] : kept_)
    sqlite3_finalize(e.stmt);
  kept_.clear();
}

} // namespace tq::db
