/*
 * Carries values between QVariant and SQLite: one way into a statement's parameters, the other out
 * of a result row. The trip does not keep every type: a bool comes back as an integer, and a date
 * as text. Text is read on a fast path when a check of its bytes shows that Qt and SQLite would
 * decode them alike, and through SQLite's own UTF-16 conversion otherwise.
 */
#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

namespace tq::db {

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value) {
  // Tested before the type, because a null variant can still carry one: a null int would otherwise
  // be stored as 0.
  if (value.isNull() || !value.isValid()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (value.typeId()) {
  case QMetaType::Bool:
    // True is stored as -1, so SQL must compare with 0 or -1; "= 1" finds nothing.
    sqlite3_bind_int64(stmt, index, value.toBool() ? -1 : 0);
    return;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Long:
  case QMetaType::LongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    sqlite3_bind_int64(stmt, index, value.toLongLong());
    return;
  // SQLite integers are signed: the 64 bits are kept, so values from 2^63 up are stored as
  // negative numbers.
  case QMetaType::ULong:
  case QMetaType::ULongLong:
    sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
    return;
  case QMetaType::Double:
  case QMetaType::Float:
    sqlite3_bind_double(stmt, index, value.toDouble());
    return;
  case QMetaType::QByteArray: {
    const QByteArray b = value.toByteArray();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array is gone once
    // this returns. The text branches below rely on the same.
    sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    return;
  }
  case QMetaType::QDate: {
    const QByteArray t = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    return;
  }
  // Whole seconds only: milliseconds and the time zone are not stored.
  case QMetaType::QDateTime: {
    const QByteArray t = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    return;
  }
  default: {
    const QString s = value.toString();
    // The length is in bytes, two for each UTF-16 unit: 3 units give 6.
    sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    return;
  }
  }
}

// A false answer costs only speed, since columnValue then lets SQLite convert the text; a wrong
// true would change what is read. Empty text passes.
bool decodesAlike(const unsigned char *s, qsizetype n) {
  // Well-formed UTF-8, read sequence by sequence (the ranges of the second
  // byte keep out overlong forms, surrogates and code points past U+10FFFF).
  // SQLite turns U+FFFE and U+FFFF into U+FFFD; Qt keeps them, so they are
  // left to SQLite.
  const auto cont = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // E0 followed by less than A0 would be overlong, and ED followed by more than 9F a
      // surrogate: ED A0 80 would be U+D800.
      len = 3;
      if (c == 0xE0)
        lo = 0xA0;
      else if (c == 0xED)
        hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // F4 8F BF BF is U+10FFFF, the last code point, hence the upper bound after F4.
      len = 4;
      if (c == 0xF0)
        lo = 0x90;
      else if (c == 0xF4)
        hi = 0x8F;
    } else {
      return false;
    }
    // The length is compared first, so a sequence cut off by the end of the text is refused before
    // bytes past it are read.
    if (n - i < len || s[i + 1] < lo || s[i + 1] > hi)
      return false;
    for (int k = 2; k < len; ++k)
      if (!cont(s[i + k]))
        return false;
    if (c == 0xEF && s[i + 1] == 0xBF && (s[i + 2] == 0xBE || s[i + 2] == 0xBF))
      return false;
    i += len;
  }
  return true;
}

QVariant columnValue(sqlite3_stmt *stmt, int column) {
  // The type is asked before any read below, since a conversion makes SQLite's answer undefined.
  switch (sqlite3_column_type(stmt, column)) {
  case SQLITE_INTEGER:
    return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
  case SQLITE_FLOAT:
    return QVariant(sqlite3_column_double(stmt, column));
  case SQLITE_BLOB: {
    const void *p = sqlite3_column_blob(stmt, column);
    const int n = sqlite3_column_bytes(stmt, column);
    // Copies the bytes, as SQLite's pointer lasts only until the statement moves on.
    return QVariant(QByteArray(static_cast<const char *>(p), n));
  }
  case SQLITE_NULL:
    return QVariant();
  default: {
    // Our files keep text as UTF-8: well-formed text is decoded as it is,
    // without SQLite making a UTF-16 copy first. Anything else is read as
    // SQLite translates it, which is what it always was.
    const auto *u8 = sqlite3_column_text(stmt, column);
    const int n8 = sqlite3_column_bytes(stmt, column);
    if (u8 && decodesAlike(u8, n8))
      return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(u8), n8));
    // This conversion may invalidate u8, which must not be used from here on. The size that
    // follows is in bytes, hence n / 2.
    const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(stmt, column));
    const int n = sqlite3_column_bytes16(stmt, column);
    return QVariant(QString::fromUtf16(p, n / 2));
  }
  }
}

} // namespace tq::db
