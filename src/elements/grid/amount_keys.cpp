/*
 * Edits the digit string of an amount cell one key at a time. A key starts from the n characters
 * editableDigits returns, and typeAmountChar or deleteAmountDigit then rewrites them in place.
 * Integer cells shift like a right-aligned number around the caret, while 角 and 分 keep fixed
 * places. Both editing functions need t to hold n characters already, and leave it that long.
 */
#include "elements/grid/amount_keys.h"

#include "platform/ui/numeric_text.h"

namespace tq::grid {

namespace {

bool allBlank(const QString &t, int from) {
  for (int i = from; i < t.size(); ++i)
    if (t.at(i) != QLatin1Char(' '))
      return false;
  return true;
}

// Characters a to b of t, 1-based and inclusive; empty when b < a.
QString chars(const QString &t, int a, int b) {
  return b < a ? QString() : t.mid(a - 1, b - a + 1);
}

bool onCents(int min) {
  return min == 10 || min == 11;
}

} // namespace

QString editableDigits(const QString &cellText, int n) {
  if (n <= 0)
    return {};
  bool digitString = cellText.size() == n;
  for (QChar c : cellText)
    digitString = digitString && (c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
  return digitString ? cellText : QString(n, QLatin1Char(' '));
}

AmountTyped typeAmountChar(QString &t, int &k, int n, int min, QChar ch) {
  if (n <= 0 || k < 1 || k > n)
    return AmountTyped::Nothing;
  if (ch == QLatin1Char('.') || ch == QChar(0x3002)) {
    if (min == 10)
      k = n;
    else if (min == 11)
      k = n - 1;
    else
      return AmountTyped::Nothing;
    return AmountTyped::CaretMoved;
  }
  if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
    return AmountTyped::Nothing;
  const QString d(ch);
  // Without the k != n test the last cell would always take this branch, as nothing lies right of
  // it. With n 5 and k 3, "1" on a blank string gives "  100", and "2" then gives " 1200" by the
  // last branch.
  if (k != n && allBlank(t, k)) {
    // The digits typed so far move left and zeros fill the cells right of it.
    t = chars(t, 2, k) + d + QString(n - k, QLatin1Char('0'));
  } else if (k == n && onCents(min)) {
    t = chars(t, 1, n - 1) + d;
  } else if (k == n - 1 && min == 11) {
    // 角 is replaced without shifting the integer digits, and the caret steps on so that the next
    // digit lands in 分.
    t = chars(t, 1, k - 1) + d + chars(t, n, n);
    k = n;
  } else {
    // The character in cell 1 drops out to make room: "12300" with "4" at k 3 becomes "23400".
    t = chars(t, 2, k) + d + chars(t, k + 1, n);
  }
  return AmountTyped::DigitsChanged;
}

void deleteAmountDigit(QString &t, int k, int n, int min) {
  if (n <= 0 || k < 1 || k > n)
    return;
  // With min 11, "12345" becomes "12350" at k 4, where 分 moves into 角, but " 1245" at k 3, where
  // the higher digits close the gap.
  if (k == n && onCents(min))
    t = chars(t, 1, n - 1) + QLatin1Char('0');
  else if (k == n - 1 && min == 11)
    t = chars(t, 1, k - 1) + chars(t, n, n) + QLatin1Char('0');
  else
    t = QLatin1Char(' ') + chars(t, 1, k - 1) + chars(t, k + 1, n);
}

std::optional<QString> negatedAmount(const QString &value) {
  if (value.isEmpty())
    return std::nullopt;
  const auto v = numericValue(value);
  if (!v)
    return std::nullopt;
  // Zero is handled apart because negating it would give the text "-0".
  const double negated = *v == 0 ? 0.0 : -*v;
  return QString::number(negated, 'g', 15);
}

} // namespace tq::grid
