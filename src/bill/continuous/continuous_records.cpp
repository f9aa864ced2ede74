#include "bill/continuous/continuous_records.h"

#include "platform/db/database.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace tq::bill {

namespace {

bool refuse(QString *reason, const QString &text) {
  if (reason)
    *reason = text;
  return false;
}

} // namespace

bool ContinuousRecords::load(db::Database &db, const QString &sql, const QVariantList &bindings,
                             QString *reason) {
  fields_.clear();
  rows_.clear();
  position_ = -1;
  if (!db.handle())
    return refuse(reason, QStringLiteral("数据库未打开。"));
  const QString head = sql.trimmed().section(QRegularExpression(QStringLiteral("\\s|\\(")), 0, 0);
  if (head.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 &&
      head.compare(QLatin1String("WITH"), Qt::CaseInsensitive) != 0)
    return refuse(reason, QStringLiteral("连续套打只能读取记录。"));
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt *stmt = nullptr;
  const char *tail = nullptr;
  if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
    const QString error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    sqlite3_finalize(stmt);
    return refuse(reason, error);
  }
  // Exactly one statement that reads and returns rows: nothing may follow
  // it but blanks, and SQLite must call it read-only.
  const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
  const bool oneStatement = rest.isEmpty() || rest == QLatin1String(";");
  if (!stmt || !oneStatement || !sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) == 0) {
    sqlite3_finalize(stmt);
    return refuse(reason, QStringLiteral("连续套打只能读取记录。"));
  }
  const int params = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= params; ++i)
    db::bindValue(stmt, i, i - 1 < bindings.size() ? bindings.at(i - 1) : QVariant());
  const int columns = sqlite3_column_count(stmt);
  for (int c = 0; c < columns; ++c)
    fields_ << QString::fromUtf8(sqlite3_column_name(stmt, c));
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c)
      row << db::columnValue(stmt, c);
    rows_ << row;
  }
  const QString error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    fields_.clear();
    rows_.clear();
    return refuse(reason, error);
  }
  return true;
}

void ContinuousRecords::setRows(const QStringList &fields, const QList<QVariantList> &rows) {
  fields_ = fields;
  rows_.clear();
  position_ = -1;
  for (QVariantList row : rows) {
    // A short row reads Null for the fields it lacks.
    while (row.size() < fields_.size())
      row << QVariant();
    rows_ << row;
  }
}

QVariant ContinuousRecords::value(const QString &field) const {
  if (!atRecord())
    return QVariant();
  const int c = int(fields_.indexOf(field));
  return c < 0 ? QVariant() : rows_.at(position_).at(c);
}

} // namespace tq::bill
