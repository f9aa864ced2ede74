#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::library {

// Why the template's rows cannot go into a template file: a text longer
// than its column holds, which the file's import refuses (it holds values
// to their columns' widths). Empty when every value fits.
QString overlongTemplateValue(db::Database &accountSet, const QString &templateName);

// Writes the template into a new template file at `path`: its header row,
// its element rows and the empty shape of its batch table, as the tables
// 票据模板表, 模板明细表 and 票据查询 of a SQLite file without password. The
// file is made beside the target under another name and takes the target's
// place only when it is complete, so a failure leaves an old file as it
// was. False with the reason in *error on a failure.
bool exportTemplateFile(db::Database &accountSet, const QString &templateName, const QString &path,
                        QString *error);

} // namespace tq::library
