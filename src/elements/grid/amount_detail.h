#pragma once

#include <QString>

namespace tq::grid {

// Amount-detail columns show one digit per digit cell, from the unit
// position max (highest) to min (lowest): 0 十亿, 1 亿, ... 9 元, 10 角, 11 分.

// Number of digit cells; 0 when max lies right of min or either lies
// beyond 100 positions from 十亿 (a damaged setting).
int digitCount(int max, int min);

// The line drawn after digit cell k (1-based) of a column.
enum class AmountSeparator {
  None,    // the column's own right edge
  Decimal, // between 元 and 角
  Group,   // between 千 and 百, 百万 and 十万, 亿 and 千万
  Dotted,  // any other boundary between two digit cells
};
AmountSeparator separatorAfter(int k, int max, int min);

// What a cell value looks like in the column.
struct AmountDigits {
  bool shown = false;    // false: not a number, or zero; text is the value
  bool negative = false; // digits drawn in red
  QString text;          // one character per digit cell when shown
};
AmountDigits amountDigits(const QString &value, int max, int min);

// The value of a digit string typed into a cell of the column, written with
// two decimals ("     1234" with max 2, min 10 gives "123.40"); "" for an
// empty or blank string, or a column without digit cells. Blanks between
// digits count as zeros.
QString amountToValue(const QString &digits, int max, int min);

// At least one integer digit, exactly two decimals, no grouping.
inline const QString kAmountFormat = QStringLiteral("##0.00");

} // namespace tq::grid
