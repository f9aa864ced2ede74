#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::data {

// Why a template cannot be named `name` in the account set: the record
// tables' names it becomes part of, or the width of the name's column, which
// a template file carries and its import holds to. Empty when it can.
QString templateNameProblem(db::Database &db, const QString &name);

} // namespace tq::data
