/*
 * Derives right groups from the schema's column names and brings each user's group columns in line
 * with the rights under them. A group is a column the editor does not write; its rights are the
 * editor-written columns that start with its name and an underscore. The groups become one UPDATE,
 * run only when a count finds rows out of line.
 */
#include "data/group_rights.h"

#include "data/account_set_schema.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QSet>

namespace tq::data {

const QList<RightGroup> &rightGroups() {
  static const QList<RightGroup> groups = [] {
    QList<RightGroup> out;
    for (const RightColumn &group : rightColumns()) {
      if (group.editorWritten)
        continue;
      RightGroup g{group.name, {}};
      for (const RightColumn &r : rightColumns())
        if (r.editorWritten && r.name.startsWith(group.name + QLatin1Char('_')))
          g.rights << r.name;
      if (!g.rights.isEmpty())
        out << g;
    }
    return out;
  }();
  return groups;
}

bool alignGroupRights(db::Database &db, QString *error) {
  QSet<QString> present;
  for (const db::ColumnInfo &c : db::columns(db, tbl::Users))
    present.insert(c.name);
  // Per group: the value its column should hold, and whether it does not.
  QStringList sets, wrong;
  for (const RightGroup &g : rightGroups()) {
    QStringList denied;
    for (const QString &r : g.rights)
      if (present.contains(r))
        denied << db::quoteName(r) + QStringLiteral(" = 0");
    // A group with none of its rights in this file has nothing to be derived from and keeps its
    // value.
    if (!present.contains(g.column) || denied.isEmpty())
      continue;
    // Only 0 denies, as the rights check and the editor read it.
    const QString allDenied = QStringLiteral("COALESCE(%1, 0)").arg(denied.join(QStringLiteral(" AND ")));
    const QString column = db::quoteName(g.column);
    // With rights 0 and NULL the AND gives NULL, COALESCE makes it 0 and the group becomes -1;
    // with 0 and 0 it becomes 0.
    sets << QStringLiteral("%1 = CASE WHEN %2 THEN 0 ELSE -1 END").arg(column, allDenied);
    // Compares denied or not rather than the stored value, so a group holding NULL or 1 above a
    // granted right is not counted as wrong.
    wrong << QStringLiteral("COALESCE(%1 = 0, 0) <> %2").arg(column, allDenied);
  }
  if (sets.isEmpty())
    return true;
  const QString where = wrong.join(QStringLiteral(" OR "));
  const QVariant differing =
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(db::quoteName(tbl::Users), where));
  if (!differing.isValid()) {
    *error = db.lastError();
    return false;
  }
  // Nothing is written to a file whose rows are in line already.
  if (differing.toLongLong() == 0)
    return true;
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(db::quoteName(tbl::Users), sets.join(QStringLiteral(", ")), where))) {
    *error = db.lastError();
    return false;
  }
  return true;
}

} // namespace tq::data
