#pragma once

#include "platform/db/database.h"

#include <sqlite3.h>

namespace tq::test {

// The pages a connection has fetched so far, from its cache or the file:
// what its reads cost, whatever the machine's speed.
inline int pagesFetched(db::Database &db) {
  int total = 0;
  for (int op : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS}) {
    int now = 0, highest = 0;
    sqlite3_db_status(db.handle(), op, &now, &highest, 0);
    total += now;
  }
  return total;
}

} // namespace tq::test
