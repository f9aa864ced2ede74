/*
 * Checks the typed name alone first, then the length the prefix leaves, and last the whole
 * prefixed name.
 */
#include "platform/db/record_table_name.h"

#include "platform/db/sql_name.h"

namespace tq::db {

QString prefixedNameProblem(const QString &prefix, const QString &name) {
  const QString own = nameProblem(name);
  if (!own.isEmpty())
    return own;
  if (prefix.size() + name.size() > kMaxNameLength)
    return QStringLiteral("名称不能超过%1个字符！").arg(kMaxNameLength - prefix.size());
  return nameProblem(prefix + name);
}

} // namespace tq::db
