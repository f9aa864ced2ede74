#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace tq::grid {

// Typing into an amount-detail cell works on its digit string: n characters,
// one per digit cell from the highest position (cell 1) to the lowest (cell
// n), each a digit or a blank. The caret k (1 to n) marks the digit cell the
// next key works on; min is the column's lowest unit position (10 角, 11 分).

// The digit string a key starts from: the cell's text when it is a digit
// string of n cells, otherwise n blanks (an empty cell, a zero value, which
// the redraw leaves as its own text, or a text that is no amount).
QString editableDigits(const QString &cellText, int n);

// What a typed character did.
enum class AmountTyped {
  Nothing,    // not a key of the amount cells, or nothing to do
  CaretMoved, // the decimal point put the caret on the 角 cell
  DigitsChanged,
};

// A typed character: a digit goes in at the caret, "." or "。" moves the
// caret to the 角 cell. t and k are updated in place.
AmountTyped typeAmountChar(QString &t, int &k, int n, int min, QChar ch);

// Delete or Backspace at the caret (the caret stays).
void deleteAmountDigit(QString &t, int k, int n, int min);

// "-" on a value: its negation as a plain number text ("12.00" gives "-12");
// nullopt for an empty or non-numeric value.
std::optional<QString> negatedAmount(const QString &value);

} // namespace tq::grid
