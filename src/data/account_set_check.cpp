#include "data/account_set_check.h"

#include "data/account_set_schema.h"
#include "data/names.h"
#include "data/record_column.h"
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/schema_audit.h"
#include "platform/db/sql_name.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <optional>

namespace tq::data {

namespace {

// How long the whole check of a file may take, by its size: far more than
// SQLite needs for a sound file of that size read from a slow disk.
qint64 wholeCheckLimitMs(qint64 bytes) {
  return 10000 + bytes / (4 << 20) * 1000;
}

// Why a statement of the check failed: a file SQLite cannot read as a
// database is damaged; a file another copy is writing is busy; anything
// else (the time, the memory) is told as it is.
AccountSetTrouble failed(db::Database &db, const QString &whose) {
  const int primary = db.handle() ? sqlite3_errcode(db.handle()) & 0xff : SQLITE_ERROR;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    return {AccountSetTrouble::Unsound, whose + QStringLiteral("已损坏")};
  QString why = db.lastError();
  if (why.endsWith(QStringLiteral("。")))
    why.chop(1);
  const bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
  return {busy ? AccountSetTrouble::Busy : AccountSetTrouble::Unchecked,
          whose + QStringLiteral("无法检查：") + why};
}

AccountSetTrouble unsound(const QString &text) {
  return {AccountSetTrouble::Unsound, text};
}

// How SQLite keeps the values of a column, by its declared type. Integer
// and numeric affinity keep values alike.
using db::Affinity;
Affinity affinityOf(const QString &declared) {
  const Affinity a = db::affinityOf(declared);
  return a == Affinity::Integer ? Affinity::Numeric : a;
}

// What the program takes a column of this declared type for, text of any
// length counted as one.
db::ColumnKind readKind(const db::ColumnType &type) {
  const db::ColumnKind k = type.kind();
  return k == db::ColumnKind::LongText ? db::ColumnKind::Text : k;
}

// A column of a table the program made from the clerk's choices (a bill
// record table, a data table): its declared type is one the program writes,
// and SQLite keeps its values as the program reads them. Record tables hold
// only the kinds of column an element gets.
bool fitsOwnFamily(const QString &declared, bool recordTable) {
  const db::ColumnType read = db::ColumnType::fromDeclared(declared);
  if (affinityOf(declared) != affinityOf(read.declaredType()))
    return false;
  if (!recordTable)
    return true;
  // What an element gets: a real number, a date, a text or bytes. In a
  // whole-number or Yes/No column the save's rule stores NULL for a text.
  switch (read.kind()) {
  case db::ColumnKind::Number:
    return affinityOf(declared) == Affinity::Real;
  case db::ColumnKind::Date:
  case db::ColumnKind::Text:
  case db::ColumnKind::LongText:
  case db::ColumnKind::Binary:
    return true;
  case db::ColumnKind::YesNo:
    return false;
  }
  return false;
}

struct Column {
  QString name;
  QString declared;
};
struct Table {
  QString name;
  QHash<QString, Column> columns; // by name in lower case
};
using Tables = QHash<QString, Table>; // by name in lower case

// The file's tables and their columns.
std::optional<Tables> presentTables(db::Database &db) {
  const auto rows = db.select(QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_schema AS m, "
                                             "pragma_table_info(m.name) AS p WHERE m.type = 'table'"));
  if (!rows)
    return std::nullopt;
  Tables present;
  for (int i = 0; i < rows->size(); ++i) {
    Table &t = present[rows->value(i, 0).toString().toLower()];
    t.name = rows->value(i, 0).toString();
    const QString column = rows->value(i, 1).toString();
    t.columns.insert(column.toLower(), Column{column, rows->value(i, 2).toString()});
  }
  return present;
}

QString wrongTypeText(const QString &whose, const QString &table, const QString &column) {
  return whose +
         QStringLiteral("的表“%1”的列“%2”不是本系统建立的类型，可能已被其他程序改动").arg(table, column);
}

// The record columns' elements by template (lower case) and element name
// (lower case): the element's kind and its column's Jet type, from the
// element rows; nullopt when they cannot be read.
using RecordColumnTypes = QHash<QString, QHash<QString, QPair<QString, QString>>>;
std::optional<RecordColumnTypes> recordColumnTypes(db::Database &db) {
  const auto rows =
      db.select(QStringLiteral("SELECT %1, %2, %3, MT1, MT5, MT6, MT9 FROM %4")
                    .arg(db::quoteName(col::TemplateName), db::quoteName(col::ElementName),
                         db::quoteName(col::ElementKind), db::quoteName(tbl::TemplateElements)));
  if (!rows)
    return std::nullopt;
  RecordColumnTypes out;
  for (const QVariantList &r : rows->values)
    out[r.at(0).toString().toLower()].insert(
        r.at(1).toString().toLower(),
        {r.at(2).toString(), recordColumnType(r.at(2).toString(), r.at(3).toString(), r.at(4).toString(),
                                              r.at(5).toString(), r.at(6).toString())});
  return out;
}

// The first of the current tables and columns that the file lacks or holds
// under another type. A column of another type is not what the program
// writes to: a text saved into a column redeclared INTEGER is kept as
// something else, or not at all, while the save is told done.
QString schemaMismatch(const Tables &present, const RecordColumnTypes &elements, const QString &whose) {
  for (const db::TableDef &t : accountSetTables()) {
    const auto found = present.constFind(t.name.toLower());
    if (found == present.constEnd())
      return whose + QStringLiteral("缺少表“%1”").arg(t.name);
    for (const db::ColumnDef &c : t.columns) {
      const auto column = found->columns.constFind(c.name.toLower());
      if (column == found->columns.constEnd())
        return whose + QStringLiteral("的表“%1”缺少列“%2”").arg(t.name, c.name);
      const QString expected = c.type.declaredType();
      if (affinityOf(column->declared) != affinityOf(expected) ||
          readKind(db::ColumnType::fromDeclared(column->declared)) != readKind(c.type))
        return wrongTypeText(whose, t.name, c.name);
    }
  }
  for (const Table &t : present) {
    const bool query = t.name.startsWith(tbl::QueryPrefix, Qt::CaseInsensitive);
    const bool record = query || t.name.startsWith(tbl::BatchPrefix, Qt::CaseInsensitive);
    if (!record && !t.name.startsWith(tbl::DataTablePrefix, Qt::CaseInsensitive))
      continue;
    // The element a record column belongs to says its kind.
    const auto owners =
        record ? elements.value(t.name.mid((query ? tbl::QueryPrefix : tbl::BatchPrefix).size()).toLower())
               : QHash<QString, QPair<QString, QString>>();
    for (const Column &c : t.columns) {
      const auto owner = owners.value(c.name.toLower());
      if (c.name.compare(col::ID, Qt::CaseInsensitive) != 0 &&
          (!fitsOwnFamily(c.declared, record) || !recordColumnFits(owner.first, owner.second, c.declared)))
        return wrongTypeText(whose, t.name, c.name);
    }
  }
  return {};
}

// What SQLite finds wrong with the file, as deep as `depth` asks.
AccountSetTrouble unsoundness(db::Database &db, AccountSetCheck depth, const QString &whose) {
  const auto told = [&](const std::optional<QStringList> &problems) {
    return !problems             ? failed(db, whose)
           : problems->isEmpty() ? AccountSetTrouble{}
                                 : unsound(whose + QStringLiteral("已损坏"));
  };
  // What the login lists, checked against its index of names: a page of
  // another table in its place reads as users.
  if (const AccountSetTrouble why = told(db::fileProblems(db, db::FileCheck::Whole, tbl::Users)); why)
    return why;
  const qint64 size = QFileInfo(db.path()).size();
  if (depth == AccountSetCheck::Whole) {
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = wholeCheckLimitMs(size);
    // The program's own check of the file, not SQL the file carries: it may
    // take longer than one statement is given.
    const db::LongRead read(db, [&clock, limit] { return !clock.hasExpired(limit); });
    const auto problems = db::fileProblems(db, db::FileCheck::Whole);
    if (!problems && read.cancelled())
      return {AccountSetTrouble::Unchecked,
              whose + QStringLiteral("检查超过 %1 秒仍未完成").arg(limit / 1000)};
    return told(problems);
  }
  return size <= kWholeCheckAtOpenBytes ? told(db::fileProblems(db, db::FileCheck::Quick))
                                        : AccountSetTrouble{};
}

} // namespace

AccountSetTrouble checkAccountSet(db::Database &db, AccountSetCheck depth, const QString &whose) {
  const auto foreign = db::foreignSchemaObjects(db);
  if (!foreign)
    return failed(db, whose);
  if (!foreign->isEmpty())
    return unsound(db::foreignObjectsText(whose, *foreign));

  const auto present = presentTables(db);
  if (!present)
    return failed(db, whose);
  // The tables every version has.
  for (const QString &table : {tbl::Version, tbl::Users})
    if (!present->contains(table.toLower()))
      return unsound(whose + QStringLiteral("缺少表“%1”").arg(table));

  if (depth != AccountSetCheck::Tables)
    if (const AccountSetTrouble why = unsoundness(db, depth, whose); why)
      return why;

  // Another version is the login's to tell.
  const auto ver = db.select(
      QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(db::quoteName(col::Ver), db::quoteName(tbl::Version)));
  if (!ver)
    return failed(db, whose);
  if (ver->isEmpty() || ver->value(0, 0).toString() != kAccountSetVersion)
    return {};
  // Without the element rows the mismatch is their missing table.
  const auto elements = present->contains(tbl::TemplateElements.toLower())
                            ? recordColumnTypes(db)
                            : std::optional<RecordColumnTypes>(RecordColumnTypes());
  if (!elements) {
    // Element rows that cannot be read for a column the table lacks: that
    // column is what is wrong, and a backup is what helps.
    if (const QString why = schemaMismatch(*present, {}, whose); !why.isEmpty())
      return unsound(why);
    return failed(db, whose);
  }
  if (const QString why = schemaMismatch(*present, *elements, whose); !why.isEmpty())
    return unsound(why);
  return {};
}

QString accountSetTrouble(db::Database &db, AccountSetCheck depth, const QString &whose) {
  return checkAccountSet(db, depth, whose).text;
}

bool isRecordColumnType(const QString &declaredType) {
  return fitsOwnFamily(declaredType, true);
}

QString refusedAtOpenText(const AccountSetTrouble &trouble) {
  switch (trouble.kind) {
  case AccountSetTrouble::None:
    return {};
  case AccountSetTrouble::Unsound:
    return trouble.text + QStringLiteral("，请用备份恢复。");
  case AccountSetTrouble::Busy:
  case AccountSetTrouble::Unchecked:
    break;
  }
  // The check's own reason already says what to do ("请稍后再试").
  return trouble.text + QStringLiteral("。");
}

QString lockForOpen(db::FileUseLock &use, const QString &path) {
  // A compaction, restore or new set over this file holds it for a while;
  // the open waits for it as SQLite waits for another copy's lock.
  QElapsedTimer clock;
  clock.start();
  while (!use.lock(path, db::FileUseLock::Shared)) {
    if (use.error() != db::FileUseLock::replacingMessage())
      return use.error();
    if (clock.hasExpired(kReplacingWaitMs))
      return QStringLiteral("另一个运行中的程序正在整理、恢复或替换此账套文件，请稍后再试。");
    QThread::msleep(20);
  }
  return {};
}

} // namespace tq::data
