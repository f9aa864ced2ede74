#include "elements/amount_date/money_decimal.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tq {

namespace {

// Exponents beyond this give amounts no cheque holds; refusing them keeps
// a stray "1E999999999" from building a gigabyte of zeros.
constexpr int kMaxExponent = 1000;

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Adds one to a string of decimal digits ("199" -> "200", "99" -> "100").
QString incremented(QString digits) {
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    if (digits[i] != u'9') {
      digits[i] = QChar(digits[i].unicode() + 1);
      return digits;
    }
    digits[i] = u'0';
  }
  return u'1' + digits;
}

// Whole digits from which an amount may pass what a double holds.
constexpr int kDoubleDigits = std::numeric_limits<double>::max_exponent10 + 1;

// An amount a double cannot hold ("1E400") is no number to the script
// runtime, the formula or a spreadsheet: the cells treat it as one too.
bool beyondDouble(const MoneyDecimal &d) {
  const qsizetype wholeDigits = d.digits.size() + d.exponent;
  if (d.digits.isEmpty() || wholeDigits < kDoubleDigits)
    return false;
  if (wholeDigits > kDoubleDigits)
    return true;
  const QByteArray text = (d.digits + u'e' + QString::number(d.exponent)).toLatin1();
  return std::isinf(std::strtod(text.constData(), nullptr));
}

QString stripLeadingZeros(const QString &digits) {
  qsizetype i = 0;
  while (i < digits.size() && digits[i] == u'0')
    ++i;
  return digits.mid(i);
}

} // namespace

std::optional<MoneyDecimal> MoneyDecimal::parse(const QString &text) {
  const QString s = text.trimmed();
  qsizetype i = 0;
  MoneyDecimal d;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
    d.negative = s[i] == u'-';
    ++i;
  }
  QString mantissa;
  mantissa.reserve(s.size()); // taken a digit at a time
  int fractionDigits = 0;
  bool seenPoint = false;
  bool seenDigit = false;
  // Thousands separators carry no value, but only whole groups of three are
  // read as such: "1,00" (a decimal comma) must never become one hundred.
  bool seenComma = false;
  int groupDigits = 0;
  for (; i < s.size(); ++i) {
    const QChar c = s[i];
    if (isAsciiDigit(c)) {
      mantissa += c;
      seenDigit = true;
      if (seenPoint)
        ++fractionDigits;
      else
        ++groupDigits;
    } else if (c == u'.' && !seenPoint) {
      if (seenComma && groupDigits != 3)
        return std::nullopt;
      seenPoint = true;
    } else if (c == u',' && seenDigit && !seenPoint) {
      if (groupDigits == 0 || groupDigits > 3 || (seenComma && groupDigits != 3))
        return std::nullopt;
      seenComma = true;
      groupDigits = 0;
    } else {
      break;
    }
  }
  if (!seenDigit || (seenComma && !seenPoint && groupDigits != 3))
    return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
      expNegative = s[i] == u'-';
      ++i;
    }
    if (i >= s.size())
      return std::nullopt;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
      exponent = exponent * 10 + s[i].digitValue();
      if (exponent > kMaxExponent)
        return std::nullopt;
    }
    if (expNegative)
      exponent = -exponent;
  }
  if (i != s.size())
    return std::nullopt;
  d.digits = stripLeadingZeros(mantissa);
  d.exponent = int(exponent) - fractionDigits;
  if (d.digits.isEmpty()) {
    d.negative = false;
    d.exponent = 0;
  }
  if (beyondDouble(d))
    return std::nullopt;
  return d;
}

MoneyDecimal MoneyDecimal::shifted(int places) const {
  MoneyDecimal d = *this;
  if (!d.digits.isEmpty())
    d.exponent += places;
  return d;
}

QString MoneyDecimal::toFixed2() const {
  // Hundredths as a whole number, rounded half away from zero.
  QString hundredths;
  const int e = exponent + 2;
  if (e >= 0) {
    hundredths = digits + QString(e, u'0');
  } else {
    const qsizetype cut = -qsizetype(e);
    const qsizetype keep = digits.size() - cut;
    const QChar firstDropped = keep >= 0 ? digits[keep] : QChar(u'0');
    hundredths = keep > 0 ? digits.left(keep) : QString();
    if (firstDropped >= u'5')
      hundredths = incremented(hundredths.isEmpty() ? QStringLiteral("0") : hundredths);
  }
  hundredths = stripLeadingZeros(hundredths);
  const bool zero = hundredths.isEmpty();
  if (hundredths.size() < 3)
    hundredths = QString(3 - hundredths.size(), u'0') + hundredths;
  // Sign, whole part, point and hundredths made in one text.
  const QStringView all(hundredths);
  QString out;
  out.reserve(all.size() + 2);
  if (negative && !zero)
    out += u'-';
  out += all.first(all.size() - 2);
  out += u'.';
  out += all.last(2);
  return out;
}

QString MoneyDecimal::toPlain() const {
  if (digits.isEmpty())
    return QStringLiteral("0");
  QString whole;
  QString fraction;
  if (exponent >= 0) {
    whole = digits + QString(exponent, u'0');
  } else {
    const qsizetype fractionSize = -qsizetype(exponent);
    const QString padded =
        fractionSize >= digits.size() ? QString(fractionSize - digits.size() + 1, u'0') + digits : digits;
    whole = padded.left(padded.size() - fractionSize);
    fraction = padded.right(fractionSize);
    while (fraction.endsWith(u'0'))
      fraction.chop(1);
  }
  whole = stripLeadingZeros(whole);
  if (whole.isEmpty())
    whole = QStringLiteral("0");
  QString out = negative ? QStringLiteral("-") : QString();
  out += whole;
  if (!fraction.isEmpty())
    out += u'.' + fraction;
  return out;
}

namespace {

// The text of an amount already written plainly, with at most two decimals
// ("1037.25", "-18.5", "0", "12"): the same digits with the decimals made
// two, as parsing it and writing it "##0.00" gives. Nothing for any other
// text (blanks, a sign of +, a leading zero before digits, separators, an
// exponent, a bare point, a negative zero, a length near a double's reach),
// which is parsed.
std::optional<QString> plainFixed2(const QString &text) {
  const qsizetype n = text.size();
  const QChar *const c = text.constData();
  qsizetype i = n > 0 && c[0] == u'-' ? 1 : 0;
  const qsizetype wholeFrom = i;
  bool nonZero = false;
  for (; i < n && isAsciiDigit(c[i]); ++i)
    nonZero = nonZero || c[i] != u'0';
  const qsizetype whole = i - wholeFrom;
  // As many whole digits as a double's reach are left to the parse, which
  // refuses what no double holds.
  if (whole == 0 || (whole > 1 && c[wholeFrom] == u'0') || whole >= kDoubleDigits)
    return std::nullopt;
  qsizetype decimals = 0;
  if (i < n) {
    if (c[i] != u'.')
      return std::nullopt;
    for (++i; i < n && isAsciiDigit(c[i]); ++i, ++decimals)
      nonZero = nonZero || c[i] != u'0';
    if (i != n || decimals == 0 || decimals > 2)
      return std::nullopt;
  }
  if (wholeFrom == 1 && !nonZero)
    return std::nullopt;
  QString out;
  out.reserve(n + 3);
  out += text;
  if (decimals == 0)
    out += u'.';
  for (; decimals < 2; ++decimals)
    out += u'0';
  return out;
}

} // namespace

std::optional<QString> formatMoneyText(const QString &text) {
  // Most amounts a run hands over come plainly written.
  if (auto plain = plainFixed2(text))
    return plain;
  const auto d = MoneyDecimal::parse(text);
  if (!d)
    return std::nullopt;
  return d->toFixed2();
}

} // namespace tq
