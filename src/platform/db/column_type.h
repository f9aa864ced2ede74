#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tq::db {

// Column types as the system names them (Jet's), stored in SQLite under
// declared types that keep values as they went in and tell the type back.
enum class JetType {
  Byte,     // BYTE
  Integer,  // SHORT / INTEGER (16 bit)
  Long,     // LONG
  Counter,  // COUNTER / AUTOINCREMENT: the table's key
  Single,   // SINGLE
  Double,   // DOUBLE
  Currency, // CURRENCY
  YesNo,    // YESNO / BIT: -1 or 0
  DateTime, // DATETIME / TIME: ISO text
  Text,     // TEXT(n)
  Memo,     // MEMO: text without a size
  Binary,   // OLEOBJECT / LONGBINARY
};

// What a dialog needs to know to write a value into a column.
enum class ColumnKind { Number, Date, Text, LongText, Binary, YesNo };

struct ColumnType {
  JetType type = JetType::Text;
  int size = 255; // characters, TEXT(n) only

  bool operator==(const ColumnType &) const = default;

  // SQLite declared type, e.g. "TEXT(50)", "DOUBLE", "DATETEXT". A counter
  // declares "INTEGER"; its PRIMARY KEY AUTOINCREMENT is added by the
  // CREATE statement.
  QString declaredType() const;
  // The full column type of a CREATE statement: declared type plus
  // COLLATE NOCASE for text (Jet compares text without case).
  QString columnSql() const;
  ColumnKind kind() const;
  // The ADO type code the dialogs compare against (5 double, 7 date, 202
  // text, 203 long text, 205 binary, 11 boolean, ...).
  int adoType() const;
  // The Jet notation, e.g. "TEXT(255)", "DOUBLE", "DATETIME".
  QString jetName() const;

  // Parses the Jet notation the system writes ("TEXT(255)", "Time",
  // "MEMO", "OLEObject", "bit", "AUTOINCREMENT", "Double", ...).
  // Returns false for a word it does not know.
  static bool fromJet(const QString &jet, ColumnType *out);
  // The column type back from a SQLite declared type. autoIncrement says
  // whether the column is the table's INTEGER PRIMARY KEY AUTOINCREMENT.
  // Declared types we never write are read by SQLite's affinity rules.
  static ColumnType fromDeclared(const QString &declared, bool autoIncrement = false);
};

// The characters of a text as a TEXT(n) column counts them: whole
// characters, one past the Basic Multilingual Plane once.
int storedLength(const QString &text);
// Whether the text is longer than a column of the type holds; only TEXT(n)
// has a width.
bool exceedsWidth(const ColumnType &type, const QString &text);

// How SQLite keeps and compares the values of a column, by its declared
// type (SQLite's affinity rules, in their order).
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinityOf(const QString &declared);
// The plain declared type that has the affinity (empty for Blob).
QString affinityTypeName(Affinity affinity);

inline ColumnType textType(int size) {
  return {JetType::Text, size};
}
inline ColumnType columnType(JetType t) {
  return {t, t == JetType::Text ? 255 : 0};
}

// Yes/No values are stored -1 (true) or 0 (false); any non-zero value
// written is true. Reading treats anything but 0 (and NULL) as true.
QVariant yesNo(bool value);
bool isYes(const QVariant &stored);

// Converts a value to what a column of the given kind stores: Yes/No to
// -1/0, dates to "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss", numbers from text,
// text from numbers. An empty text in a number or date column is NULL.
// Sets *ok to false (and returns the value unchanged) when the value does
// not fit the column.
QVariant toStored(ColumnKind kind, const QVariant &value, bool *ok = nullptr);

// Reads a stored date text ("YYYY-MM-DD" or with time); invalid when it is not one.
QDateTime readDateTime(const QVariant &stored);

} // namespace tq::db
