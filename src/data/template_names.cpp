/*
 * Checks a proposed template name against two limits and returns the first problem found, as text
 * for the user.
 */
#include "data/template_names.h"

#include "data/names.h"
#include "platform/db/record_table_name.h"
#include "platform/db/schema.h"

namespace tq::data {

QString templateNameProblem(db::Database &db, const QString &name) {
  if (const QString problem = db::prefixedNameProblem(tbl::QueryPrefix, name); !problem.isEmpty())
    return problem;
  // The limit comes from the column as this account set declares it, so it can differ between
  // files.
  for (const db::ColumnInfo &c : db::columns(db, tbl::TemplateHeaders))
    if (c.name == col::TemplateName && db::exceedsWidth(c.type, name))
      return QStringLiteral("名称不能超过%1个字符！").arg(c.type.size);
  return {};
}

} // namespace tq::data
