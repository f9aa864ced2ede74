#include "data/account_set_check.h"

#include "data/account_set_schema.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema_audit.h"
#include "platform/db/sql_name.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>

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
// database is damaged; anything else (a lock, the time) is told as it is.
QString failedText(db::Database &db, const QString &whose) {
  const int primary = db.handle() ? sqlite3_errcode(db.handle()) & 0xff : SQLITE_ERROR;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    return whose + QStringLiteral("已损坏");
  QString why = db.lastError();
  if (why.endsWith(QStringLiteral("。")))
    why.chop(1);
  return whose + QStringLiteral("无法检查：") + why;
}

using Columns = QHash<QString, QSet<QString>>; // by table, in lower case

// The file's tables and their columns.
std::optional<Columns> presentColumns(db::Database &db) {
  const auto rows = db.select(QStringLiteral("SELECT m.name, p.name FROM sqlite_schema AS m, "
                                             "pragma_table_info(m.name) AS p WHERE m.type = 'table'"));
  if (!rows)
    return std::nullopt;
  Columns present;
  for (int i = 0; i < rows->size(); ++i)
    present[rows->value(i, 0).toString().toLower()].insert(rows->value(i, 1).toString().toLower());
  return present;
}

// The first of the current tables and columns that the file lacks.
QString missingSchema(const Columns &present, const QString &whose) {
  for (const db::TableDef &t : accountSetTables()) {
    const auto found = present.constFind(t.name.toLower());
    if (found == present.constEnd())
      return whose + QStringLiteral("缺少表“%1”").arg(t.name);
    for (const db::ColumnDef &c : t.columns)
      if (!found->contains(c.name.toLower()))
        return whose + QStringLiteral("的表“%1”缺少列“%2”").arg(t.name, c.name);
  }
  return {};
}

// What SQLite finds wrong with the file, as deep as `depth` asks.
QString unsoundness(db::Database &db, AccountSetCheck depth, const QString &whose) {
  const auto told = [&](const std::optional<QStringList> &problems) {
    return !problems             ? failedText(db, whose)
           : problems->isEmpty() ? QString()
                                 : whose + QStringLiteral("已损坏");
  };
  // What the login lists, checked against its index of names: a page of
  // another table in its place reads as users.
  if (const QString why = told(db::fileProblems(db, db::FileCheck::Whole, tbl::Users)); !why.isEmpty())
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
      return whose + QStringLiteral("检查超过 %1 秒仍未完成").arg(limit / 1000);
    return told(problems);
  }
  return size <= kWholeCheckAtOpenBytes ? told(db::fileProblems(db, db::FileCheck::Quick)) : QString();
}

} // namespace

QString accountSetTrouble(db::Database &db, AccountSetCheck depth, const QString &whose) {
  const auto foreign = db::foreignSchemaObjects(db);
  if (!foreign)
    return failedText(db, whose);
  if (!foreign->isEmpty())
    return db::foreignObjectsText(whose, *foreign);

  const auto present = presentColumns(db);
  if (!present)
    return failedText(db, whose);
  // The tables every version has.
  for (const QString &table : {tbl::Version, tbl::Users})
    if (!present->contains(table.toLower()))
      return whose + QStringLiteral("缺少表“%1”").arg(table);

  if (depth != AccountSetCheck::Tables)
    if (const QString why = unsoundness(db, depth, whose); !why.isEmpty())
      return why;

  // Another version is the login's to tell.
  const QVariant ver = db.scalar(
      QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(db::quoteName(col::Ver), db::quoteName(tbl::Version)));
  if (ver.toString() != kAccountSetVersion)
    return {};
  return missingSchema(*present, whose);
}

} // namespace tq::data
