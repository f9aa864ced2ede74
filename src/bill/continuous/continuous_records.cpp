#include "bill/continuous/continuous_records.h"

#include "platform/db/database.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

namespace tq::bill {

namespace {

bool refuse(QString *reason, const QString &text) {
  if (reason)
    *reason = text;
  return false;
}

// The kinds of a packed value.
enum Kind : char {
  Null,        // QVariant()
  Whole,       // qlonglong, 8 bytes
  Real,        // double, 8 bytes
  OneByteText, // QString of characters below 256: length, then a byte each
  TwoByteText, // QString: length, then UTF-16
  Bytes,       // QByteArray: length, then the bytes
  NullText,    // QString()
  NullBytes,   // QByteArray()
  Other,       // any other value: its place among the others
};

constexpr qsizetype kPieceBytes = qsizetype(1) << 18;

void putLength(QByteArray &out, quint64 n) {
  while (n >= 0x80) {
    out.append(char(0x80 | (n & 0x7f)));
    n >>= 7;
  }
  out.append(char(n));
}

quint64 takeLength(const char *&at) {
  quint64 n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*at++);
    n |= quint64(b & 0x7f) << shift;
    if (!(b & 0x80))
      return n;
  }
}

template <class T> void putRaw(QByteArray &out, T v) {
  out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

template <class T> T takeRaw(const char *&at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  at += sizeof v;
  return v;
}

// Steps over one packed value.
void skipValue(const char *&at) {
  switch (*at++) {
  case Whole:
  case Real:
    at += 8;
    break;
  case OneByteText:
  case Bytes:
    at += takeLength(at);
    break;
  case TwoByteText:
    at += 2 * takeLength(at);
    break;
  case Other:
    takeLength(at);
    break;
  default:
    break;
  }
}

} // namespace

void ContinuousRecords::clear() {
  fields_.clear();
  pieces_ = {};
  starts_ = {};
  others_ = {};
  packing_ = {};
  position_ = -1;
}

void ContinuousRecords::append(const QVariant *values, qsizetype n) {
  QByteArray &out = packing_;
  out.clear();
  for (qsizetype c = 0; c < fields_.size(); ++c) {
    const QVariant &v = c < n ? values[c] : QVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType:
      out.append(char(Null));
      continue;
    case QMetaType::LongLong:
      out.append(char(Whole));
      putRaw(out, v.toLongLong());
      continue;
    case QMetaType::Double:
      out.append(char(Real));
      putRaw(out, v.toDouble());
      continue;
    case QMetaType::QString: {
      const QString text = v.toString();
      if (text.isNull()) {
        out.append(char(NullText));
        continue;
      }
      const bool oneByte =
          std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() < 0x100; });
      out.append(char(oneByte ? OneByteText : TwoByteText));
      putLength(out, quint64(text.size()));
      if (oneByte)
        out.append(text.toLatin1());
      else
        out.append(reinterpret_cast<const char *>(text.utf16()), 2 * text.size());
      continue;
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = v.toByteArray();
      if (bytes.isNull()) {
        out.append(char(NullBytes));
        continue;
      }
      out.append(char(Bytes));
      putLength(out, quint64(bytes.size()));
      out.append(bytes);
      continue;
    }
    default:
      out.append(char(Other));
      putLength(out, quint64(others_.size()));
      others_.append(v);
      continue;
    }
  }
  if (pieces_.empty() || pieces_.back().size() + out.size() > pieces_.back().capacity()) {
    pieces_.emplace_back();
    pieces_.back().reserve(std::max(kPieceBytes, out.size()));
  }
  QByteArray &piece = pieces_.back();
  starts_.push_back(quint64(pieces_.size() - 1) << 32 | quint64(piece.size()));
  piece.append(out);
}

bool ContinuousRecords::load(db::Database &db, const QString &sql, const QVariantList &bindings,
                             QString *reason) {
  clear();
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
  QVariantList row(columns);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c)
      row[c] = db::columnValue(stmt, c);
    append(row.constData(), row.size());
  }
  const QString error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    clear();
    return refuse(reason, error);
  }
  return true;
}

void ContinuousRecords::setFields(const QStringList &fields) {
  clear();
  fields_ = fields;
}

void ContinuousRecords::setRows(const QStringList &fields, const QList<QVariantList> &rows) {
  setFields(fields);
  // A short row reads Null for the fields it lacks.
  for (const QVariantList &row : rows)
    append(row.constData(), row.size());
}

QVariant ContinuousRecords::value(const QString &field) const {
  return value(fields_.indexOf(field));
}

QVariant ContinuousRecords::value(qsizetype c) const {
  QVariant v;
  values(&c, 1, &v);
  return v;
}

void ContinuousRecords::values(const qsizetype *columns, qsizetype n, QVariant *out) const {
  const char *at = nullptr;
  qsizetype next = 0; // the field at stands on
  for (qsizetype k = 0; k < n; ++k) {
    const qsizetype c = columns[k];
    if (!atRecord() || c < next || c >= fields_.size()) {
      out[k] = QVariant();
      continue;
    }
    if (!at) {
      const quint64 start = starts_[std::size_t(position_)];
      at = pieces_[std::size_t(start >> 32)].constData() + (start & 0xffffffffu);
    }
    for (; next < c; ++next)
      skipValue(at);
    out[k] = take(at);
    ++next;
  }
}

QVariant ContinuousRecords::take(const char *&at) const {
  switch (*at++) {
  case Whole:
    return QVariant(takeRaw<qlonglong>(at));
  case Real:
    return QVariant(takeRaw<double>(at));
  case OneByteText: {
    const auto n = qsizetype(takeLength(at));
    QString text = QString::fromLatin1(at, n);
    at += n;
    return QVariant(std::move(text));
  }
  case TwoByteText: {
    const auto n = qsizetype(takeLength(at));
    QString text(n, Qt::Uninitialized);
    std::memcpy(text.data(), at, std::size_t(2 * n));
    at += 2 * n;
    return QVariant(std::move(text));
  }
  case Bytes: {
    const auto n = qsizetype(takeLength(at));
    QByteArray bytes(at, n);
    at += n;
    return QVariant(std::move(bytes));
  }
  case NullText:
    return QVariant(QString());
  case NullBytes:
    return QVariant(QByteArray());
  case Other:
    return others_.at(qsizetype(takeLength(at)));
  default:
    return QVariant();
  }
}

} // namespace tq::bill
