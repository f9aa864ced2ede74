#pragma once

#include <QString>

#include <optional>

namespace tq {

// An amount held as decimal digits, so that what a user typed or a host
// assigned is never bent by binary floating point on its way to a cheque.
// The value is (negative ? -1 : 1) * digits * 10^exponent.
struct MoneyDecimal {
  bool negative = false;
  QString digits; // significant digits without leading zeros; empty for zero
  int exponent = 0;

  // Reads a number text the way amount fields accept it: blanks around it,
  // an optional sign, digits with an optional decimal point, thousands
  // separators in the whole part and an optional exponent ("1.5E3").
  static std::optional<MoneyDecimal> parse(const QString &text);

  bool isZero() const { return digits.isEmpty(); }

  // The amount times 10^places.
  MoneyDecimal shifted(int places) const;

  // "##0.00": at least one whole digit, exactly two decimals, halves rounded
  // away from zero, a leading "-" only for an amount that is not zero.
  QString toFixed2() const;

  // Plain digits without exponent and without trailing decimal zeros
  // ("-12.5", "1250", "0.03").
  QString toPlain() const;
};

// The amount text formatted "##0.00", or nothing when it is no number.
std::optional<QString> formatMoneyText(const QString &text);

} // namespace tq
