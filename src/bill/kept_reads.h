#pragma once

#include "data/template_rows.h"
#include "platform/db/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::bill {

// What a bill window reads of its template every time it opens (the
// template's header, the bills associated with it; the record table's
// columns are data::keptColumns), kept while the account set's content stands unchanged: a clerk opens
// the same few bills all day, and each read is a statement to prepare and
// run. Anything that changes the file, by this program or another, makes
// them be read again. Only what was read whole, with nothing changing
// meanwhile, is kept.
namespace kept {

// The header of a template; nullopt when there is none or it cannot be read.
std::optional<data::TemplateHeader> header(db::Database &db, const QString &templateName);
// The templates associated with a source template, as AssociatedBills reads
// them; nullopt when they cannot be read.
std::optional<QStringList> associatedTemplates(db::Database &db, const QString &source);

} // namespace kept
} // namespace tq::bill
