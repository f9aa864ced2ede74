#pragma once

#include "platform/db/content_stamp.h"
#include "platform/db/database.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace tq::data {

// A few values of one kind read from an account set, by key, kept while
// what the connection reads stands unchanged (db::contentStamp): any change
// to the file, by this program or another, and another connection drop them
// all. Only a value read whole with nothing changing meanwhile is kept; a
// reader's nullopt (a failed read, or an answer not to be kept) never is.
// Inside a transaction of the connection's own, whose changes (a schema
// change among them) move no stamp before they are committed, every value
// is read afresh and none is kept.
template <typename T> class KeptByStamp {
public:
  using Reader = std::function<std::optional<T>()>;

  std::optional<T> read(db::Database &db, const QString &key, const Reader &reader) {
    const std::optional<db::ContentStamp> before = db::keepingStamp(db);
    if (!before)
      return reader();
    if (stamp_ != before) {
      values_.clear();
      stamp_ = before;
    }
    if (const auto it = values_.constFind(key); it != values_.cend())
      return *it;
    std::optional<T> value = reader();
    if (value && db::contentStamp(db) == before) {
      if (values_.size() >= kKept)
        values_.clear();
      values_.insert(key, *value);
    }
    return value;
  }

private:
  // Bounds what stays in memory: a handful of keys in use at once.
  static constexpr qsizetype kKept = 16;
  std::optional<db::ContentStamp> stamp_;
  QHash<QString, T> values_;
};

} // namespace tq::data
