/*
 * Holds a query's rows in memory, lets them be edited there and writes the edits back in one
 * transaction. open() reads the rows and works out whether the columns come from a single table;
 * edits then only touch the row's values, state and changed bits, or move it to the deleted list.
 * updateBatch() finds rows by their original values, so one whose checked values changed elsewhere
 * matches nothing and counts as a conflict. After that, resyncConflicts() takes the current values
 * as the new originals for another try, while cancelBatch() returns to the originals.
 */
#include "platform/db/recordset.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace tq::db {

// Ignores case; when two columns share a name, the first one wins.
int Recordset::fieldIndex(const QString &name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (fields_[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Leaves error_ alone, which open() relies on when it closes after a failed read.
void Recordset::close() {
  db_ = nullptr;
  table_.clear();
  fields_.clear();
  rows_.clear();
  deleted_.clear();
  hasKey_ = false;
  position_ = 0;
  conflicts_ = 0;
  scanned_ = 0;
}

bool Recordset::open(Database &db, const QString &sql, const QVariantList &params) {
  close();
  error_.clear();
  if (!db.handle()) {
    error_ = QStringLiteral("数据库未打开。");
    return false;
  }
  sqlite3_stmt *stmt = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  if (db.prepare(utf8.constData(), int(utf8.size()), &stmt) != SQLITE_OK || !stmt) {
    error_ = db.handleError();
    sqlite3_finalize(stmt);
    return false;
  }
  const int n = sqlite3_column_count(stmt);
  // SQLite numbers parameters from 1, the list from 0. Parameters the caller gave no value for are
  // bound to an empty QVariant.
  for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
    bindValue(stmt, i, i <= params.size() ? params.at(i - 1) : QVariant());

  // The base table: the one table every plain column comes from.
  QString base;
  bool single = true;
  for (int i = 0; i < n; ++i) {
    const char *t = sqlite3_column_table_name(stmt, i);
    const char *dbName = sqlite3_column_database_name(stmt, i);
    // An expression such as count(*) has no table and does not affect the choice.
    if (!t)
      continue;
    const QString name = QString::fromUtf8(t);
    // A second table, or one outside the main database, clears the base. No field then gets a
    // column name, and updateBatch() refuses to write changes.
    if (qstrcmp(dbName, "main") != 0 || (!base.isEmpty() && base.compare(name, Qt::CaseInsensitive) != 0))
      single = false;
    base = name;
  }
  if (!single)
    base.clear();

  QList<ColumnInfo> info;
  if (!base.isEmpty())
    info = columns(db, base);
  auto infoOf = [&](const QString &column) -> const ColumnInfo * {
    for (const ColumnInfo &c : info)
      if (c.name.compare(column, Qt::CaseInsensitive) == 0)
        return &c;
    return nullptr;
  };
  fields_.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    Field &f = fields_[size_t(i)];
    f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    const char *origin = sqlite3_column_origin_name(stmt, i);
    // The origin is the table's own column name even when the query renames it with AS, so `name`
    // serves lookups and `column` goes into the SQL.
    const ColumnInfo *c = (!base.isEmpty() && origin) ? infoOf(QString::fromUtf8(origin)) : nullptr;
    if (c) {
      f.column = c->name;
      f.type = c->type;
      f.key = c->primaryKeyPosition > 0;
    } else {
      const char *decl = sqlite3_column_decltype(stmt, i);
      f.type = decl ? ColumnType::fromDeclared(QString::fromUtf8(decl)) : ColumnType{JetType::Memo, 0};
    }
  }
  // Keyed updates need every key column in the query; otherwise rows are
  // found by all their original values.
  int keyColumns = 0;
  for (const ColumnInfo &c : info)
    if (c.primaryKeyPosition > 0)
      ++keyColumns;
  int keyFields = 0;
  for (const Field &f : fields_)
    if (f.key)
      ++keyFields;
  // For a table keyed by (a, b), a query that reads only a gives 1 key field against 2 key
  // columns, so the key is not used.
  hasKey_ = keyColumns > 0 && keyFields >= keyColumns;

  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Row row;
    row.values.reserve(n);
    for (int i = 0; i < n; ++i)
      row.values << columnValue(stmt, i);
    row.original = row.values;
    row.order = nextOrder_++;
    rows_.push_back(std::move(row));
  }
  // The loop also ends on an error. The message is fetched before finalizing, and the rows read so
  // far are dropped rather than shown as a complete result.
  if (rc != SQLITE_DONE) {
    error_ = db.handleError();
    sqlite3_finalize(stmt);
    close();
    return false;
  }
  // The counter belongs to the statement, so it is read before finalizing.
  scanned_ = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
  sqlite3_finalize(stmt);
  // Set only once everything was read. The recordset keeps a bare pointer, so the Database must
  // outlive its use here.
  db_ = &db;
  table_ = base;
  return true;
}

bool Recordset::setValue(int row, int field, const QVariant &value) {
  if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount() || !isUpdatable(field)) {
    error_ = QStringLiteral("字段不可更新。");
    return false;
  }
  bool ok = true;
  // The value is converted before the row is touched, so a value of the wrong type leaves the row
  // as it was.
  const QVariant stored = toStored(fieldKind(field), value, &ok);
  if (!ok) {
    error_ = QStringLiteral("数据类型不匹配：") + fieldName(field);
    return false;
  }
  Row &r = rows_[size_t(row)];
  r.values[field] = stored;
  // Rows from open() start with an empty bit array, which gets its size at the first edit.
  if (r.changed.size() < fieldCount())
    r.changed.resize(fieldCount());
  r.changed.setBit(field);
  // An added row stays Added, so that updateBatch() inserts it with its edits instead of trying to
  // update it.
  if (r.state == RowState::Unchanged)
    r.state = RowState::Modified;
  return true;
}

QVariant Recordset::value(const QString &field) const {
  const int f = fieldIndex(field);
  if (f < 0 || eof() || bof())
    return QVariant();
  return value(position_, f);
}

bool Recordset::setValue(const QString &field, const QVariant &value) {
  const int f = fieldIndex(field);
  if (f < 0 || eof() || bof()) {
    error_ = QStringLiteral("字段不存在或没有当前行：") + field;
    return false;
  }
  return setValue(position_, f, value);
}

// No changed bit is set, so a field that is never assigned stays out of the INSERT and takes the
// table's default.
int Recordset::addRow() {
  Row row;
  row.values = QVariantList(fieldCount());
  row.original = row.values;
  row.changed = QBitArray(fieldCount());
  row.state = RowState::Added;
  row.order = nextOrder_++;
  rows_.push_back(std::move(row));
  return recordCount() - 1;
}

void Recordset::deleteRow(int row) {
  if (row < 0 || row >= recordCount())
    return;
  Row r = std::move(rows_[size_t(row)]);
  rows_.erase(rows_.begin() + row);
  // An added row was never in the database, so there is nothing to delete there later. Any other
  // row is kept with its originals, which updateBatch() needs to find it.
  if (r.state != RowState::Added)
    deleted_.push_back(std::move(r));
}

void Recordset::deleteRows(const QList<int> &rows) {
  // Marking first means the list may be unsorted, hold duplicates or name rows that do not exist.
  std::vector<bool> gone(rows_.size());
  for (int r : rows)
    if (r >= 0 && r < recordCount())
      gone[size_t(r)] = true;
  // Kept as deleteRow would leave them one by one from the last row up.
  const size_t firstDeleted = deleted_.size();
  // Compacts in one pass: `kept` is the next free place, so each remaining row moves at most once.
  size_t kept = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!gone[i]) {
      if (kept != i)
        rows_[kept] = std::move(rows_[i]);
      ++kept;
    } else if (rows_[i].state != RowState::Added) {
      deleted_.push_back(std::move(rows_[i]));
    }
  }
  rows_.resize(kept);
  // Deleting rows 1 and 3 appended them as 1, 3; reversing only this call's part gives 3, 1.
  std::reverse(deleted_.begin() + qsizetype(firstDeleted), deleted_.end());
}

void Recordset::deleteCurrent() {
  if (!eof() && !bof())
    deleteRow(position_);
}

// Gives the values as last edited before the delete, not the originals.
QVariantList Recordset::deletedValues(int field) const {
  QVariantList out;
  for (const Row &r : deleted_)
    out << r.values.value(field);
  return out;
}

bool Recordset::hasPendingChanges() const {
  if (!deleted_.empty())
    return true;
  return std::any_of(rows_.begin(), rows_.end(), [](const Row &r) { return r.state != RowState::Unchanged; });
}

// The WHERE clause that finds the row as it was read: its key and the
// original values of the checked columns, or all its values when the
// query has no key.
QString Recordset::whereOriginal(const Row &row, const QBitArray &checked, QVariantList *params) const {
  QStringList conds;
  for (int i = 0; i < fieldCount(); ++i) {
    const Field &f = fields_[size_t(i)];
    if (f.column.isEmpty())
      continue;
    // With a key, the key columns are always compared and others only when checked; without one,
    // every column is. IS is used because it matches NULL with NULL, which = does not.
    if ((hasKey_ && (f.key || checked.testBit(i))) || !hasKey_) {
      conds << quoteName(f.column) + QStringLiteral(" IS ?");
      *params << row.original.at(i);
    }
  }
  const QString where = conds.join(QStringLiteral(" AND "));
  if (hasKey_)
    return QStringLiteral(" WHERE ") + where;
  // Without a key, two rows may be identical; the LIMIT makes the statement touch just one of
  // them.
  return QStringLiteral(" WHERE rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
      .arg(quoteName(table_), where);
}

bool Recordset::updateBatch() {
  conflicts_ = 0;
  for (Row &r : rows_)
    r.conflict = false;
  for (Row &r : deleted_)
    r.conflict = false;
  if (!hasPendingChanges())
    return true;
  if (!db_ || table_.isEmpty()) {
    error_ = QStringLiteral("记录集不可更新。");
    return false;
  }
  Database &db = *db_;
  std::map<QString, std::unique_ptr<Statement>> cache;
  // Statements are cached by their SQL text, so rows with the same changed columns share one
  // prepared statement.
  auto run = [&](const QString &sql, const QVariantList &params) {
    auto &st = cache[sql];
    if (!st)
      st = std::make_unique<Statement>(db, sql);
    return st->isValid() && st->exec(params);
  };
  const QString table = quoteName(table_);
  QList<QVariantList> readBack; // values of added rows, in order
  bool ok = true;
  {
    Transaction t(db);
    ok = t.isActive();
    // Deletes run first, then updates, then inserts, so a key freed by a deleted row can be used
    // again in the same batch.
    for (Row &r : deleted_) {
      if (!ok)
        break;
      QVariantList params;
      // The empty mask means that, with a key, a delete compares the key alone and goes through
      // even if other columns were changed meanwhile.
      const QString sql =
          QStringLiteral("DELETE FROM ") + table + whereOriginal(r, QBitArray(fieldCount()), &params);
      ok = run(sql, params);
      // Matching no row is not an SQL error. The loops go on, so that every conflict is counted
      // before the rollback.
      if (ok && db.changes() == 0) {
        r.conflict = true;
        ++conflicts_;
      }
    }
    for (Row &r : rows_) {
      if (!ok)
        break;
      if (r.state != RowState::Modified)
        continue;
      QStringList sets;
      QVariantList params;
      for (int i = 0; i < fieldCount(); ++i) {
        if (r.changed.testBit(i)) {
          sets << quoteName(fields_[size_t(i)].column) + QStringLiteral(" = ?");
          params << r.values.at(i);
        }
      }
      const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                          sets.join(QStringLiteral(", ")) + whereOriginal(r, r.changed, &params);
      ok = run(sql, params);
      if (ok && db.changes() == 0) {
        r.conflict = true;
        ++conflicts_;
      }
    }
    QStringList updatable;
    for (const Field &f : fields_)
      if (!f.column.isEmpty())
        updatable << quoteName(f.column);
    // Added rows are read back because the table may have filled in values itself, such as
    // defaults or an assigned key.
    const QString readSql =
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(updatable.join(QStringLiteral(", ")), table);
    for (Row &r : rows_) {
      if (!ok)
        break;
      if (r.state != RowState::Added)
        continue;
      QStringList cols, marks;
      QVariantList params;
      for (int i = 0; i < fieldCount(); ++i) {
        if (r.changed.testBit(i)) {
          cols << quoteName(fields_[size_t(i)].column);
          marks << QStringLiteral("?");
          params << r.values.at(i);
        }
      }
      const QString sql =
          cols.isEmpty() ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
      ok = run(sql, params);
      if (!ok)
        break;
      auto &st = cache[readSql];
      if (!st)
        st = std::make_unique<Statement>(db, readSql);
      // Must run before the next insert, which would replace the last insert id.
      const auto back = st->isValid() ? st->select({db.lastInsertId()}) : std::nullopt;
      ok = back && back->size() == 1;
      if (ok)
        readBack << back->values.first();
    }
    // Row states, changed bits and conflict flags stay in memory, so the edits can be resynced,
    // tried again or cancelled.
    if (ok && conflicts_ > 0) {
      error_ = QStringLiteral("有%1行数据已被其他用户修改或删除，本次修改未保存。").arg(conflicts_);
      return false; // the transaction rolls back
    }
    if (!ok) {
      error_ = db.lastError();
      return false;
    }
    // Releases the prepared statements before the commit.
    cache.clear();
    if (!t.commit()) {
      error_ = db.lastError();
      return false;
    }
  }
  // The rows in memory are settled only after the commit succeeded; until then they still describe
  // unsaved edits.
  deleted_.clear();
  int added = 0;
  for (Row &r : rows_) {
    if (r.state == RowState::Added) {
      // readBack follows the order of the added rows in rows_, and `b` counts only fields with a
      // table column, since the SELECT lists just those.
      const QVariantList &back = readBack.at(added++);
      int b = 0;
      for (int i = 0; i < fieldCount(); ++i)
        if (!fields_[size_t(i)].column.isEmpty())
          r.values[i] = back.at(b++);
    }
    r.original = r.values;
    r.changed.fill(false);
    r.state = RowState::Unchanged;
  }
  error_.clear();
  return true;
}

bool Recordset::resyncConflicts() {
  // Without a full key a changed row cannot be found again, so this succeeds only when there was
  // no conflict.
  if (!db_ || table_.isEmpty() || !hasKey_)
    return conflicts_ == 0;
  QStringList keyConds, cols;
  QList<int> keyFields, readFields;
  for (int i = 0; i < fieldCount(); ++i) {
    const Field &f = fields_[size_t(i)];
    if (f.column.isEmpty())
      continue;
    cols << quoteName(f.column);
    readFields << i;
    if (f.key) {
      keyConds << quoteName(f.column) + QStringLiteral(" IS ?");
      keyFields << i;
    }
  }
  Statement read(*db_, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(cols.join(QStringLiteral(", ")), quoteName(table_),
                                keyConds.join(QStringLiteral(" AND "))));
  if (!read.isValid()) {
    error_ = db_->lastError();
    return false;
  }
  auto current = [&](const Row &r) -> std::optional<QVariantList> {
    QVariantList params;
    // Looks up by the original key, because the user may have edited the key field.
    for (int k : keyFields)
      params << r.original.at(k);
    const auto rows = read.select(params);
    if (!rows || rows->isEmpty())
      return std::nullopt;
    return rows->values.first();
  };
  int left = 0;
  for (Row &r : rows_) {
    if (!r.conflict)
      continue;
    const auto now = current(r);
    if (!now) {
      ++left; // deleted meanwhile: nothing to write over
      continue;
    }
    // Only the originals change. If 5 was read, the user typed 7 and another wrote 6, the next
    // update sets 7 where the value IS 6.
    for (int j = 0; j < readFields.size(); ++j)
      r.original[readFields.at(j)] = now->at(j);
    r.conflict = false;
  }
  std::vector<Row> stillDeleted;
  for (Row &r : deleted_) {
    if (!r.conflict) {
      stillDeleted.push_back(std::move(r));
      continue;
    }
    const auto now = current(r);
    if (!now)
      continue; // already gone: the delete is done
    for (int j = 0; j < readFields.size(); ++j)
      r.original[readFields.at(j)] = now->at(j);
    r.conflict = false;
    // The row still exists, so its delete stays pending for the next updateBatch().
    stillDeleted.push_back(std::move(r));
  }
  deleted_ = std::move(stillDeleted);
  conflicts_ = left;
  return left == 0;
}

void Recordset::cancelBatch() {
  std::vector<Row> kept;
  kept.reserve(rows_.size() + deleted_.size());
  // Added rows are dropped, as they have no originals in the database to return to.
  for (Row &r : rows_)
    if (r.state != RowState::Added)
      kept.push_back(std::move(r));
  for (Row &r : deleted_)
    kept.push_back(std::move(r));
  for (Row &r : kept) {
    r.values = r.original;
    r.changed.fill(false);
    r.state = RowState::Unchanged;
    r.conflict = false;
  }
  // `order` was given when the row was read, so deleted rows return to their old places.
  std::sort(kept.begin(), kept.end(), [](const Row &a, const Row &b) { return a.order < b.order; });
  rows_ = std::move(kept);
  deleted_.clear();
  conflicts_ = 0;
  // A position past the end moves to the last row, or to -1 when no rows remain.
  if (position_ >= recordCount())
    position_ = recordCount() - 1;
}

} // namespace tq::db
