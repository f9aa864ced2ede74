/*
 * Reads the rows of one query into memory as packed bytes instead of a value object for each cell.
 * Each record is built in packing_, value after value, then endRecord() copies it into a large
 * piece and notes where it starts. Reading goes the other way: valuesAt() finds the start, steps
 * over the values before the wanted column and unpacks that one. Values of types without a packed
 * form are kept whole in others_, and the record holds only their index. A record carries no field
 * count, so its values must match fields_ one for one.
 */
#include "bill/continuous/continuous_records.h"

#include "platform/db/database.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

namespace tq::bill {

namespace {

// Returns false so that a caller can set the reason and fail in one statement; reason may be null.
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

// Seven bits to a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02,
// and lengths below 128 take one byte.
void putLength(std::string &out, quint64 n) {
  while (n >= 0x80) {
    out.push_back(char(0x80 | (n & 0x7f)));
    n >>= 7;
  }
  out.push_back(char(n));
}

// Leaves at just after the length. There is no check for an end, so at must stand on a length that
// putLength() wrote.
quint64 takeLength(const char *&at) {
  quint64 n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*at++);
    n |= quint64(b & 0x7f) << shift;
    if (!(b & 0x80))
      return n;
  }
}

template <class T> void putRaw(std::string &out, T v) {
  out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// A text in one byte a character where every character is below 256, else
// in UTF-16.
void putText(std::string &out, const char16_t *text, qsizetype n) {
  // An empty text counts as one-byte with length 0, which keeps it apart from NullText.
  const bool oneByte = std::all_of(text, text + n, [](char16_t ch) { return ch < 0x100; });
  out.push_back(char(oneByte ? OneByteText : TwoByteText));
  putLength(out, quint64(n));
  if (oneByte)
    for (qsizetype i = 0; i < n; ++i)
      out.push_back(char(text[i]));
  else
    out.append(reinterpret_cast<const char *>(text), std::size_t(2 * n));
}

// Well-formed UTF-8 (as decodesAlike() finds it) into UTF-16, as Qt
// decodes it (a leading byte-order mark is dropped); returns the UTF-16
// length.
qsizetype decodeUtf8(const unsigned char *s, qsizetype n, char16_t *out) {
  qsizetype k = 0;
  qsizetype i = n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
  while (i < n) {
    const unsigned char c = s[i];
    char32_t u;
    if (c < 0x80) {
      u = c;
      i += 1;
    } else if (c < 0xE0) {
      u = char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F);
      i += 2;
    } else if (c < 0xF0) {
      u = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
      i += 3;
    } else {
      u = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6 |
          (s[i + 3] & 0x3F);
      i += 4;
    }
    if (u >= 0x10000) {
      // Characters above FFFF become a surrogate pair: 1F600 less 10000 is F600, which gives D83D
      // and DE00.
      out[k++] = char16_t(0xD800 + ((u - 0x10000) >> 10));
      out[k++] = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      out[k++] = char16_t(u);
    }
  }
  return k;
}

template <class T> T takeRaw(const char *&at) {
  T v;
  // Copied rather than read through a cast pointer, since a packed number can start at any
  // address.
  std::memcpy(&v, at, sizeof v);
  at += sizeof v;
  return v;
}

// Steps over one packed value.
void skipValue(const char *&at) {
  // Must move exactly as far as take() does for the same kind, or all later columns of the record
  // are misread. The null kinds are the kind byte alone.
  switch (*at++) {
  case Whole:
  case Real:
    at += 8;
    break;
  case OneByteText:
  case Bytes:
    // The right side is evaluated first, so takeLength() has already moved at past the length when
    // the jump is added.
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
  packing_.clear();
  // -1 stands for no record; valuesAt() gives empty values for it.
  position_ = -1;
}

// Only the exact types listed are packed. An int or a date, for instance, goes to others_ and so
// comes back with its own type.
void ContinuousRecords::pack(const QVariant &v) {
  std::string &out = packing_;
  switch (v.typeId()) {
  case QMetaType::UnknownType:
    out.push_back(char(Null));
    return;
  case QMetaType::LongLong:
    out.push_back(char(Whole));
    putRaw(out, v.toLongLong());
    return;
  case QMetaType::Double:
    out.push_back(char(Real));
    putRaw(out, v.toDouble());
    return;
  case QMetaType::QString: {
    const QString text = v.toString();
    if (text.isNull())
      out.push_back(char(NullText));
    else
      putText(out, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    return;
  }
  case QMetaType::QByteArray: {
    const QByteArray bytes = v.toByteArray();
    if (bytes.isNull()) {
      out.push_back(char(NullBytes));
      return;
    }
    out.push_back(char(Bytes));
    putLength(out, quint64(bytes.size()));
    out.append(bytes.constData(), std::size_t(bytes.size()));
    return;
  }
  default:
    out.push_back(char(Other));
    // The index is written before the value is appended, so the size is the place it is about to
    // take.
    putLength(out, quint64(others_.size()));
    others_.append(v);
    return;
  }
}

// Packs the common column types directly. Blobs, and texts that the quick ways cannot take, leave
// the switch and go through db::columnValue() and pack().
void ContinuousRecords::packColumn(sqlite3_stmt *stmt, int c) {
  // Read as db::columnValue() reads it, without a value object between.
  std::string &out = packing_;
  switch (sqlite3_column_type(stmt, c)) {
  case SQLITE_INTEGER:
    out.push_back(char(Whole));
    putRaw(out, qlonglong(sqlite3_column_int64(stmt, c)));
    return;
  case SQLITE_FLOAT:
    out.push_back(char(Real));
    putRaw(out, sqlite3_column_double(stmt, c));
    return;
  case SQLITE_NULL:
    out.push_back(char(Null));
    return;
  case SQLITE_TEXT: {
    // The text is asked for before its size, so that the size is that of the UTF-8 form.
    const auto *u8 = sqlite3_column_text(stmt, c);
    const int n8 = sqlite3_column_bytes(stmt, c);
    if (!u8)
      break;
    // Plain ASCII has the same bytes in UTF-8 and in the one-byte form, so it is copied without
    // decoding.
    if (std::all_of(u8, u8 + n8, [](unsigned char b) { return b < 0x80; })) {
      out.push_back(char(OneByteText));
      putLength(out, quint64(n8));
      out.append(reinterpret_cast<const char *>(u8), std::size_t(n8));
      return;
    }
    if (!db::decodesAlike(u8, n8))
      break;
    // UTF-16 takes at most one unit for each byte of UTF-8.
    decoded_.resize(std::size_t(n8));
    // Decoded text may still fit one byte a character: a word of four letters with one é is five
    // bytes in UTF-8 and four here.
    putText(out, decoded_.data(), decodeUtf8(u8, n8, decoded_.data()));
    return;
  }
  default:
    break;
  }
  pack(db::columnValue(stmt, c));
}

void ContinuousRecords::endRecord() {
  const std::string &out = packing_;
  const auto size = qsizetype(out.size());
  // A record is never split over two pieces, and a piece is never filled beyond its capacity, so
  // appending does not move what it holds. A record larger than kPieceBytes gets a piece reserved
  // at its own size.
  if (pieces_.empty() || pieces_.back().size() + size > pieces_.back().capacity()) {
    pieces_.emplace_back();
    pieces_.back().reserve(std::max(kPieceBytes, size));
  }
  QByteArray &piece = pieces_.back();
  // The piece number goes in the upper 32 bits and the offset within it in the lower 32;
  // valuesAt() takes them apart again.
  starts_.push_back(quint64(pieces_.size() - 1) << 32 | quint64(piece.size()));
  piece.append(out.data(), size);
  packing_.clear();
}

void ContinuousRecords::append(const QVariant *values, qsizetype n) {
  packing_.clear();
  // Writes exactly one value for each field: missing ones become Null and surplus ones are
  // ignored.
  for (qsizetype c = 0; c < fields_.size(); ++c)
    pack(c < n ? values[c] : QVariant());
  endRecord();
}

// Whatever was held before is dropped first, and a failure at any point leaves no fields and no
// records. On success the records are all in memory and the statement is finalized.
bool ContinuousRecords::load(db::Database &db, const QString &sql, const QVariantList &bindings,
                             QString *reason) {
  clear();
  if (!db.handle())
    return refuse(reason, QStringLiteral("数据库未打开。"));
  // The first word ends at a blank or a bracket, so "SELECT(1)" passes too. WITH can also
  // introduce a statement that writes, which is why the read-only test below is still needed.
  const QString head = sql.trimmed().section(QRegularExpression(QStringLiteral("\\s|\\(")), 0, 0);
  if (head.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 &&
      head.compare(QLatin1String("WITH"), Qt::CaseInsensitive) != 0)
    return refuse(reason, QStringLiteral("连续套打只能读取记录。"));
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt *stmt = nullptr;
  const char *tail = nullptr;
  if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
    // The message is copied before finalizing, because SQLite may overwrite it on a later call.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    sqlite3_finalize(stmt);
    return refuse(reason, error);
  }
  // Exactly one statement that reads and returns rows: nothing may follow
  // it but blanks, and SQLite must call it read-only.
  const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
  const bool oneStatement = rest.isEmpty() || rest == QLatin1String(";");
  // For "SELECT 1; DELETE FROM t" the tail holds the second statement, and the whole text is
  // refused before anything runs.
  if (!stmt || !oneStatement || !sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) == 0) {
    sqlite3_finalize(stmt);
    return refuse(reason, QStringLiteral("连续套打只能读取记录。"));
  }
  const int params = sqlite3_bind_parameter_count(stmt);
  // SQLite numbers parameters from 1 and the list counts from 0. Parameters without a binding are
  // bound as Null, and surplus bindings are ignored.
  for (int i = 1; i <= params; ++i)
    db::bindValue(stmt, i, i - 1 < bindings.size() ? bindings.at(i - 1) : QVariant());
  const int columns = sqlite3_column_count(stmt);
  for (int c = 0; c < columns; ++c)
    fields_ << QString::fromUtf8(sqlite3_column_name(stmt, c));
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    packing_.clear();
    for (int c = 0; c < columns; ++c)
      packColumn(stmt, c);
    endRecord();
  }
  // The scratch of the longest value goes with the read.
  std::string().swap(packing_);
  // Swapping with an empty buffer gives the memory back, where clear() would keep the capacity.
  std::vector<char16_t>().swap(decoded_);
  const QString error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
  sqlite3_finalize(stmt);
  // The loop also ends on an error midway; the rows read until then are dropped rather than passed
  // off as the whole set.
  if (rc != SQLITE_DONE) {
    clear();
    return refuse(reason, error);
  }
  return true;
}

void ContinuousRecords::setFields(const QStringList &fields) {
  // Records packed for other fields could not be matched to the new ones, so they go first.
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
  // Names match with regard to case, and of two columns with the same name the first is read. An
  // unknown name is passed on as -1.
  return value(fields_.indexOf(field));
}

QVariant ContinuousRecords::value(qsizetype c) const {
  QVariant v;
  values(&c, 1, &v);
  return v;
}

// Fills out with one value for each wanted column in a single walk forward, so the columns must be
// given in rising order. For 1 and 3 it skips 0, takes 1, skips 2 and takes 3; for 3 and then 1
// the second comes out empty, as does a repeated column.
void ContinuousRecords::valuesAt(int position, const qsizetype *columns, qsizetype n, QVariant *out) const {
  const bool atRecord = position >= 0 && position < recordCount();
  const char *at = nullptr;
  qsizetype next = 0; // the field at stands on
  for (qsizetype k = 0; k < n; ++k) {
    const qsizetype c = columns[k];
    if (!atRecord || c < next || c >= fields_.size()) {
      out[k] = QVariant();
      continue;
    }
    // The start is looked up at the first column that exists, and the walk goes on from there for
    // the rest.
    if (!at) {
      const quint64 start = starts_[std::size_t(position)];
      at = pieces_[std::size_t(start >> 32)].constData() + (start & 0xffffffffu);
    }
    for (; next < c; ++next)
      skipValue(at);
    out[k] = take(at);
    ++next;
  }
}

// Unpacks the value at stands on and leaves at on the next one, which valuesAt() relies on to go
// on without starting over.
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
    // The UTF-16 bytes may lie at an odd address, so they are copied as bytes.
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
