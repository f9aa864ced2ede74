/*
 * Converts a font record to and from its stored key=value text, and to and from a QFont. Reading
 * looks up each field by its key, so the order of fields in the text does not matter, while
 * writing uses one fixed order. A field that is missing or unreadable falls back to the record's
 * default. Numbers pass through formatStoredNumber() and parseStoredNumber() in both directions,
 * which keeps them independent of the user's locale.
 */
#include "platform/ui/font_text.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <optional>

namespace tq {

namespace {

// The fields in their stored order.
enum Field {
  Bold,
  Underline,
  Strikethrough,
  Italic,
  Name,
  Size,
  Width,
  Height,
  ColSpace,
  RowSpace,
  // Sizes the key table and bounds the loop in valueOf(), so it must stay last.
  FieldCount
};

// Indexed by Field, so the entries must follow the order of the enum.
const std::array<QLatin1StringView, FieldCount> &keys() {
  static const std::array<QLatin1StringView, FieldCount> k = {
      QLatin1StringView("Bold="),    QLatin1StringView("Underline="), QLatin1StringView("Strikethrough="),
      QLatin1StringView("Italic="),  QLatin1StringView("Name="),      QLatin1StringView("Size="),
      QLatin1StringView("Width="),   QLatin1StringView("Height="),    QLatin1StringView("ColSpace="),
      QLatin1StringView("RowSpace=")};
  return k;
}

// Where the key of a field starts: at the text's start or right after a comma.
qsizetype findKey(const QString &text, Field f) {
  const QLatin1StringView key = keys()[f];
  if (text.startsWith(key))
    return 0;
  // The comma keeps a key from matching inside a longer word. In "Bold=False,Size=9" the match is
  // at 10, and adding 1 skips the comma to give 11.
  const qsizetype at = text.indexOf(QLatin1Char(',') + QString(key));
  return at < 0 ? -1 : at + 1;
}

// The value of a field: from after its key up to the comma that starts any
// other known field, or the end of the text.
std::optional<QString> valueOf(const QString &text, Field f) {
  const qsizetype at = findKey(text, f);
  if (at < 0)
    return std::nullopt;
  const qsizetype from = at + keys()[f].size();
  qsizetype end = text.size();
  // The nearest following key ends the value, whichever field it belongs to. In "Name=A,B,Size=9"
  // the value starts at 5 and ",Size=" is at 8, so the name is "A,B".
  for (int g = 0; g < FieldCount; ++g) {
    if (g == f)
      continue;
    const qsizetype next = text.indexOf(QLatin1Char(',') + QString(keys()[g]), from);
    if (next >= 0 && next < end)
      end = next;
  }
  return text.mid(from, end - from);
}

// Takes True and False in any case, and also -1, 1 and 0; any other value counts as missing.
bool readBool(const QString &text, Field f, bool fallback) {
  const auto v = valueOf(text, f);
  if (!v)
    return fallback;
  const QString t = v->trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1") ||
      t == QLatin1String("1"))
    return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
    return false;
  return fallback;
}

double readNumber(const QString &text, Field f, double fallback) {
  const auto v = valueOf(text, f);
  if (!v)
    return fallback;
  bool ok = false;
  const double d = parseStoredNumber(*v, &ok);
  return ok ? d : fallback;
}

QString boolText(bool b) {
  return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString formatStoredNumber(double value) {
  // parseStoredNumber() rejects infinity and NaN, so they are written as 0 to keep the text
  // readable.
  if (!std::isfinite(value))
    return QStringLiteral("0");
  if (value == 0)
    return QStringLiteral("0"); // no "-0"
  // The shortest form that reads back as the same double: 10.5 gives "10.5" and 9 gives "9".
  QString s = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
  return s;
}

double parseStoredNumber(const QString &text, bool *ok) {
  bool good = false;
  double d = QLocale::c().toDouble(text.trimmed(), &good);
  // The C locale also reads words such as "inf" and "nan" as numbers; these count as failures
  // here.
  if (!good || !std::isfinite(d)) {
    d = 0;
    good = false;
  }
  if (ok)
    *ok = good;
  return d;
}

FontText FontText::parse(const QString &text) {
  FontText f;
  f.bold = readBool(text, Bold, f.bold);
  f.underline = readBool(text, Underline, f.underline);
  f.strikethrough = readBool(text, Strikethrough, f.strikethrough);
  f.italic = readBool(text, Italic, f.italic);
  // The name is taken without trimming, and an empty one keeps the default.
  if (const auto name = valueOf(text, Name); name && !name->isEmpty())
    f.name = *name;
  const double size = readNumber(text, Size, f.size);
  // Zero or a negative size keeps the default, as a font needs a positive size.
  if (size > 0)
    f.size = size;
  // One print field is enough to set the flag; toString() then writes all four, with 0 for those
  // the text lacked.
  f.hasPrintFields = findKey(text, Width) >= 0 || findKey(text, Height) >= 0 ||
                     findKey(text, ColSpace) >= 0 || findKey(text, RowSpace) >= 0;
  f.width = readNumber(text, Width, 0);
  f.height = readNumber(text, Height, 0);
  f.colSpace = readNumber(text, ColSpace, 0);
  f.rowSpace = readNumber(text, RowSpace, 0);
  return f;
}

FontText FontText::fromFont(const QFont &font) {
  FontText f;
  f.bold = font.bold();
  f.underline = font.underline();
  f.strikethrough = font.strikeOut();
  f.italic = font.italic();
  f.name = font.family();
  double size = font.pointSizeF();
  // A font sized in pixels reports no point size, so it is converted at 96 pixels to the inch: 12
  // pixels give 12 * 72 / 96 = 9 points.
  if (size <= 0 && font.pixelSize() > 0)
    size = font.pixelSize() * 72.0 / 96.0;
  if (size > 0)
    f.size = size;
  return f;
}

QString FontText::toScreenText() const {
  return QStringLiteral("Bold=") + boolText(bold) + QStringLiteral(",Underline=") + boolText(underline) +
         QStringLiteral(",Strikethrough=") + boolText(strikethrough) + QStringLiteral(",Italic=") +
         boolText(italic) + QStringLiteral(",Name=") + name + QStringLiteral(",Size=") +
         formatStoredNumber(size);
}

QString FontText::toPrintText() const {
  return toScreenText() + QStringLiteral(",Width=") + formatStoredNumber(width) + QStringLiteral(",Height=") +
         formatStoredNumber(height) + QStringLiteral(",ColSpace=") + formatStoredNumber(colSpace) +
         QStringLiteral(",RowSpace=") + formatStoredNumber(rowSpace);
}

QString FontText::toString() const {
  return hasPrintFields ? toPrintText() : toScreenText();
}

QFont FontText::toFont() const {
  QFont f(name);
  // The members are public, so size may hold a value that parse() would have refused.
  f.setPointSizeF(size > 0 ? size : 9.0);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strikethrough);
  return f;
}

} // namespace tq
