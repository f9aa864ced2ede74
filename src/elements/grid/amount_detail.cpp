#include "elements/grid/amount_detail.h"

#include "platform/ui/number_format.h"
#include "platform/ui/numeric_text.h"

#include <algorithm>

namespace tq::grid {

namespace {
// Unit positions a column may use: far more than a cheque holds, few enough
// that the cells and the decimal shifts stay small. A damaged setting
// outside them ("1;34:1000000000") gives no digit cells instead of
// billions.
constexpr int kPositionLimit = 100;

bool validSpan(int max, int min) {
  return max >= -kPositionLimit && min <= kPositionLimit && min >= max;
}
} // namespace

int digitCount(int max, int min) {
  return validSpan(max, min) ? min - max + 1 : 0;
}

AmountSeparator separatorAfter(int k, int max, int min) {
  const int n = digitCount(max, min);
  if (k < 1 || k > n)
    return AmountSeparator::None;
  if (min > 9 && k == 10 - max)
    return AmountSeparator::Decimal;
  if ((min > 6 && k == 7 - max) || (min > 3 && k == 4 - max) || (min > 1 && k == 2 - max))
    return AmountSeparator::Group;
  return k < n ? AmountSeparator::Dotted : AmountSeparator::None;
}

AmountDigits amountDigits(const QString &value, int max, int min) {
  AmountDigits out;
  out.text = value;
  const auto v = numericValue(value);
  if (!v)
    return out;
  out.negative = *v < 0;
  QString t;
  if (*v != 0) {
    t = formatNumberText(value, kAmountFormat).value_or(QString());
    t.remove(QLatin1Char('-'));
    t.remove(QLatin1Char('.'));
  } else if (value == QLatin1String(".00")) {
    t = value;
  } else {
    return out;
  }
  out.shown = true;
  const int n = digitCount(max, min);
  const int len = t.size();
  // Digits above the highest cell would be cut off, leaving a smaller amount
  // that looks valid on paper; every cell shows "*" instead. Leading zeros
  // ("050" of -0.5) are no such digits.
  const qint64 above = std::min<qint64>(len, qint64(len) - 12 + max); // in 64 bits: max may be any int
  for (qint64 pos = 1; pos <= above; ++pos) {
    if (t[pos - 1] != QLatin1Char('0')) {
      out.text = QString(n, QLatin1Char('*'));
      return out;
    }
  }
  QString cells(n, QLatin1Char(' '));
  for (int k = 1; k <= n; ++k) {
    const int pos = len - 11 + max + k - 1; // 1-based position in t
    if (pos >= 1 && pos <= len)
      cells[k - 1] = t[pos - 1];
  }
  out.text = cells;
  return out;
}

QString amountToValue(const QString &digits, int max, int min) {
  QString d = digits.trimmed();
  if (d.isEmpty() || !validSpan(max, min))
    return {};
  for (QChar &ch : d)
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
      ch = QLatin1Char('0');
  // Decimal arithmetic on the text keeps every digit exact.
  const int decimals = min - 9;
  if (decimals < 0)
    d += QString(-decimals, QLatin1Char('0'));
  QString intPart = d;
  QString frac;
  if (decimals > 0) {
    if (d.size() <= decimals)
      d = QString(decimals - d.size() + 1, QLatin1Char('0')) + d;
    intPart = d.left(d.size() - decimals);
    frac = d.right(decimals);
  }
  const QString exact = frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
  return formatNumberText(exact, kAmountFormat).value_or(QString());
}

} // namespace tq::grid
