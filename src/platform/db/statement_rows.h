#pragma once

#include "platform/db/database.h"

#include <QVariantList>

#include <optional>

struct sqlite3_stmt;

namespace tq::db {

// The statement reset and its parameters bound in order; one not given is
// bound as Null.
void bindParameters(sqlite3_stmt *stmt, const QVariantList &params);

// Binds, reads every row and resets the statement; nullopt, with the
// connection's error set, when a step fails.
std::optional<Rows> readRows(Database &db, sqlite3_stmt *stmt, const QVariantList &params);

} // namespace tq::db
