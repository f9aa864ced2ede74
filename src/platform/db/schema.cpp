#include "platform/db/schema.h"

#include "platform/db/database.h"
#include "platform/db/sql_name.h"

#include <QMap>

namespace tq::db {

namespace {

// Writes a value as SQL text, needed because a DEFAULT clause takes no bound parameters. Quotes
// inside a text are doubled: O'Brien becomes 'O''Brien'.
QString sqlLiteral(const QVariant &v) {
  if (v.isNull() || !v.isValid())
    return QStringLiteral("NULL");
  switch (v.typeId()) {
  case QMetaType::Bool:
    return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::Short:
    return QString::number(v.toLongLong());
  case QMetaType::Double:
  case QMetaType::Float:
    // 17 significant digits are enough to read back the same double; fewer could change the value
    // when a definition is read and written again.
    return QString::number(v.toDouble(), 'g', 17);
  default: {
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
  }
  }
}

// The way back from sqlLiteral(), for defaults read from the file. The quoted form is tested
// before the numbers, so '12' stays a text while a bare 12 becomes an integer; 1.5 fails as an
// integer and becomes a double.
QVariant parseLiteral(const QString &sql) {
  const QString s = sql.trimmed();
  if (s.isEmpty() || s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
    return QVariant();
  if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))) {
    QString inner = s.mid(1, s.size() - 2);
    inner.replace(QLatin1String("''"), QLatin1String("'"));
    return inner;
  }
  bool ok = false;
  const qlonglong i = s.toLongLong(&ok);
  if (ok)
    return i;
  const double d = s.toDouble(&ok);
  if (ok)
    return d;
  return s;
}

QString quotedList(const QStringList &names) {
  QStringList q;
  for (const QString &n : names)
    q << quoteName(n);
  return q.join(QStringLiteral(", "));
}

bool containsName(const QStringList &list, const QString &name) {
  return list.contains(name, Qt::CaseInsensitive);
}

QString tableSql(Database &db, const QString &table) {
  const auto rows = db.selectKept(
      QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
  return rows && !rows->isEmpty() ? rows->value(0, 0).toString() : QString();
}

bool sameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sets the last counter value handed out, so the next row gets seq + 1.
bool setSequence(Database &db, const QString &table, const QVariant &seq) {
  // SQLite's sequence table has no unique constraint on the name, so a plain INSERT could leave
  // two rows for one table. The row is updated first and inserted only when the update touched
  // none, as for a table that has not had a row yet.
  if (!db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {seq, table}))
    return false;
  return db.changes() > 0 ||
         db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, seq});
}

} // namespace

QStringList tables(Database &db) {
  QStringList out;
  // An underscore in LIKE matches any character, so it is escaped; otherwise a user table named
  // sqliteX1 would be left out as well.
  const auto rows = db.select(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> 'tq_meta' ORDER BY rowid"));
  if (rows)
    for (const auto &r : rows->values)
      out << r.at(0).toString();
  return out;
}

bool hasTable(Database &db, const QString &table) {
  // The comparison ignores case because SQLite itself treats Orders and ORDERS as the same table.
  return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name = ? COLLATE NOCASE"),
                   {table})
             .toInt() > 0;
}

QList<ColumnInfo> columns(Database &db, const QString &table) {
  QList<ColumnInfo> out;
  const auto rows = db.selectKept(
      QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {table});
  if (!rows)
    return out;
  const bool autoInc = tableSql(db, table).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
  int keyColumns = 0;
  for (const auto &r : rows->values)
    if (r.at(4).toInt() > 0)
      ++keyColumns;
  for (const auto &r : rows->values) {
    ColumnInfo c;
    c.name = r.at(0).toString();
    c.declaredType = r.at(1).toString();
    c.notNull = r.at(2).toInt() != 0;
    c.defaultSql = r.at(3).toString();
    c.primaryKeyPosition = r.at(4).toInt();
    // SQLite allows AUTOINCREMENT only on a single INTEGER primary key column. Checking all of
    // this singles out the counter, since the word in the statement does not say which column it
    // belongs to.
    const bool counter = autoInc && keyColumns == 1 && c.primaryKeyPosition == 1 &&
                         c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    c.type = ColumnType::fromDeclared(c.declaredType, counter);
    out << c;
  }
  return out;
}

QStringList columnNames(Database &db, const QString &table) {
  QStringList out;
  const auto rows = db.selectKept(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

TableDef tableDef(Database &db, const QString &table) {
  TableDef def;
  def.name = table;
  // Sorted by position in the key, which may differ from column order: with columns a, b and
  // PRIMARY KEY (b, a), b has position 1 and a position 2, so the values come out as b, a.
  QMap<int, QString> key;
  for (const ColumnInfo &c : columns(db, table)) {
    ColumnDef col{c.name, c.type, c.notNull, parseLiteral(c.defaultSql)};
    def.columns << col;
    // A counter is the key by itself and is left out here; its column type carries that.
    if (c.primaryKeyPosition > 0 && c.type.type != JetType::Counter)
      key.insert(c.primaryKeyPosition, c.name);
  }
  def.primaryKey = key.values();
  const auto idx = db.select(
      QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq DESC"), {table});
  if (idx) {
    for (const auto &r : idx->values) {
      const QString origin = r.at(2).toString();
      // The index behind the primary key comes back with the key itself and must not be listed a
      // second time.
      if (origin == QLatin1String("pk"))
        continue;
      QStringList cols;
      const auto info =
          db.select(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {r.at(0)});
      if (info)
        for (const auto &i : info->values)
          cols << i.at(0).toString();
      // Origin "u" is the automatic index of a UNIQUE constraint. SQLite reserves its name, so it
      // could not be made again by CREATE INDEX and is kept as a constraint; the rest came from
      // CREATE INDEX and keep their names.
      if (origin == QLatin1String("u"))
        def.uniques << cols;
      else
        def.indexes << IndexDef{r.at(0).toString(), cols, r.at(1).toInt() != 0};
    }
  }
  const auto fks =
      db.select(QStringLiteral("SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete "
                               "FROM pragma_foreign_key_list(?) ORDER BY id, seq"),
                {table});
  if (fks) {
    QMap<int, ForeignKey> byId;
    for (const auto &r : fks->values) {
      // A key over several columns gives one row per column with the same id, so (0, 0) and (0, 1)
      // both append to entry 0. Ordering by seq keeps columns and refColumns paired by position.
      ForeignKey &fk = byId[r.at(0).toInt()];
      fk.refTable = r.at(2).toString();
      fk.columns << r.at(3).toString();
      fk.refColumns << r.at(4).toString();
      auto action = [](const QVariant &v) {
        const QString s = v.toString();
        // NO ACTION is what SQLite reports when the clause is absent, so it maps to the empty
        // string that createTableSql() leaves out.
        return s == QLatin1String("NO ACTION") ? QString() : s;
      };
      fk.onUpdate = action(r.at(5));
      fk.onDelete = action(r.at(6));
    }
    def.foreignKeys = byId.values();
  }
  return def;
}

// Builds the CREATE TABLE statement with its constraints. Indexes are not part of it: callers that
// want them run indexSql() after the table exists.
QString createTableSql(const TableDef &def) {
  QStringList parts;
  bool hasCounter = false;
  for (const ColumnDef &c : def.columns) {
    QString part = quoteName(c.name) + QLatin1Char(' ') + c.type.columnSql();
    hasCounter |= c.type.type == JetType::Counter;
    // NOT NULL is left off a counter, which as an INTEGER primary key never holds NULL: SQLite
    // fills in the next number instead.
    if (c.notNull && c.type.type != JetType::Counter)
      part += QStringLiteral(" NOT NULL");
    if (c.defaultValue.isValid() && !c.defaultValue.isNull())
      part += QStringLiteral(" DEFAULT ") + sqlLiteral(c.defaultValue);
    parts << part;
  }
  // A table can have only one primary key, so the table-level clause is dropped as soon as a
  // counter column is present.
  if (!hasCounter && !def.primaryKey.isEmpty())
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(def.primaryKey));
  for (const QStringList &u : def.uniques)
    parts << QStringLiteral("UNIQUE (%1)").arg(quotedList(u));
  for (const ForeignKey &fk : def.foreignKeys) {
    QString part = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                       .arg(quotedList(fk.columns), quoteName(fk.refTable), quotedList(fk.refColumns));
    if (!fk.onUpdate.isEmpty())
      part += QStringLiteral(" ON UPDATE ") + fk.onUpdate;
    if (!fk.onDelete.isEmpty())
      part += QStringLiteral(" ON DELETE ") + fk.onDelete;
    parts << part;
  }
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(def.name), parts.join(QStringLiteral(", ")));
}

static QString indexSql(const QString &table, const IndexDef &index) {
  return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
      .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(index.name), quoteName(table),
           quotedList(index.columns));
}

bool createTable(Database &db, const TableDef &def) {
  // Table and indexes share one transaction: if an index fails, the function returns before
  // commit() and the table is not kept either.
  Transaction t(db);
  if (!t.isActive() || !db.exec(createTableSql(def)))
    return false;
  for (const IndexDef &i : def.indexes)
    if (!db.exec(indexSql(def.name, i)))
      return false;
  return t.commit();
}

bool createIndex(Database &db, const QString &table, const IndexDef &index) {
  return db.exec(indexSql(table, index));
}

bool dropTable(Database &db, const QString &table) {
  Transaction t(db);
  return t.isActive() && db.exec(QStringLiteral("DROP TABLE ") + quoteName(table)) && t.commit();
}

bool renameTable(Database &db, const QString &from, const QString &to) {
  // Nothing to rename, but the call still succeeds only when the table exists.
  if (from == to)
    return hasTable(db, from);
  Transaction t(db);
  if (!t.isActive())
    return false;
  // SQLite sees names without case: a change of case alone goes by a
  // temporary name.
  if (sameName(from, to) && from != to) {
    const QString tmp = QStringLiteral("tq_rename_") + QString::number(qHash(to));
    if (!db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(from), quoteName(tmp))) ||
        !db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(tmp), quoteName(to))))
      return false;
  } else if (!db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(from), quoteName(to)))) {
    return false;
  }
  return t.commit();
}

bool renameColumn(Database &db, const QString &table, const QString &from, const QString &to) {
  if (from == to)
    return true;
  Transaction t(db);
  if (!t.isActive())
    return false;
  const QString sql = QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(quoteName(table));
  // The same detour by a temporary name as in renameTable(), for a change of case alone.
  if (sameName(from, to) && from != to) {
    const QString tmp = QStringLiteral("tq_rename_") + QString::number(qHash(to));
    if (!db.exec(sql.arg(quoteName(from), quoteName(tmp))) ||
        !db.exec(sql.arg(quoteName(tmp), quoteName(to))))
      return false;
  } else if (!db.exec(sql.arg(quoteName(from), quoteName(to)))) {
    return false;
  }
  return t.commit();
}

bool addColumn(Database &db, const QString &table, const ColumnDef &column) {
  // SQLite's ADD COLUMN accepts no primary key, which a counter has to be, so this is refused with
  // a message of its own.
  if (column.type.type == JetType::Counter) {
    db.setError(QStringLiteral("不能给已有的表增加自动编号列。"));
    return false;
  }
  QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(quoteName(table), quoteName(column.name), column.type.columnSql());
  if (column.defaultValue.isValid() && !column.defaultValue.isNull())
    sql += QStringLiteral(" DEFAULT ") + sqlLiteral(column.defaultValue);
  // SQLite refuses a NOT NULL column without a default on a table that already has rows, as those
  // rows would have nothing to hold.
  if (column.notNull)
    sql += QStringLiteral(" NOT NULL");
  Transaction t(db);
  return t.isActive() && db.exec(sql) && t.commit();
}

// Makes `def` the table's shape by rebuilding it: a new table, the rows
// copied column by column (`copied` names the columns that survive), the
// old table dropped and the new one renamed, indexes and the counter
// restored. Foreign keys are off meanwhile so that dropping the old table
// cascades nothing into the tables that refer to it.
static bool rebuild(Database &db, const TableDef &def, const QStringList &copied) {
  const QString table = def.name;
  const bool nested = db.inTransaction();
  if (nested) {
    const auto refs =
        db.select(QStringLiteral("SELECT count(*) FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
                                 "WHERE m.type = 'table' AND f.\"table\" = ? COLLATE NOCASE"),
                  {table});
    if (!refs || refs->value(0, 0).toInt() > 0) {
      db.setError(QStringLiteral("被其他表引用的表不能在事务中重建。"));
      return false;
    }
  }
  // The setting is remembered so that a connection that had enforcement off does not come out with
  // it on.
  const bool foreignKeys = db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() != 0;
  if (!nested && foreignKeys)
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
  bool ok = false;
  {
    const OwnJob job(db);
    Transaction t(db);
    const bool hasSequence = hasTable(db, QStringLiteral("sqlite_sequence"));
    // Read before the drop, because SQLite deletes a table's sequence row together with the table.
    // sqlite_sequence itself exists only once some table has used AUTOINCREMENT, hence the check
    // before the query.
    const QVariant seq =
        hasSequence ? db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table})
                    : QVariant();
    TableDef tmp = def;
    tmp.name = QStringLiteral("tq_rebuild_") + QString::number(qHash(table));
    tmp.indexes.clear();
    // The order matters: a leftover of the temporary name is cleared first, the rows are copied
    // while both tables exist, and the old table must be gone before its name can be taken. The &&
    // chain stops at the first failure, so no later step runs on a half-built table.
    ok = t.isActive() && db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteName(tmp.name)) &&
         db.exec(createTableSql(tmp)) &&
         db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                     .arg(quoteName(tmp.name), quotedList(copied), quoteName(table))) &&
         db.exec(QStringLiteral("DROP TABLE ") + quoteName(table)) &&
         db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(tmp.name), quoteName(table)));
    // Index names are unique within a file, so they become free only now that the old table has
    // been dropped.
    for (const IndexDef &i : def.indexes)
      ok = ok && db.exec(indexSql(table, i));
    // Copying rows sets the counter to the highest key copied, which may be lower than before. If
    // 10 was handed out and then deleted, leaving 8 as the highest, the next row would get 9;
    // restoring 10 makes it 11.
    if (ok && seq.isValid())
      ok = setSequence(db, table, seq);
    if (ok) {
      // Nothing checked the references while enforcement was off, so the rebuilt table's rows are
      // checked before the commit. Any row without its parent, or a failed check, makes the
      // rebuild fail.
      const auto broken =
          db.select(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check(?)"), {table});
      if (!broken || broken->value(0, 0).toInt() > 0) {
        db.setError(QStringLiteral("重建后的表违反了表间关系。"));
        ok = false;
      }
    }
    ok = ok && t.commit();
  }
  // Reached on failure as well as on success, so enforcement does not stay off for later work on
  // this connection.
  if (!nested && foreignKeys)
    db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
  return ok;
}

bool changeColumnType(Database &db, const QString &table, const QString &column, const ColumnType &type) {
  TableDef def = tableDef(db, table);
  QStringList names;
  bool found = false;
  // The column keeps its place in the list and its other attributes; only its type is replaced.
  // The names gathered on the way tell rebuild() to copy all columns.
  for (ColumnDef &c : def.columns) {
    names << c.name;
    if (sameName(c.name, column)) {
      c.type = type;
      found = true;
    }
  }
  if (!found) {
    db.setError(QStringLiteral("列不存在：") + column);
    return false;
  }
  return rebuild(db, def, names);
}

bool dropColumn(Database &db, const QString &table, const QString &column) {
  TableDef def = tableDef(db, table);
  QStringList names;
  bool found = false;
  // Runs from the end so that removing an entry does not shift those still to be visited.
  for (int i = def.columns.size() - 1; i >= 0; --i) {
    if (sameName(def.columns.at(i).name, column)) {
      def.columns.removeAt(i);
      found = true;
    }
  }
  if (!found) {
    db.setError(QStringLiteral("列不存在：") + column);
    return false;
  }
  for (const ColumnDef &c : def.columns)
    names << c.name;
  // The key only loses the column, while constraints, indexes and foreign keys using it go
  // entirely. With key (a, b), dropping b leaves PRIMARY KEY (a); if two rows share the same a,
  // the copy in rebuild() fails and nothing is changed.
  def.primaryKey.removeIf([&](const QString &n) { return sameName(n, column); });
  def.uniques.removeIf([&](const QStringList &u) { return containsName(u, column); });
  def.indexes.removeIf([&](const IndexDef &i) { return containsName(i.columns, column); });
  def.foreignKeys.removeIf([&](const ForeignKey &f) { return containsName(f.columns, column); });
  return rebuild(db, def, names);
}

bool copyTable(Database &db, const QString &from, const QString &to, bool withRows) {
  TableDef def = tableDef(db, from);
  if (def.columns.isEmpty()) {
    db.setError(QStringLiteral("表不存在：") + from);
    return false;
  }
  def.name = to;
  // The copy carries no relations to other tables, so its rows are not tied to theirs.
  def.foreignKeys.clear();
  def.indexes.clear(); // index names are per file; a copy does without them
  const OwnJob job(db);
  Transaction t(db);
  if (!t.isActive() || !db.exec(createTableSql(def)))
    return false;
  if (withRows) {
    QStringList names;
    for (const ColumnDef &c : def.columns)
      names << c.name;
    // Names are listed on both sides so that values are matched by column; counter values are
    // copied too, and keep their numbers.
    if (!db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                     .arg(quoteName(to), quotedList(names), quoteName(from))))
      return false;
    const QVariant seq =
        hasTable(db, QStringLiteral("sqlite_sequence"))
            ? db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {from})
            : QVariant();
    // Done after the rows are in, since inserting them moves the copy's own counter. With the
    // source's value the copy does not reuse numbers the source had already given out.
    if (seq.isValid() && !setSequence(db, to, seq))
      return false;
  }
  return t.commit();
}

} // namespace tq::db
