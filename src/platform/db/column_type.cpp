/*
 * Translates column types between Jet words, SQLite declared types and ADO codes, and converts
 * values to and from their stored form. Jet text goes through fromJet() to a ColumnType, whose
 * columnSql() gives the text for a CREATE statement, and fromDeclared() leads back from the
 * declared type. The declared string carries the Jet type, so declaredType() and fromDeclared()
 * have to change together. For values, kind() gives the ColumnKind by which toStored() converts,
 * and isYes() and readDateTime() read the result. Apart from constant tables and compiled patterns
 * no state is kept.
 */
#include "platform/db/column_type.h"

#include <QRegularExpression>

namespace tq::db {

// Gives each type its own string, except that Long and Counter share "INTEGER"; fromDeclared()
// needs its autoIncrement flag to tell those two apart.
QString ColumnType::declaredType() const {
  switch (type) {
  case JetType::Byte:
    return QStringLiteral("TINYINT");
  case JetType::Integer:
    return QStringLiteral("SMALLINT");
  case JetType::Long:
  case JetType::Counter:
    return QStringLiteral("INTEGER");
  case JetType::Single:
    return QStringLiteral("FLOAT");
  case JetType::Double:
    return QStringLiteral("DOUBLE");
  // "REAL" gives real affinity; the first word tells the type back.
  case JetType::Currency:
    return QStringLiteral("CURRENCY REAL");
  // "INTEGER" gives integer affinity, so "-1" written as text stays a number.
  case JetType::YesNo:
    return QStringLiteral("YESNO INTEGER");
  // Contains "TEXT": text affinity, so the ISO text is kept as written.
  case JetType::DateTime:
    return QStringLiteral("DATETEXT");
  case JetType::Text:
    // A size of 0 or less is declared as 255, so the type read back then has size 255.
    return QStringLiteral("TEXT(%1)").arg(size > 0 ? size : 255);
  case JetType::Memo:
    return QStringLiteral("TEXT");
  case JetType::Binary:
    return QStringLiteral("BLOB");
  }
  return QStringLiteral("TEXT");
}

QString ColumnType::columnSql() const {
  // A counter's text already includes the key clause, so the statement must not declare another
  // primary key for the table.
  if (type == JetType::Counter)
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  if (type == JetType::Text || type == JetType::Memo)
    return declaredType() + QStringLiteral(" COLLATE NOCASE");
  return declaredType();
}

// The order of the tests decides when a name matches several: "FLOATING POINT" contains "INT" and
// is Integer, although "FLOA" is in it too.
Affinity affinityOf(const QString &declared) {
  const QString d = declared.toUpper();
  if (d.contains(QLatin1String("INT")))
    return Affinity::Integer;
  if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) ||
      d.contains(QLatin1String("TEXT")))
    return Affinity::Text;
  if (d.contains(QLatin1String("BLOB")) || d.trimmed().isEmpty())
    return Affinity::Blob;
  if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
      d.contains(QLatin1String("DOUB")))
    return Affinity::Real;
  return Affinity::Numeric;
}

QString affinityTypeName(Affinity affinity) {
  switch (affinity) {
  case Affinity::Integer:
    return QStringLiteral("INTEGER");
  case Affinity::Text:
    return QStringLiteral("TEXT");
  // Blob leaves the switch and returns an empty string, which affinityOf() reads as Blob again.
  case Affinity::Blob:
    break;
  case Affinity::Real:
    return QStringLiteral("REAL");
  case Affinity::Numeric:
    return QStringLiteral("NUMERIC");
  }
  return {};
}

int storedLength(const QString &text) {
  int n = 0;
  // A surrogate pair advances i twice but n once: "a", U+1F600, "b" takes four QChars and counts
  // 3. A surrogate without its partner counts as one character.
  for (qsizetype i = 0; i < text.size(); ++i, ++n)
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
      ++i;
  return n;
}

// The limit is inclusive: with TEXT(3), three characters fit and four exceed it. Memo has no limit
// here.
bool exceedsWidth(const ColumnType &type, const QString &text) {
  return type.type == JetType::Text && storedLength(text) > type.size;
}

ColumnKind ColumnType::kind() const {
  switch (type) {
  case JetType::YesNo:
    return ColumnKind::YesNo;
  case JetType::DateTime:
    return ColumnKind::Date;
  case JetType::Text:
    return ColumnKind::Text;
  case JetType::Memo:
    return ColumnKind::LongText;
  case JetType::Binary:
    return ColumnKind::Binary;
  // Takes in the numeric types, Counter and Currency among them. A new JetType that is not numeric
  // needs a case of its own, or it is treated as a number.
  default:
    return ColumnKind::Number;
  }
}

int ColumnType::adoType() const {
  switch (type) {
  case JetType::Byte:
    return 17; // adUnsignedTinyInt
  case JetType::Integer:
    return 2; // adSmallInt
  case JetType::Long:
  // Counter and Long share one code, so the code alone does not show that a column is a counter.
  case JetType::Counter:
    return 3; // adInteger
  case JetType::Single:
    return 4; // adSingle
  case JetType::Double:
    return 5; // adDouble
  case JetType::Currency:
    return 6; // adCurrency
  case JetType::YesNo:
    return 11; // adBoolean
  case JetType::DateTime:
    return 7; // adDate
  case JetType::Text:
    return 202; // adVarWChar
  case JetType::Memo:
    return 203; // adLongVarWChar
  case JetType::Binary:
    return 205; // adLongVarBinary
  }
  return 202;
}

// Each name returned here is also in the word table of fromJet(), so a type written this way can
// be parsed back. A word changed here has to be known there.
QString ColumnType::jetName() const {
  switch (type) {
  case JetType::Byte:
    return QStringLiteral("BYTE");
  case JetType::Integer:
    return QStringLiteral("SHORT");
  case JetType::Long:
    return QStringLiteral("LONG");
  case JetType::Counter:
    return QStringLiteral("COUNTER");
  case JetType::Single:
    return QStringLiteral("SINGLE");
  case JetType::Double:
    return QStringLiteral("DOUBLE");
  case JetType::Currency:
    return QStringLiteral("CURRENCY");
  case JetType::YesNo:
    return QStringLiteral("YESNO");
  case JetType::DateTime:
    return QStringLiteral("DATETIME");
  case JetType::Text:
    return QStringLiteral("TEXT(%1)").arg(size);
  case JetType::Memo:
    return QStringLiteral("MEMO");
  case JetType::Binary:
    return QStringLiteral("LONGBINARY");
  }
  return {};
}

bool ColumnType::fromJet(const QString &jet, ColumnType *out) {
  // Accepts one word of letters with an optional size in brackets, and spaces around the parts.
  // "TEXT ( 50 )" matches, while "DOUBLE PRECISION" does not and leaves *out untouched.
  static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z]+)\s*(?:\(\s*(\d+)\s*\))?\s*$)"));
  const auto m = re.match(jet);
  if (!m.hasMatch())
    return false;
  const QString word = m.captured(1).toUpper();
  const int size = m.captured(2).isEmpty() ? 255 : m.captured(2).toInt();
  struct Word {
    const char *name;
    JetType type;
  };
  // These words are Jet's and differ from the declared types in places: "INTEGER" is 16 bit here
  // but Long in fromDeclared(), "FLOAT" is Double here but Single there, and bare "TEXT" is sized
  // here but Memo there. Text of one notation must not be given to the other's parser.
  static const Word words[] = {
      {"BYTE", JetType::Byte},         {"SHORT", JetType::Integer},
      {"SMALLINT", JetType::Integer},  {"INTEGER", JetType::Integer},
      {"LONG", JetType::Long},         {"INT", JetType::Long},
      {"COUNTER", JetType::Counter},   {"AUTOINCREMENT", JetType::Counter},
      {"SINGLE", JetType::Single},     {"REAL", JetType::Single},
      {"DOUBLE", JetType::Double},     {"FLOAT", JetType::Double},
      {"NUMBER", JetType::Double},     {"CURRENCY", JetType::Currency},
      {"MONEY", JetType::Currency},    {"YESNO", JetType::YesNo},
      {"BIT", JetType::YesNo},         {"LOGICAL", JetType::YesNo},
      {"DATETIME", JetType::DateTime}, {"DATE", JetType::DateTime},
      {"TIME", JetType::DateTime},     {"TEXT", JetType::Text},
      {"VARCHAR", JetType::Text},      {"CHAR", JetType::Text},
      {"MEMO", JetType::Memo},         {"LONGTEXT", JetType::Memo},
      {"OLEOBJECT", JetType::Binary},  {"LONGBINARY", JetType::Binary},
      {"IMAGE", JetType::Binary},
  };
  for (const Word &w : words) {
    if (word == QLatin1String(w.name)) {
      // Jet's bare TEXT is TEXT(255); a size only matters for text.
      *out = {w.type, w.type == JetType::Text ? size : 0};
      return true;
    }
  }
  return false;
}

// Tests the strings declaredType() writes first and falls back to substring rules for the rest.
// The order matters: "YESNO INTEGER" and "DATETEXT" contain "INT" and "TEXT", so their prefixes
// have to be tested before those substrings.
ColumnType ColumnType::fromDeclared(const QString &declared, bool autoIncrement) {
  const QString d = declared.trimmed().toUpper();
  // Comes first because a counter's declared type is "INTEGER", which would otherwise give Long.
  if (autoIncrement)
    return {JetType::Counter, 0};
  static const QRegularExpression sized(QStringLiteral(R"(^TEXT\s*\(\s*(\d+)\s*\)$)"));
  if (const auto m = sized.match(d); m.hasMatch())
    return {JetType::Text, m.captured(1).toInt()};
  // Text without a size is how Memo is declared; a Text column carries its size.
  if (d == QLatin1String("TEXT"))
    return {JetType::Memo, 0};
  if (d == QLatin1String("TINYINT"))
    return {JetType::Byte, 0};
  if (d == QLatin1String("SMALLINT"))
    return {JetType::Integer, 0};
  if (d == QLatin1String("INTEGER"))
    return {JetType::Long, 0};
  if (d == QLatin1String("FLOAT"))
    return {JetType::Single, 0};
  if (d == QLatin1String("DOUBLE"))
    return {JetType::Double, 0};
  if (d.startsWith(QLatin1String("CURRENCY")))
    return {JetType::Currency, 0};
  if (d.startsWith(QLatin1String("YESNO")) || d.startsWith(QLatin1String("BOOL")) ||
      d == QLatin1String("BIT"))
    return {JetType::YesNo, 0};
  if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIME")))
    return {JetType::DateTime, 0};
  // A column declared without a type counts as Binary, in line with SQLite giving it blob
  // affinity.
  if (d == QLatin1String("BLOB") || d.isEmpty())
    return {JetType::Binary, 0};
  // A declared type we never write: SQLite's affinity rules decide.
  if (d.contains(QLatin1String("INT")))
    return {JetType::Long, 0};
  // A size is not read here, so "VARCHAR(20)" becomes Memo, without a width limit.
  if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) ||
      d.contains(QLatin1String("TEXT")))
    return {JetType::Memo, 0};
  if (d.contains(QLatin1String("BLOB")))
    return {JetType::Binary, 0};
  // What is left, such as "NUMERIC" or "DECIMAL(10,2)", is read as Double.
  return {JetType::Double, 0};
}

QVariant yesNo(bool value) {
  return QVariant(value ? -1 : 0);
}

bool isYes(const QVariant &stored) {
  if (stored.isNull())
    return false;
  // Text is judged by its content: "TRUE" and "-1" are yes, "0" is no, and text that is neither
  // "true" nor a number is no.
  if (stored.typeId() == QMetaType::QString) {
    const QString s = stored.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0;
  }
  return stored.toDouble() != 0;
}

// Tries the formats in turn and takes the first that fits the whole text. "2024-3-5 9:7" fails the
// formats with seconds, then fits "yyyy-M-d h:m" and gives 09:07:00. "2024/3/5" reaches the date
// formats and gives midnight. *hasTime is written only on success, and an impossible date such as
// 2024-02-30 gives an invalid result.
static QDateTime parseDateTime(const QString &text, bool *hasTime) {
  static const char *withTime[] = {"yyyy-MM-dd hh:mm:ss", "yyyy-M-d h:m:s", "yyyy/M/d h:m:s",
                                   "yyyy-MM-ddThh:mm:ss", "yyyy-M-d h:m"};
  static const char *dateOnly[] = {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日"};
  const QString t = text.trimmed();
  for (const char *f : withTime) {
    const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
    if (dt.isValid()) {
      *hasTime = true;
      return dt;
    }
  }
  for (const char *f : dateOnly) {
    const QDate d = QDate::fromString(t, QLatin1String(f));
    if (d.isValid()) {
      *hasTime = false;
      return QDateTime(d, QTime(0, 0));
    }
  }
  return {};
}

// Accepts date variants as well as stored text. A plain date comes back at midnight, so the result
// does not show whether a time was stored.
QDateTime readDateTime(const QVariant &stored) {
  if (stored.isNull())
    return {};
  if (stored.typeId() == QMetaType::QDateTime)
    return stored.toDateTime();
  if (stored.typeId() == QMetaType::QDate)
    return QDateTime(stored.toDate(), QTime(0, 0));
  bool hasTime = false;
  return parseDateTime(stored.toString(), &hasTime);
}

QVariant toStored(ColumnKind kind, const QVariant &value, bool *ok) {
  if (ok)
    *ok = true;
  if (value.isNull() || !value.isValid())
    return QVariant();
  const bool isText = value.typeId() == QMetaType::QString;
  // Hands back the caller's value unconverted, so a caller that passes no ok pointer cannot tell a
  // failure from a success.
  auto fail = [&] {
    if (ok)
      *ok = false;
    return value;
  };
  switch (kind) {
  case ColumnKind::YesNo:
    if (value.typeId() == QMetaType::Bool)
      return yesNo(value.toBool());
    if (isText) {
      const QString s = value.toString().trimmed();
      if (s.isEmpty())
        return QVariant();
      if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return yesNo(true);
      if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return yesNo(false);
      bool numeric = false;
      // Numbers in text collapse to the two stored values: "2" becomes -1 and "0.0" becomes 0.
      // Other words fail.
      const double d = s.toDouble(&numeric);
      return numeric ? yesNo(d != 0) : fail();
    }
    return yesNo(value.toDouble() != 0);
  case ColumnKind::Date: {
    if (value.typeId() == QMetaType::QDate)
      return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A QDateTime keeps its time part even at midnight, giving "2024-03-05 00:00:00", whereas the
    // text "2024/3/5" is stored as "2024-03-05".
    if (value.typeId() == QMetaType::QDateTime)
      return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString s = value.toString();
    if (s.trimmed().isEmpty())
      return QVariant();
    bool hasTime = false;
    const QDateTime dt = parseDateTime(s, &hasTime);
    if (!dt.isValid())
      return fail();
    return dt.toString(hasTime ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd"));
  }
  case ColumnKind::Number: {
    if (!isText) {
      // A bool becomes -1 or 0 in a number column too, matching what a Yes/No column holds.
      if (value.typeId() == QMetaType::Bool)
        return yesNo(value.toBool());
      if (value.canConvert<double>())
        return value;
      return fail();
    }
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
      return QVariant();
    bool numeric = false;
    // Whole numbers are tried first, which keeps long ones exact where a double would round them.
    // "12" gives the integer 12, "12.5" falls through to the double, and so does a whole number
    // too large for 64 bits.
    const qlonglong i = s.toLongLong(&numeric);
    if (numeric)
      return i;
    const double d = s.toDouble(&numeric);
    return numeric ? QVariant(d) : fail();
  }
  case ColumnKind::Text:
  case ColumnKind::LongText:
    // The length is not checked here; exceedsWidth() does that, as a ColumnKind carries no size.
    return isText ? value : QVariant(value.toString());
  case ColumnKind::Binary:
    return value.typeId() == QMetaType::QByteArray ? value : QVariant(value.toByteArray());
  }
  return value;
}

} // namespace tq::db
