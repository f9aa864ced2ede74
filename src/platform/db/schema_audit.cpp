#include "platform/db/schema_audit.h"

#include "platform/db/sql_name.h"

namespace tq::db {

namespace {

// A message box names this many; a file may carry thousands.
constexpr int kNamed = 5;

QString kindName(SchemaObject::Kind kind) {
  switch (kind) {
  case SchemaObject::Kind::Trigger:
    return QStringLiteral("触发器");
  case SchemaObject::Kind::View:
    return QStringLiteral("视图");
  case SchemaObject::Kind::VirtualTable:
    return QStringLiteral("虚拟表");
  case SchemaObject::Kind::ConflictTable:
    return QStringLiteral("自带冲突处理子句的表");
  }
  return {};
}

// Whether a table's definition says ON CONFLICT anywhere outside its
// quoted names, texts and comments.
bool carriesConflictClause(const QString &sql) {
  QString previous;
  qsizetype at = 0;
  while (at < sql.size()) {
    const QChar c = sql[at];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      // A quoted text or name; a doubled quote stands for itself.
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      for (++at; at < sql.size(); ++at)
        if (sql[at] == close) {
          if (close != QLatin1Char(']') && at + 1 < sql.size() && sql[at + 1] == close)
            ++at;
          else
            break;
        }
      ++at;
      previous.clear();
    } else if (sql.mid(at, 2) == QLatin1String("--")) {
      at = sql.indexOf(QLatin1Char('\n'), at);
      at = at < 0 ? sql.size() : at;
    } else if (sql.mid(at, 2) == QLatin1String("/*")) {
      at = sql.indexOf(QLatin1String("*/"), at + 2);
      at = at < 0 ? sql.size() : at + 2;
    } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
      const qsizetype start = at;
      while (at < sql.size() && (sql[at].isLetterOrNumber() || sql[at] == QLatin1Char('_')))
        ++at;
      const QString word = sql.mid(start, at - start).toUpper();
      if (previous == QLatin1String("ON") && word == QLatin1String("CONFLICT"))
        return true;
      previous = word;
    } else {
      if (!c.isSpace())
        previous.clear();
      ++at;
    }
  }
  return false;
}

// The kind of object a statement of the schema makes, read as SQLite reads
// it: SQLite makes whatever the statement says, whatever the row's type
// column claims, and takes only a text beginning with "cr" for one.
std::optional<SchemaObject::Kind> madeKind(const QString &sql) {
  if (!sql.startsWith(QLatin1String("cr"), Qt::CaseInsensitive))
    return std::nullopt;
  qsizetype at = 0;
  const auto word = [&]() -> QString {
    // Blanks and comments may stand between the words.
    for (;;) {
      while (at < sql.size() && sql[at].isSpace())
        ++at;
      if (sql.mid(at, 2) == QLatin1String("--")) {
        at = sql.indexOf(QLatin1Char('\n'), at);
        at = at < 0 ? sql.size() : at;
      } else if (sql.mid(at, 2) == QLatin1String("/*")) {
        at = sql.indexOf(QLatin1String("*/"), at + 2);
        at = at < 0 ? sql.size() : at + 2;
      } else {
        break;
      }
    }
    const qsizetype start = at;
    while (at < sql.size() && (sql[at].isLetterOrNumber() || sql[at] == QLatin1Char('_')))
      ++at;
    return sql.mid(start, at - start).toUpper();
  };
  if (word() != QLatin1String("CREATE"))
    return std::nullopt;
  QString w = word();
  if (w == QLatin1String("TEMP") || w == QLatin1String("TEMPORARY") || w == QLatin1String("UNIQUE"))
    w = word();
  if (w == QLatin1String("TRIGGER"))
    return SchemaObject::Kind::Trigger;
  if (w == QLatin1String("VIEW"))
    return SchemaObject::Kind::View;
  if (w == QLatin1String("VIRTUAL"))
    return SchemaObject::Kind::VirtualTable;
  if (w == QLatin1String("TABLE") && carriesConflictClause(sql.mid(at)))
    return SchemaObject::Kind::ConflictTable;
  return std::nullopt; // a table or an index
}

} // namespace

std::optional<QList<SchemaObject>> foreignSchemaObjects(const AuditQuery &query) {
  const auto rows = query(QStringLiteral("SELECT name, sql FROM sqlite_schema ORDER BY rowid"));
  if (!rows)
    return std::nullopt;
  QList<SchemaObject> out;
  for (int i = 0; i < rows->size(); ++i)
    if (const auto kind = madeKind(rows->value(i, 1).toString()))
      out << SchemaObject{*kind, rows->value(i, 0).toString()};
  return out;
}

std::optional<QList<SchemaObject>> foreignSchemaObjects(Database &db) {
  return foreignSchemaObjects([&db](const QString &sql) { return db.select(sql); });
}

QString namesOf(const QList<SchemaObject> &objects) {
  QStringList named;
  for (qsizetype i = 0; i < objects.size() && i < kNamed; ++i)
    named << kindName(objects[i].kind) + QStringLiteral("“%1”").arg(objects[i].name.left(64));
  QString text = named.join(QStringLiteral("、"));
  if (objects.size() > kNamed)
    text += QStringLiteral("等 %1 个对象").arg(objects.size());
  return text;
}

QString foreignObjectsText(const QString &whose, const QList<SchemaObject> &objects) {
  return QStringLiteral("%1中有本系统不会建立的%2，可能已被其他程序改动").arg(whose, namesOf(objects));
}

std::optional<QStringList> fileProblems(const AuditQuery &query, FileCheck check, const QString &table) {
  const QString pragma =
      check == FileCheck::Quick ? QStringLiteral("quick_check") : QStringLiteral("integrity_check");
  // The table's name is an argument of the pragma, quoted as a name.
  const auto rows = query(table.isEmpty() ? QStringLiteral("PRAGMA %1").arg(pragma)
                                          : QStringLiteral("PRAGMA %1(%2)").arg(pragma, quoteName(table)));
  if (!rows)
    return std::nullopt;
  QStringList problems;
  for (int i = 0; i < rows->size(); ++i) {
    const QString line = rows->value(i, 0).toString();
    if (line != QLatin1String("ok"))
      problems << line;
  }
  return problems;
}

std::optional<QStringList> fileProblems(Database &db, FileCheck check, const QString &table) {
  return fileProblems([&db](const QString &sql) { return db.select(sql); }, check, table);
}

} // namespace tq::db
