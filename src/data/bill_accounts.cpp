/*
 * Looks up whether a template has a row in the bill accounts table, and words the refusal.
 */
#include "data/bill_accounts.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

namespace tq::data {

// The table is looked for first, so a file without it answers false and the query is not run.
bool hasBillAccount(db::Database &db, const QString &templateName) {
  return db::hasTable(db, tbl::BillAccounts) &&
         db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                       .arg(db::quoteName(tbl::BillAccounts), db::quoteName(col::TemplateName)),
                   {templateName})
             .isValid();
}

QString billAccountRefusal(const QString &templateName) {
  return QStringLiteral("模板\"%1\"已设置了票据管理！").arg(templateName);
}

} // namespace tq::data
