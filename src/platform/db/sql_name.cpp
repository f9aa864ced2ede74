/*
 * Quotes names for SQL and tests them before use. The stricter test runs the general one first and
 * passes on its message.
 */
#include "platform/db/sql_name.h"

namespace tq::db {

QString quoteName(const QString &name) {
  QString q = name;
  // The name a"b comes out as "a""b", so an inner quote cannot end the identifier early.
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

QString nameProblem(const QString &name) {
  if (name.trimmed().isEmpty())
    return QStringLiteral("名称不能为空！");
  // QString counts UTF-16 units, so a character outside the basic plane counts as two.
  if (name.size() > kMaxNameLength)
    return QStringLiteral("名称不能超过%1个字符！").arg(kMaxNameLength);
  for (const QChar c : name) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return QStringLiteral("名称不能包含控制字符！");
    if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('"'))
      return QStringLiteral("名称不能包含字符 [ ] \"！");
  }
  return {};
}

QString userNameProblem(const QString &name) {
  if (QString problem = nameProblem(name); !problem.isEmpty())
    return problem;
  // front() needs a non-empty name, which nameProblem has ensured.
  if (name.front().isSpace())
    return QStringLiteral("名称不能以空格开头！");
  for (const QChar c : name)
    if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('`'))
      return QStringLiteral("名称不能包含字符 . ! `！");
  return {};
}

} // namespace tq::db
