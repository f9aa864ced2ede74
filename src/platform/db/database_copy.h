#pragma once

#include <QString>

#include <functional>

namespace tq::db {

class Database;

// A consistent copy of the bytes of the file `db` has open, made by SQLite
// in memory (no file of it is left anywhere if the program is killed, and
// no temporary folder has to hold it), handed to `use` while it lasts.
// False, *error saying why, when the copy fails; false too when `use`
// returns false (it then says why itself).
bool withSnapshot(Database &db, const std::function<bool(const char *bytes, qint64 size)> &use,
                  QString *error);

} // namespace tq::db
