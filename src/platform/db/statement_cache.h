#pragma once

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace tq::db {

// The prepared statements of one connection's own constant queries (a
// table's columns, a template's layout), kept for the next time the same
// text runs: every listing asks them again, and preparing them cost more
// than running them. A kept statement is reset with its bindings cleared,
// so it holds no lock and no value; SQLite prepares it again by itself
// when the schema changed. The owner clears the cache before its
// connection closes, and uses it from the connection's own thread only.
class StatementCache {
public:
  struct Entry {
    sqlite3_stmt *stmt = nullptr;
    bool reachesFileSql = false; // reads through a view or trigger of the file
  };

  StatementCache() = default;
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache &) = delete;
  StatementCache &operator=(const StatementCache &) = delete;

  // The statement kept for this text, taken out (a call nested in another
  // prepares its own); nothing when none is kept.
  std::optional<Entry> take(const QByteArray &sql);
  // Keeps a statement that is done with; the one unused longest goes when
  // the cache is full.
  void keep(const QByteArray &sql, Entry entry);
  // Finalizes every statement kept.
  void clear();
  int size() const { return int(kept_.size()); }

  static constexpr int kMost = 32;

private:
  std::vector<std::pair<QByteArray, Entry>> kept_; // used last at the end
};

} // namespace tq::db
