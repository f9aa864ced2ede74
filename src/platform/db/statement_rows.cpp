/*
 * Runs prepared statements and turns their results into Qt values. A Statement is prepared in its
 * constructor and finalized in its destructor; if preparing fails, stmt_ stays null and exec and
 * select report failure. exec steps between beginWrite and endWrite, while select goes straight to
 * readRows. Both bind through bindParameters, and step errors are stored on the Database.
 */
#include "platform/db/statement_rows.h"

#include <sqlite3.h>

namespace tq::db {

void bindParameters(sqlite3_stmt *stmt, const QVariantList &params) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  const int count = sqlite3_bind_parameter_count(stmt);
  // SQLite numbers parameters from 1, the list from 0. With three parameters and two values the
  // third becomes Null; surplus values are ignored.
  for (int i = 1; i <= count; ++i)
    bindValue(stmt, i, i <= params.size() ? params.at(i - 1) : QVariant());
}

// Binds, reads every row and resets the statement.
std::optional<Rows> readRows(Database &db, sqlite3_stmt *stmt, const QVariantList &params) {
  bindParameters(stmt, params);
  // The columns are named once the first step ran: a statement SQLite
  // prepared again there (the schema changed) may have others ("*").
  int rc = sqlite3_step(stmt);
  Rows rows;
  const int n = sqlite3_column_count(stmt);
  for (int i = 0; i < n; ++i)
    rows.columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
  for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i)
      row << columnValue(stmt, i);
    rows.values << std::move(row);
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok)
    db.setError(db.handleError());
  sqlite3_reset(stmt);
  if (!ok)
    return std::nullopt;
  return rows;
}

// Ignores case; of columns with the same name, the first is found.
int Rows::column(const QString &name) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// An unknown column gives an invalid QVariant, but row must be in range.
QVariant Rows::value(int row, const QString &name) const {
  const int c = column(name);
  return c < 0 ? QVariant() : values.at(row).at(c);
}

// --- Statement ---------------------------------------------------------------

Statement::Statement(Database &db, const QString &sql) : db_(db) {
  if (!db.handle()) {
    db.setError(QStringLiteral("数据库未打开。"));
    return;
  }
  const QByteArray utf8 = sql.toUtf8();
  auto prepare = [&] {
    if (db.prepare(utf8.constData(), int(utf8.size()), &stmt_) == SQLITE_OK)
      return true;
    db.setError(db.handleError());
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return false;
  };
  if (!prepare() || !db.passwordCheckPending() || sqlite3_stmt_readonly(stmt_))
    return;
  // A statement that writes waits for the password check.
  sqlite3_finalize(stmt_);
  // Cleared so that a failed password check leaves no dangling pointer for the destructor to
  // finalize again.
  stmt_ = nullptr;
  if (db.finishPasswordCheck())
    prepare();
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

bool Statement::bindAll(const QVariantList &params) {
  bindParameters(stmt_, params);
  return true;
}

bool Statement::exec(const QVariantList &params) {
  if (!stmt_)
    return false;
  bindAll(params);
  bool own = false;
  int rc = db_.beginWrite(stmt_, &own);
  if (rc == SQLITE_OK) {
    // Rows the statement yields are stepped past and dropped, so that it runs to its end.
    do {
      rc = sqlite3_step(stmt_);
    } while (rc == SQLITE_ROW);
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok)
    db_.setError(db_.handleError());
  sqlite3_reset(stmt_);
  // The statement is reset by now, so it is no longer running when the write ends; endWrite's
  // answer is the result.
  return db_.endWrite(own, ok);
}

std::optional<Rows> Statement::select(const QVariantList &params) {
  if (!stmt_)
    return std::nullopt;
  return readRows(db_, stmt_, params);
}

} // namespace tq::db
