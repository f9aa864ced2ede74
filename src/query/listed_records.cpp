#include "query/listed_records.h"

#include "data/kept_columns.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QByteArray>

#include <charconv>

namespace tq::query {

namespace {

// Finding a record by its ID costs a few times stepping over one in a scan:
// below one record in eight of those scanned, the lookups cost less.
constexpr qint64 kLookupCost = 8;

} // namespace

void ListedRecords::beforeRead(db::Database &db) {
  stamp_.reset();
  before_ = db::keepingStamp(db);
}

void ListedRecords::afterRead(db::Database &db, bool read) {
  const std::optional<db::ContentStamp> after = read && before_ ? db::keepingStamp(db) : std::nullopt;
  if (after && after == before_)
    stamp_ = after;
  before_.reset();
}

std::optional<ListedRecords::Listed> ListedRecords::listed(db::Database &db, const db::Recordset &rs,
                                                           const QString &table) const {
  if (!stamp_ || rs.fieldIndex(QStringLiteral("ID")) < 0 || rs.hasPendingChanges() ||
      qint64(rs.recordCount()) * kLookupCost > rs.rowsScanned() || db::keepingStamp(db) != stamp_)
    return std::nullopt;
  std::optional<SqlText> condition = idCondition(rs);
  if (!condition)
    return std::nullopt;
  return Listed{*condition, table.isEmpty() ? nullptr : held(db, rs, table)};
}

std::optional<SqlText> ListedRecords::idCondition(const db::Recordset &rs) {
  const int id = rs.fieldIndex(QStringLiteral("ID"));
  // The IDs go bound, as one JSON array, not into the statement's text.
  QByteArray ids;
  ids.reserve(qsizetype(rs.recordCount()) * 8 + 2);
  ids += '[';
  for (int row = 0; row < rs.recordCount(); ++row) {
    // An ID stored as anything but a whole number would not be found as one.
    const QVariant value = rs.value(row, id);
    if (value.typeId() != QMetaType::LongLong)
      return std::nullopt;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value.toLongLong()).ptr;
    if (row > 0)
      ids += ',';
    ids.append(digits, end - digits);
  }
  ids += ']';
  return SqlText{QStringLiteral("ID IN (SELECT value FROM json_each(?))"), {QString::fromLatin1(ids)}};
}

std::shared_ptr<db::HeldRows> ListedRecords::held(db::Database &db, const db::Recordset &rs,
                                                  const QString &table) {
  if (rs.baseTable().compare(table, Qt::CaseInsensitive) != 0)
    return nullptr;
  QStringList columns;
  for (int f = 0; f < rs.fieldCount(); ++f) {
    if (!rs.isUpdatable(f))
      return nullptr;
    columns << rs.fieldName(f);
  }
  // Every column of the table, so that whatever the statement names is there.
  const QStringList all = data::keptColumnNames(db, table);
  if (all.size() != columns.size())
    return nullptr;
  for (const QString &c : all)
    if (!columns.contains(c, Qt::CaseInsensitive))
      return nullptr;
  QList<QVariantList> rows;
  rows.reserve(rs.recordCount());
  for (int row = 0; row < rs.recordCount(); ++row)
    rows << rs.rowValues(row);
  return db::HeldRows::hold(db, table, columns, std::move(rows));
}

ListedStatement::ListedStatement(SqlText sql, std::optional<db::ContentStamp> stamp, SqlText held,
                                 std::shared_ptr<db::HeldRows> rows)
    : sql_(std::move(sql)), stamp_(std::move(stamp)), held_(std::move(held)), rows_(std::move(rows)) {}

const SqlText *ListedStatement::standing(db::Database &db) {
  if (sql_.isEmpty())
    return nullptr;
  if (stamp_ && db::keepingStamp(db) == stamp_) {
    if (rows_ && !held_.isEmpty() && rows_->offer(db, held_.sql))
      return &held_;
    return &sql_;
  }
  sql_ = {};
  stamp_.reset();
  read();
  return nullptr;
}

void ListedStatement::read() {
  held_ = {};
  rows_.reset();
}

} // namespace tq::query
