#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct sqlite3;

namespace tq::db {

// What a data file from elsewhere carries besides its tables, read from its
// schema through SQLite, and whether SQLite finds the file whole.
//
// The program makes no triggers, views or virtual tables: each of them runs
// SQL the file brings along on reads or saves of the program's own tables
// (a trigger may undo every save that is told done), so a file carrying
// one is refused, naming it. So is a table whose columns or constraints
// carry a conflict clause of their own (NOT NULL ON CONFLICT IGNORE, UNIQUE
// ON CONFLICT REPLACE): the program's saves would be dropped or would
// delete other rows while they are told done. So is a table or an index
// whose CHECK constraints, defaults, generated columns or indexed
// expressions call a function (the program's own call none): each call runs
// at every read or save of a row, and one call may take seconds and
// gigabytes. So is a table whose default gives a text or blob longer than
// a few kilobytes: every row a save adds would carry it.

struct SchemaObject {
  enum class Kind { Trigger, View, VirtualTable, ConflictTable, CallingTable, CallingIndex, LongDefaultTable };
  Kind kind;
  QString name;
  bool operator==(const SchemaObject &) const = default;
};

// Runs one statement of the audit on the file and gives every row; nullopt
// when it failed (the caller's connection keeps the reason).
using AuditQuery = std::function<std::optional<Rows>(const QString &sql)>;

// The file's triggers, views, virtual tables, tables with conflict
// clauses and tables and indexes that call functions, in the schema's order;
// nullopt when its schema cannot be read.
std::optional<QList<SchemaObject>> foreignSchemaObjects(const AuditQuery &query);
std::optional<QList<SchemaObject>> foreignSchemaObjects(Database &db);

// "触发器“a”、视图“b”": the first few by kind and name, then how many more.
QString namesOf(const QList<SchemaObject> &objects);
// The start of a sentence the clerk reads: `whose` ("账套文件", ...) holds
// these objects and may have been changed by another program.
QString foreignObjectsText(const QString &whose, const QList<SchemaObject> &objects);

enum class FileCheck {
  Quick, // page structure, records and constraints (PRAGMA quick_check)
  Whole, // that, and every index agreeing with its table (PRAGMA integrity_check)
};
// What SQLite finds wrong with the file, or with one table and its
// indexes when `table` is given: empty when nothing; nullopt when the check
// itself could not run.
std::optional<QStringList> fileProblems(const AuditQuery &query, FileCheck check, const QString &table = {});
std::optional<QStringList> fileProblems(Database &db, FileCheck check, const QString &table = {});

} // namespace tq::db
