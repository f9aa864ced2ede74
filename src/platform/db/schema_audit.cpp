#include "platform/db/schema_audit.h"

#include "platform/db/sql_name.h"

#include <sqlite3.h>

#include <algorithm>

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
  case SchemaObject::Kind::CallingTable:
    return QStringLiteral("在约束、默认值或计算列中调用函数的表");
  case SchemaObject::Kind::CallingIndex:
    return QStringLiteral("按函数结果建立的索引");
  case SchemaObject::Kind::LongDefaultTable:
    return QStringLiteral("默认值过长的表");
  }
  return {};
}

// The statement as SQLite reads its words: names, quoted names, texts and
// single marks, with blanks and comments left out.
struct Token {
  enum class Type { Word, QuotedName, Text, Mark };
  Type type;
  QString text; // a word in upper case; a quoted name without its quotes
  bool is(const char *word) const { return type == Type::Word && text == QLatin1String(word); }
  bool isMark(char c) const { return type == Type::Mark && text == QLatin1Char(c); }
};

QList<Token> tokens(const QString &sql) {
  QList<Token> out;
  qsizetype at = 0;
  while (at < sql.size()) {
    const QChar c = sql[at];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      // A doubled quote stands for itself.
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      QString inner;
      for (++at; at < sql.size(); ++at) {
        if (sql[at] == close) {
          if (close != QLatin1Char(']') && at + 1 < sql.size() && sql[at + 1] == close)
            ++at;
          else
            break;
        }
        inner += sql[at];
      }
      ++at;
      out << Token{c == QLatin1Char('\'') ? Token::Type::Text : Token::Type::QuotedName, inner};
    } else if (sql.mid(at, 2) == QLatin1String("--")) {
      at = sql.indexOf(QLatin1Char('\n'), at);
      at = at < 0 ? sql.size() : at;
    } else if (sql.mid(at, 2) == QLatin1String("/*")) {
      at = sql.indexOf(QLatin1String("*/"), at + 2);
      at = at < 0 ? sql.size() : at + 2;
    } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
      const qsizetype start = at;
      while (at < sql.size() &&
             (sql[at].isLetterOrNumber() || sql[at] == QLatin1Char('_') || sql[at] == QLatin1Char('$')))
        ++at;
      out << Token{Token::Type::Word, sql.mid(start, at - start).toUpper()};
    } else {
      if (!c.isSpace())
        out << Token{Token::Type::Mark, QString(c)};
      ++at;
    }
  }
  return out;
}

// Whether a table's definition says ON CONFLICT anywhere outside its
// quoted names, texts and comments.
bool carriesConflictClause(const QList<Token> &t) {
  for (qsizetype i = 1; i < t.size(); ++i)
    if (t[i - 1].is("ON") && t[i].is("CONFLICT"))
      return true;
  return false;
}

// The mark after the group that opens at t[open] ("(").
qsizetype afterGroup(const QList<Token> &t, qsizetype open) {
  int depth = 0;
  for (qsizetype i = open; i < t.size(); ++i) {
    if (t[i].isMark('('))
      ++depth;
    else if (t[i].isMark(')') && --depth == 0)
      return i + 1;
  }
  return t.size();
}

// Whether the expression t[from, to) calls a function: a name before "(",
// or an operator SQLite carries out by one (LIKE, GLOB, ...). A file's
// expression runs at every read or save of its rows and may take seconds
// and gigabytes in one call (randomblob(900000000)); the program's own
// tables and indexes call none.
bool callsFunction(const QList<Token> &t, qsizetype from, qsizetype to) {
  for (qsizetype i = from; i < to; ++i) {
    const Token &k = t[i];
    if (k.is("LIKE") || k.is("GLOB") || k.is("REGEXP") || k.is("MATCH") || k.is("REPLACE"))
      return true;
    // The type of a CAST, whose size stands in brackets.
    if (k.is("AS")) {
      while (i + 1 < to && t[i + 1].type == Token::Type::Word)
        ++i;
      if (i + 1 < to && t[i + 1].isMark('('))
        i = afterGroup(t, i + 1) - 1;
      continue;
    }
    if (i + 1 >= to || !t[i + 1].isMark('('))
      continue;
    if (k.type == Token::Type::QuotedName)
      return true;
    if (k.type == Token::Type::Word) {
      const QByteArray word = k.text.toUtf8();
      if (!sqlite3_keyword_check(word.constData(), int(word.size())))
        return true;
    }
  }
  return false;
}

// Whether a table's CHECK constraints, defaults or generated columns call
// a function.
bool tableCallsFunction(const QList<Token> &t) {
  for (qsizetype i = 0; i + 1 < t.size(); ++i)
    if ((t[i].is("CHECK") || t[i].is("DEFAULT") || t[i].is("AS")) && t[i + 1].isMark('(')) {
      const qsizetype end = afterGroup(t, i + 1);
      if (callsFunction(t, i + 1, end))
        return true;
      i = end - 1;
    }
  return false;
}

// The longest text or blob a default may give (the program's own are a
// word or a number): a file's default is copied into every row a save adds.
constexpr qsizetype kLongestDefault = 4096;

// Whether a default of the table gives a text or blob longer than that.
bool tableHasLongDefault(const QList<Token> &t) {
  for (qsizetype i = 0; i + 1 < t.size(); ++i) {
    if (!t[i].is("DEFAULT"))
      continue;
    qsizetype end = i + 2;
    if (t[i + 1].isMark('('))
      end = afterGroup(t, i + 1);
    else if (t[i + 1].type == Token::Type::Mark || t[i + 1].is("X"))
      end = std::min(t.size(), i + 3); // a sign, or the X of a blob
    for (qsizetype j = i + 1; j < end && j < t.size(); ++j)
      if (t[j].type == Token::Type::Text && t[j].text.size() > kLongestDefault)
        return true;
  }
  return false;
}

// Whether an index's columns or its WHERE clause call a function: what
// follows the table's name after ON.
bool indexCallsFunction(const QList<Token> &t) {
  for (qsizetype i = 0; i < t.size(); ++i)
    if (t[i].is("ON")) {
      for (qsizetype j = i + 1; j < t.size(); ++j)
        if (t[j].isMark('('))
          return callsFunction(t, j, t.size());
      return false;
    }
  return false;
}

// The kind of object a statement of the schema makes, read as SQLite reads
// it: SQLite makes whatever the statement says, whatever the row's type
// column claims, and takes only a text beginning with "cr" for one.
std::optional<SchemaObject::Kind> madeKind(const QString &sql) {
  if (!sql.startsWith(QLatin1String("cr"), Qt::CaseInsensitive))
    return std::nullopt;
  const QList<Token> t = tokens(sql);
  if (t.isEmpty() || !t[0].is("CREATE"))
    return std::nullopt;
  qsizetype at = 1;
  if (at < t.size() && (t[at].is("TEMP") || t[at].is("TEMPORARY") || t[at].is("UNIQUE")))
    ++at;
  if (at >= t.size())
    return std::nullopt;
  const Token &what = t[at];
  if (what.is("TRIGGER"))
    return SchemaObject::Kind::Trigger;
  if (what.is("VIEW"))
    return SchemaObject::Kind::View;
  if (what.is("VIRTUAL"))
    return SchemaObject::Kind::VirtualTable;
  if (what.is("TABLE") && carriesConflictClause(t))
    return SchemaObject::Kind::ConflictTable;
  if (what.is("TABLE") && tableCallsFunction(t))
    return SchemaObject::Kind::CallingTable;
  if (what.is("TABLE") && tableHasLongDefault(t))
    return SchemaObject::Kind::LongDefaultTable;
  if (what.is("INDEX") && indexCallsFunction(t))
    return SchemaObject::Kind::CallingIndex;
  return std::nullopt; // a table or an index as the program makes them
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
