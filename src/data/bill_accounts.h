#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::data {

// Whether the template's bills are kept under 票据管理 (the template has a
// bill account): such bills are made there alone, where each takes one of
// the registered bill numbers, never in a plain bill form.
bool hasBillAccount(db::Database &db, const QString &templateName);
// What the clerk is told when a plain bill form is asked for on such a
// template.
QString billAccountRefusal(const QString &templateName);

} // namespace tq::data
