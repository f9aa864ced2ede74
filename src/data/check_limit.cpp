#include "data/check_limit.h"

#include "data/account_set_schema.h"
#include "data/kept_by_stamp.h"
#include "data/names.h"
#include "data/session.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

namespace tq::data {

namespace {

// The right's column as the schema spells it; empty when the name is not a
// right. The column name put into SQL comes from this list only.
QString rightColumn(const QString &right) {
  for (const RightColumn &r : rightColumns())
    if (r.name == right)
      return r.name;
  return {};
}

bool refuse(const QString &user, const QString &shown) {
  UiService::instance().messageBox(QStringLiteral("用户\"%1\"没有\"%2\"权限！").arg(user, shown),
                                   MsgButtons::Ok, MsgIcon::Exclamation);
  return true;
}

// A right that could not be read is refused too, but told as what it is:
// the clerk has the right as far as anyone knows, and waiting or the
// reason's own advice may help.
bool unreadable(const QString &user, const QString &shown, const QString &why) {
  UiService::instance().messageBox(QStringLiteral("无法读取用户\"%1\"的\"%2\"权限：%3").arg(user, shown, why),
                                   MsgButtons::Ok, MsgIcon::Exclamation);
  return true;
}

struct Verdict {
  bool granted = false;
  bool unreadable = false;
  QString error; // why it could not be read
};

Verdict readRight(db::Database &db, const QString &column, qint64 userId) {
  // Only the right's own column is looked for, by name alone.
  const std::optional<db::Rows> found =
      db.select(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE LIMIT 1"),
                {tbl::Users, column});
  if (!found)
    return {false, true, db.lastError()};
  if (found->isEmpty())
    return {};

  // The session's user is its row: a name can be changed and then given to
  // another user, whose rights are not this session's.
  const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(db::quoteName(column), db::quoteName(tbl::Users), db::quoteName(col::ID));
  const std::optional<db::Rows> rows = db.select(sql, {userId});
  if (!rows)
    return {false, true, db.lastError()};
  if (rows->isEmpty())
    return {}; // no such user

  const QVariant v = rows->value(0, 0);
  bool numeric = false;
  const double d = v.isNull() ? 1.0 : v.toString().trimmed().toDouble(&numeric);
  return {!(numeric && d == 0.0), false, {}};
}

} // namespace

bool CheckLimit(const QString &L, const QString &shownName) {
  const QString shown = shownName.isEmpty() ? L : shownName;
  Session &session = Session::current();
  const QString user = session.userName();
  const QString column = rightColumn(L);
  if (column.isEmpty() || user.isEmpty() || !session.isOpen())
    return refuse(user, shown);

  // A grant is kept while nothing it rests on can have changed: the same
  // connection, user and file content. A refusal or a failed read is never
  // kept, so neither can come back as a grant, and a right taken away in
  // another copy of the program moves the file's stamp.
  static KeptByStamp<bool> grants;
  Verdict verdict;
  const QString key = QString::number(session.userId()) + QLatin1Char('\n') + column;
  if (grants.read(session.db(), key, [&]() -> std::optional<bool> {
        verdict = readRight(session.db(), column, session.userId());
        return verdict.granted ? std::optional<bool>(true) : std::nullopt;
      }))
    return false;
  if (verdict.unreadable)
    return unreadable(user, shown, verdict.error);
  return refuse(user, shown);
}

} // namespace tq::data
