/*
 * Converts between an amount and the row of one-character cells that shows it, and applies typing
 * and editing keys to that row. moneyValueChange goes from value to cells, moneyTypeChar and
 * moneyKeyDown return a new text and caret for each key, and moneyCommitValue reads the cells back
 * into an amount. Nothing is kept between calls: the caller holds the text, caret and sign. Units
 * count downwards from 十亿 at 0, and carets count cells from 1.
 */
#include "elements/amount_date/money_cells.h"

#include "elements/amount_date/money_decimal.h"

#include <QStringList>
#include <Qt>

namespace tq {

namespace {

const QString &unitHeaders() {
  static const QString headers = QStringLiteral("十亿千百十万千百十元角分");
  return headers;
}

QString toCells(const QString &text, int n) {
  if (text.size() >= n)
    return text.left(n);
  return text + blankCells(n - text.size());
}

bool isBlank(const QString &text) {
  return text.trimmed().isEmpty();
}

} // namespace

QString blankCells(qsizetype count) {
  return QString(count > 0 ? count : 0, u' ');
}

QString moneyUnitText(int unit) {
  static const QStringList units = QStringLiteral("十亿,亿,千万,百万,十万,万,千,百,十,元,角,分").split(u',');
  return unit >= 0 && unit < kMoneyUnitCount ? units[unit] : QString();
}

QString moneyUnitHeader(int unit) {
  return unit >= 0 && unit < kMoneyUnitCount ? unitHeaders().mid(unit, 1) : QString();
}

QString fitToMoneyCells(const QString &raw, int max, int min) {
  const int n = moneyCellCount(max, min);
  const int reach = kMoneyUnitCount - max; // cells from the highest one down to 分
  // QStringView::last needs a count of 0 or more, so a max past the last unit is handled apart.
  if (reach < 0) {
    const QString aligned = raw.size() <= reach ? blankCells(reach - raw.size()) + raw : raw.right(reach);
    return aligned.left(n);
  }
  // The text right aligned in reach cells, then its first n cells, made in
  // one text.
  const QStringView from = raw.size() <= reach ? QStringView(raw) : QStringView(raw).last(reach);
  // With max 千 and min 元, "12345" is aligned in six cells as " 12345", and the first four, " 123",
  // are kept; 角 and 分 fall away.
  const qsizetype blanks = reach - from.size();
  const qsizetype size = qMin<qsizetype>(n, reach);
  QString out(size, Qt::Uninitialized);
  QChar *const to = out.data();
  for (qsizetype k = 0; k < size; ++k)
    to[k] = k < blanks ? QChar(u' ') : from[k - blanks];
  return out;
}

// Leading zeros do not count, so "050" needs only two cells.
bool moneyDigitsFit(const QString &digits, int max) {
  qsizetype first = 0;
  while (first < digits.size() && digits[first] == u'0')
    ++first;
  return digits.size() - first <= kMoneyUnitCount - max;
}

MoneyValueChange moneyValueChange(const MoneyCellsInput &in, const QString &s) {
  MoneyValueChange out;
  const int n = moneyCellCount(in.max, in.min);
  QString sign = in.moneySign;
  sign.remove(QStringLiteral("<无>"));

  // This branch and the one for empty or "0" come before the caret check, so they apply even while
  // a cell is being typed into.
  if (in.quota > 0) {
    out.applied = true;
    out.value = s;
    out.text = toCells(blankCells(in.quota - 1) + sign, n);
    return out;
  }
  if (s.isEmpty() || s == QStringLiteral("0")) {
    out.applied = true;
    out.value = s;
    out.text = blankCells(n);
    if (in.zeroStyle) {
      // From 百 to 分 this gives two blanks and then 000, since only 元 and the units below it are
      // filled.
      for (int k = 0; k < n; ++k) {
        if (in.max + k >= kMoneyUnitYuan)
          out.text[k] = u'0';
      }
    }
    return out;
  }
  auto fixed = formatMoneyText(s);
  // applied stays false here, which tells the caller that nothing was taken over.
  if (!fixed || in.caretActive)
    return out;

  out.applied = true;
  out.value = std::move(*fixed);
  out.negative = out.value.startsWith(u'-');
  QString digits;
  digits.reserve(out.value.size());
  for (const QChar c : out.value)
    if (c != u'-' && c != u'.')
      digits += c;
  // The sign is not part of this test. When the digits fill every cell down to 分, the right
  // alignment cuts the sign off.
  if (!moneyDigitsFit(digits, in.max))
    out.text = QString(n, u'*');
  else
    out.text = fitToMoneyCells(sign + digits, in.max, in.min);
  return out;
}

// The result counts from 0, unlike the caret: 千 to 分 gives 3, the 元 cell.
int moneyFocusCell(int max, int min) {
  if (max <= kMoneyUnitYuan && kMoneyUnitYuan < min)
    return kMoneyUnitYuan - max;
  return min - max;
}

int moneyCaretForPress(const QString &text, int pressed, int n) {
  const QString t = toCells(text, n);
  // With the last cell filled, a press on a blank moves to the nearest blank left of the digits:
  // in "   123", pressing cell index 0 gives caret 3.
  if (n > 0 && t.back() != u' ') {
    for (int i = n; i >= 1; --i) {
      if (pressed < i && t[i - 1] == u' ')
        return i;
    }
  }
  return qBound(1, pressed + 1, qMax(n, 1));
}

MoneyEditState moneyTypeChar(const MoneyEditState &state, QChar c, int n, int min, bool *negativeFlip) {
  MoneyEditState out{toCells(state.text, n), state.caret};
  if (negativeFlip)
    *negativeFlip = false;
  const int p = state.caret;
  if (c == u'.' || c == u'。') {
    // The caret goes to the 角 cell, which is the last one when min is 角 and the last but one when
    // it is 分.
    if (min == 10)
      out.caret = n;
    else if (min == 11)
      out.caret = n - 1;
    return out;
  }
  if (c == u'-') {
    if (negativeFlip)
      *negativeFlip = true;
    return out;
  }
  if (c < u'0' || c > u'9' || p < 1 || p > n)
    return out;
  QString &t = out.text;
  // The first digit fills the cells to its right with zeros: 5 at caret 4 of six blank cells gives
  // "   500". A following 3 takes the last branch, which shifts the left part and gives "  5300".
  if (p != n && isBlank(t.mid(p))) {
    t = t.mid(1, p - 1) + c + QString(n - p, u'0');
  } else if (p == n && min > kMoneyUnitYuan) {
    t[n - 1] = c;
  } else if (p == n - 1 && min == kMoneyUnitFen) {
    t[p - 1] = c;
    out.caret = n;
  } else {
    t = t.mid(1, p - 1) + c + t.mid(p);
  }
  return out;
}

MoneyEditState moneyKeyDown(const MoneyEditState &state, int qtKey, int n, int min) {
  MoneyEditState out{toCells(state.text, n), state.caret};
  const int p = state.caret;
  QString &t = out.text;
  switch (qtKey) {
  case Qt::Key_Left:
    // A blank cell stops the caret, so it can go one cell past the leading digit but no further.
    if (p > 1 && p <= n && t[p - 1] != u' ')
      out.caret = p - 1;
    break;
  case Qt::Key_Right:
    if (p < n)
      out.caret = p + 1;
    break;
  case Qt::Key_Delete:
  case Qt::Key_Backspace:
    if (p < 1 || p > n)
      break;
    // Decimal cells are refilled with 0 from the right, while the last branch closes the gap from
    // the left: "  5300" at caret 4 becomes "   500".
    if (p == n && min > kMoneyUnitYuan)
      t[n - 1] = u'0';
    else if (p == n - 1 && min == kMoneyUnitFen)
      t = t.left(p - 1) + t.mid(p) + u'0';
    else
      t = u' ' + t.left(p - 1) + t.mid(p);
    break;
  default:
    break;
  }
  return out;
}

std::optional<QString> moneyCommitValue(const QString &text, bool negative, int min) {
  if (isBlank(text))
    return std::nullopt;
  // The cells hold digits only; a sign or separator in them is no amount.
  for (const QChar c : text) {
    if (c != u' ' && (c < u'0' || c > u'9'))
      return std::nullopt;
  }
  const auto cells = MoneyDecimal::parse(text);
  if (!cells)
    return std::nullopt;
  // The last cell counts in units of min, so for 分 the shift is -2 and 12345 stands for 123.45.
  MoneyDecimal amount = cells->shifted(kMoneyUnitYuan - min);
  // A zero amount drops the sign, so no negative zero is committed.
  amount.negative = negative && !amount.isZero();
  return amount.toFixed2();
}

} // namespace tq
