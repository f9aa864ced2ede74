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

// The bytes of the file `db` has open as they are at one moment, handed to
// `use` a run of pages at a time: a read transaction holds the file still
// (in the rollback journal's mode no other copy writes it meanwhile) and
// SQLite's own descriptor of the file reads it, so memory stays one run of
// pages whatever the size of the file. `start` is told the file's length
// first, and `whileHeld` runs after the last run, in the same transaction.
// Any of the three stops the copy by returning false (then saying why
// itself). Where the file is not held still so (a WAL, a transaction of
// the connection's own), the bytes come from withSnapshot.
bool forEachRun(Database &db, const std::function<bool(qint64 length)> &start,
                const std::function<bool(const char *bytes, qint64 size)> &use,
                const std::function<bool()> &whileHeld, QString *error);

} // namespace tq::db
