/*
 * Decides which texts count as numbers and converts them. isNumericText() is the strict ASCII
 * grammar the other readings end in; plainNumber() first folds full-width forms and takes out
 * well-placed separators, then asks it. numberOf() and wholeNumberOf() build on plainNumber(),
 * each narrowing what the one before accepts.
 */
#include "platform/ui/numeric_text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

bool isBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000) || c == QLatin1Char('\r') ||
         c == QLatin1Char('\n');
}

bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QStringView trimBlanks(QStringView t) {
  qsizetype a = 0, b = t.size();
  while (a < b && isBlank(t[a]))
    ++a;
  while (b > a && isBlank(t[b - 1]))
    --b;
  return t.mid(a, b - a);
}

} // namespace

// One cursor walks sign, digits, fraction and exponent in turn, and the text is numeric only if it
// ends at the last character: "12a" stops at 2 of 3 and fails.
bool isNumericText(QStringView text) {
  const QStringView t = trimBlanks(text);
  qsizetype i = 0;
  const qsizetype n = t.size();
  if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
    ++i;
  qsizetype digits = 0;
  while (i < n && isDigit(t[i])) {
    ++i;
    ++digits;
  }
  if (i < n && t[i] == QLatin1Char('.')) {
    ++i;
    while (i < n && isDigit(t[i])) {
      ++i;
      ++digits;
    }
  }
  // Digits on either side of the point are enough, so "5." and ".5" pass and "." does not.
  if (digits == 0)
    return false;
  if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    ++i;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
      ++i;
    qsizetype expDigits = 0;
    while (i < n && isDigit(t[i])) {
      ++i;
      ++expDigits;
    }
    if (expDigits == 0)
      return false;
  }
  return i == n;
}

QString halfWidthNumber(const QString &text) {
  const auto folds = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0xFF10 && u <= 0xFF19) || u == 0xFF0E || u == 0xFF0D || u == 0xFF0B || u == 0xFF0C ||
           u == 0xFF25 || u == 0xFF45;
  };
  // Text with nothing to fold is returned as it is, without a rewritten copy.
  if (std::none_of(text.cbegin(), text.cend(), folds))
    return text;
  QString out = text;
  for (QChar &c : out)
    if (folds(c))
      c = QChar(c.unicode() - 0xFEE0); // the full-width forms sit 0xFEE0 above ASCII
  return out;
}

std::optional<double> numericValue(QStringView text) {
  if (!isNumericText(text))
    return std::nullopt;
  QString t = trimBlanks(text).toString();
  // QLocale::c() does not take "5." or a leading "+"; give it the plain form.
  if (t.startsWith(QLatin1Char('+')))
    t.remove(0, 1);
  // Drops a point that stands right before the exponent: "5.e3" becomes "5e3", while "1.5e3" is
  // left alone.
  t.replace(QLatin1String(".e"), QLatin1String("e")).replace(QLatin1String(".E"), QLatin1String("E"));
  if (t.endsWith(QLatin1Char('.')))
    t.chop(1);
  bool ok = false;
  const double d = QLocale::c().toDouble(t, &ok);
  if (!ok)
    return std::nullopt;
  return d;
}

// Folding comes first so that a full-width comma is checked as a separator too.
std::optional<QString> plainNumber(QStringView text) {
  QString t = halfWidthNumber(trimBlanks(text).toString());
  if (t.contains(QLatin1Char(','))) {
    // Grouping: every comma stands before three digits, only in the whole
    // part, and the first group has one to three digits.
    qsizetype start = t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = start;
    while (end < t.size() && (isDigit(t[end]) || t[end] == QLatin1Char(',')))
      ++end;
    // whole and groups are views into t, so the group checks have to finish before the commas are
    // removed from it. For "-1,234.5" whole is "1,234", with groups of one and three digits; "1,2"
    // fails on its second group.
    const QStringView whole = QStringView(t).mid(start, end - start);
    const QList<QStringView> groups = whole.split(QLatin1Char(','));
    if (groups.first().isEmpty() || groups.first().size() > 3)
      return std::nullopt;
    for (qsizetype g = 1; g < groups.size(); ++g)
      if (groups.at(g).size() != 3)
        return std::nullopt;
    if (t.indexOf(QLatin1Char(','), end) >= 0)
      return std::nullopt;
    t.remove(QLatin1Char(','));
  }
  if (!isNumericText(t))
    return std::nullopt;
  return t;
}

std::optional<double> numberOf(QStringView text) {
  const std::optional<QString> plain = plainNumber(text);
  if (!plain)
    return std::nullopt;
  const std::optional<double> v = numericValue(*plain);
  if (!v || !std::isfinite(*v))
    return std::nullopt;
  return v;
}

std::optional<qint64> wholeNumberOf(QStringView text) {
  const std::optional<double> v = numberOf(text);
  // The bound lies just under 2^63, about 9.22e18, so the cast below cannot overflow.
  if (!v || std::trunc(*v) != *v || std::fabs(*v) >= 9.2e18)
    return std::nullopt;
  return qint64(*v);
}

// Goes by the stored type and not the content: a string "12" gives false, and so does an empty
// QVariant.
bool isNumberType(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
    return true;
  default:
    return false;
  }
}

} // namespace tq
