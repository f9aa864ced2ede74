/*
 * Turns decimal text into formatted or rounded text by working on digit strings. A text is parsed
 * into a sign, whole digits and fraction digits; the format is cut at its semicolons, the section
 * that fits the value is parsed into tokens, and the value is rounded to that section's digit
 * count and laid out over its tokens. Doubles enter by first being written as their shortest
 * decimal text. Text that is not numeric gives nullopt, or an empty string on the way in from a
 * double.
 */
#include "platform/ui/number_format.h"

#include "platform/ui/numeric_text.h"

#include <QLocale>
#include <cmath>
#include <vector>

namespace tq {

namespace {

// A decimal number as digit strings: intPart has no leading zeros ("" for
// zero), fracPart any length.
struct Decimal {
  bool negative = false;
  QString intPart;
  QString fracPart;

  // Looks at digits only: the sign does not matter, and two empty strings count as zero.
  bool isZero() const {
    for (QChar c : intPart)
      if (c != QLatin1Char('0'))
        return false;
    for (QChar c : fracPart)
      if (c != QLatin1Char('0'))
        return false;
    return true;
  }
};

// Zero becomes the empty string, so code that must show a "0" adds it or pads for it.
QString stripLeadingZeros(const QString &s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == QLatin1Char('0'))
    ++i;
  return s.mid(i);
}

// Relies on isNumericText() for the grammar, so the scan takes the parts in order without looking
// for stray characters. digits collects whole and fraction digits without the point; intLen
// remembers where the point stood.
std::optional<Decimal> parseDecimal(const QString &text) {
  if (!isNumericText(text))
    return std::nullopt;
  const QString t = text.trimmed().remove(QChar(0x3000));
  Decimal d;
  qsizetype i = 0;
  if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
    d.negative = t[i++] == QLatin1Char('-');
  QString digits;
  qsizetype intLen = 0;
  while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
    digits += t[i++];
    ++intLen;
  }
  if (i < t.size() && t[i] == QLatin1Char('.')) {
    ++i;
    while (i < t.size() && t[i].unicode() < 128 && t[i].isDigit())
      digits += t[i++];
  }
  long long exponent = 0;
  if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    bool ok = false;
    exponent = t.mid(i + 1).toLongLong(&ok);
    // A number beyond any format's reach is refused rather than expanded
    // into millions of digits.
    if (!ok || exponent > 400 || exponent < -400)
      return std::nullopt;
  }
  // The exponent only moves the point, with zeros added at the end it runs past: "12.5e-3" has
  // digits "125" and point -1, which become "0125" and 0, so 0.0125; "1.5e3" has point 4, and "15"
  // grows to "1500".
  long long point = intLen + exponent;
  if (point < 0) {
    digits = QString(qsizetype(-point), QLatin1Char('0')) + digits;
    point = 0;
  }
  if (point > digits.size())
    digits += QString(qsizetype(point - digits.size()), QLatin1Char('0'));
  d.intPart = stripLeadingZeros(digits.left(qsizetype(point)));
  d.fracPart = digits.mid(qsizetype(point));
  return d;
}

// Multiplies by 10^n (n >= 0).
void shiftLeft(Decimal &d, int n) {
  QString frac = d.fracPart;
  if (frac.size() < n)
    frac += QString(n - frac.size(), QLatin1Char('0'));
  d.intPart = stripLeadingZeros(d.intPart + frac.left(n));
  d.fracPart = frac.mid(n);
}

// Adds one unit in the last place of a digit string; returns the carry-out.
bool increment(QString &digits) {
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    if (digits[i] == QLatin1Char('9')) {
      digits[i] = QLatin1Char('0');
    } else {
      digits[i] = QChar(digits[i].unicode() + 1);
      return false;
    }
  }
  // Reached when the digits were all nines, now zeros, or the string was empty; the caller then
  // puts a 1 in front.
  return true;
}

// Rounds the magnitude, so both signs round alike. Afterwards fracPart holds exactly decimals
// digits, which render() needs when it indexes them. decimals must not be negative.
void roundTo(Decimal &d, int decimals, Rounding rounding) {
  if (d.fracPart.size() <= decimals) {
    d.fracPart += QString(decimals - d.fracPart.size(), QLatin1Char('0'));
    return;
  }
  QString kept = d.intPart + d.fracPart.left(decimals);
  const QString rest = d.fracPart.mid(decimals);
  bool up = false;
  if (rest[0] > QLatin1Char('5')) {
    up = true;
  } else if (rest[0] == QLatin1Char('5')) {
    // A 5 is an exact half only when nothing but zeros follows: 0.1251 at 2 goes up in either
    // mode, while 0.125 under HalfEven stays at 0.12 because the last kept digit, 2, is even.
    bool beyond = false;
    for (qsizetype i = 1; i < rest.size(); ++i)
      if (rest[i] != QLatin1Char('0'))
        beyond = true;
    if (beyond || rounding == Rounding::HalfAwayFromZero) {
      up = true;
    } else {
      const QChar last = kept.isEmpty() ? QLatin1Char('0') : kept.back();
      up = (last.unicode() - '0') % 2 == 1;
    }
  }
  // Whole and fraction digits are joined so that a carry can cross the point: 9.995 at 2 keeps
  // "999", which becomes "000" and then "1000". The split below counts from the right because the
  // whole part may have grown, and gives "10" and "00".
  if (up && increment(kept))
    kept.prepend(QLatin1Char('1'));
  const qsizetype intLen = kept.size() - decimals;
  d.intPart = stripLeadingZeros(kept.left(intLen));
  d.fracPart = kept.mid(intLen);
}

// One section of a format.
struct Token {
  enum Type { Zero, Hash, Point, Literal } type;
  QString text;
};

struct Section {
  std::vector<Token> tokens;
  bool grouping = false;
  bool percent = false;
};

// Cuts at semicolons that are neither quoted nor escaped. Quotes and backslashes stay in the
// pieces because parseSection() has to read them again. There is at least one piece, even for an
// empty format, so sections[0] exists.
QStringList splitSections(const QString &format) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == QLatin1Char('"'))
      quoted = !quoted;
    if (!quoted && c == QLatin1Char('\\') && i + 1 < format.size()) {
      cur += c;
      cur += format[++i];
      continue;
    }
    if (!quoted && c == QLatin1Char(';')) {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  out << cur;
  return out;
}

Section parseSection(const QString &s) {
  Section sec;
  bool seenPoint = false;
  auto literal = [&](const QString &text) {
    if (!sec.tokens.empty() && sec.tokens.back().type == Token::Literal)
      sec.tokens.back().text += text;
    else
      sec.tokens.push_back({Token::Literal, text});
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == QLatin1Char('"')) {
      // A quote that is not closed takes the rest of the section as literal text.
      const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
      const qsizetype stop = end < 0 ? s.size() : end;
      if (stop > i + 1)
        literal(s.mid(i + 1, stop - i - 1));
      i = stop;
    } else if (c == QLatin1Char('\\') && i + 1 < s.size()) {
      literal(QString(s[++i]));
    } else if (c == QLatin1Char('0')) {
      sec.tokens.push_back({Token::Zero, {}});
    } else if (c == QLatin1Char('#')) {
      sec.tokens.push_back({Token::Hash, {}});
    } else if (c == QLatin1Char('.') && !seenPoint) {
      seenPoint = true;
      sec.tokens.push_back({Token::Point, {}});
    } else if (c == QLatin1Char(',')) {
      // The comma's exact place does not matter: before the point it turns on grouping by three
      // for the whole integer part, and after the point it is dropped.
      if (!seenPoint)
        sec.grouping = true;
    } else if (c == QLatin1Char('%')) {
      sec.percent = true;
      literal(QStringLiteral("%"));
    } else {
      literal(QString(c));
    }
  }
  return sec;
}

bool isDigitToken(const Token &t) {
  return t.type == Token::Zero || t.type == Token::Hash;
}

// Takes d by value because the shift and the rounding change it. The percent shift has to come
// first: 0.12345 under "0.00%" becomes 12.345 and then 12.35, where rounding first would have lost
// digits.
QString render(Decimal d, const Section &sec, Rounding rounding, bool showSign) {
  if (sec.percent)
    shiftLeft(d, 2);
  std::vector<Token> intTokens, fracTokens;
  bool hasPoint = false;
  for (const Token &t : sec.tokens) {
    if (t.type == Token::Point) {
      hasPoint = true;
      continue;
    }
    (hasPoint ? fracTokens : intTokens).push_back(t);
  }
  int decimals = 0;
  for (const Token &t : fracTokens)
    if (isDigitToken(t))
      ++decimals;
  roundTo(d, decimals, rounding);

  // Integer digits, padded to the required count: every placeholder from the
  // first "0" on is required.
  int required = 0;
  bool inRequired = false;
  int intPlaceholders = 0;
  for (const Token &t : intTokens) {
    if (!isDigitToken(t))
      continue;
    ++intPlaceholders;
    if (t.type == Token::Zero)
      inRequired = true;
    if (inRequired)
      ++required;
  }
  QString digits = d.intPart;
  if (digits.size() < required)
    digits = QString(required - digits.size(), QLatin1Char('0')) + digits;
  // A section such as ".00" has no place for whole digits; one is added after any literals, so
  // 12.5 shows as "12.50" and keeps its 12.
  if (intPlaceholders == 0 && !digits.isEmpty())
    intTokens.push_back({Token::Hash, {}});

  // Placed from the right; the leftmost placeholder takes whatever digits remain.
  qsizetype leftmost = -1;
  for (qsizetype i = 0; i < qsizetype(intTokens.size()); ++i)
    if (isDigitToken(intTokens[size_t(i)])) {
      leftmost = i;
      break;
    }
  QString reversed;
  qsizetype remaining = digits.size();
  int placed = 0;
  auto putDigit = [&](QChar c) {
    if (sec.grouping && placed > 0 && placed % 3 == 0)
      reversed += QLatin1Char(',');
    reversed += c;
    ++placed;
  };
  // Built back to front because groups of three count from the right. With "#,##0" and 1234567 the
  // three right placeholders take 7, 6 and 5, the leftmost takes the other four, and "765,432,1"
  // is turned round to "1,234,567". Literals are reversed here too, so that the turn restores
  // them.
  for (qsizetype i = qsizetype(intTokens.size()) - 1; i >= 0; --i) {
    const Token &t = intTokens[size_t(i)];
    if (!isDigitToken(t)) {
      for (qsizetype k = t.text.size() - 1; k >= 0; --k)
        reversed += t.text[k];
      continue;
    }
    const qsizetype take = i == leftmost ? remaining : qMin<qsizetype>(1, remaining);
    for (qsizetype k = 0; k < take; ++k)
      putDigit(digits[--remaining]);
  }
  QString out;
  out.reserve(reversed.size());
  for (qsizetype k = reversed.size() - 1; k >= 0; --k)
    out += reversed[k];

  if (hasPoint) {
    // Trailing optional digits that are zero are left out.
    int keep = decimals;
    // Stops at the first required or nonzero digit: "0.0##" with 1.5 has fraction "500", drops two
    // zeros and shows "1.5".
    for (qsizetype i = qsizetype(fracTokens.size()) - 1; i >= 0 && keep > 0; --i) {
      const Token &t = fracTokens[size_t(i)];
      if (!isDigitToken(t))
        continue;
      if (t.type == Token::Hash && d.fracPart[keep - 1] == QLatin1Char('0'))
        --keep;
      else
        break;
    }
    out += QLatin1Char('.');
    int pos = 0;
    for (const Token &t : fracTokens) {
      if (isDigitToken(t)) {
        if (pos < keep)
          out += d.fracPart[pos];
        ++pos;
      } else {
        out += t.text;
      }
    }
  }
  // No "-0.00": a value that rounds to zero shows without a sign.
  if (showSign && d.negative && !d.isZero())
    out.prepend(QLatin1Char('-'));
  return out;
}

} // namespace

std::optional<QString> formatNumberText(const QString &decimalText, const QString &format,
                                        Rounding rounding) {
  const std::optional<Decimal> parsed = parseDecimal(decimalText);
  if (!parsed)
    return std::nullopt;
  Decimal d = *parsed;
  if (format.isEmpty()) {
    // No format: the number in its plain form, as it reads.
    QString out = d.intPart.isEmpty() ? QStringLiteral("0") : d.intPart;
    QString frac = d.fracPart;
    while (frac.endsWith(QLatin1Char('0')))
      frac.chop(1);
    if (!frac.isEmpty())
      out += QLatin1Char('.') + frac;
    if (d.negative && !d.isZero())
      out.prepend(QLatin1Char('-'));
    return out;
  }
  const QStringList sections = splitSections(format);
  // The section is chosen by the value before rounding. With fewer than three sections a zero uses
  // the first.
  if (sections.size() >= 3 && d.isZero())
    return render(d, parseSection(sections[2]), rounding, false);
  // The negative section brings its own marks, so no minus is added: -5 under "0;(0)" shows as
  // "(5)".
  if (sections.size() >= 2 && d.negative && !d.isZero()) {
    d.negative = false;
    return render(d, parseSection(sections[1]), rounding, false);
  }
  return render(d, parseSection(sections[0]), rounding, true);
}

QString decimalTextOf(double value) {
  if (!std::isfinite(value))
    return QString();
  // Also catches negative zero, which compares equal to 0, so no "-0" comes out.
  if (value == 0)
    return QStringLiteral("0");
  return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString formatNumber(double value, const QString &format, Rounding rounding) {
  return formatNumberText(decimalTextOf(value), format, rounding).value_or(QString());
}

std::optional<QString> roundDecimalText(const QString &decimalText, int decimals, Rounding rounding) {
  std::optional<Decimal> d = parseDecimal(decimalText);
  if (!d)
    return std::nullopt;
  roundTo(*d, qMax(0, decimals), rounding);
  QString out = d->intPart.isEmpty() ? QStringLiteral("0") : d->intPart;
  if (decimals > 0)
    out += QLatin1Char('.') + d->fracPart;
  if (d->negative && !d->isZero())
    out.prepend(QLatin1Char('-'));
  return out;
}

} // namespace tq
