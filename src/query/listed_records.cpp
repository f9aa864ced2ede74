#include "query/listed_records.h"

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

std::optional<SqlText> ListedRecords::condition(db::Database &db, const db::Recordset &rs) const {
  const int id = rs.fieldIndex(QStringLiteral("ID"));
  if (!stamp_ || id < 0 || rs.hasPendingChanges() ||
      qint64(rs.recordCount()) * kLookupCost > rs.rowsScanned())
    return std::nullopt;
  if (db::keepingStamp(db) != stamp_)
    return std::nullopt;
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

ListedStatement::ListedStatement(SqlText sql, std::optional<db::ContentStamp> stamp)
    : sql_(std::move(sql)), stamp_(std::move(stamp)) {}

const SqlText *ListedStatement::standing(db::Database &db) {
  if (sql_.isEmpty())
    return nullptr;
  if (stamp_ && db::keepingStamp(db) == stamp_)
    return &sql_;
  sql_ = {};
  stamp_.reset();
  return nullptr;
}

} // namespace tq::query
