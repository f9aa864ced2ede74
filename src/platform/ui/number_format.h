#pragma once

#include <QString>
#include <optional>

namespace tq {

// How an exact half is rounded.
enum class Rounding {
  HalfAwayFromZero, // 0.125 -> 0.13, -0.125 -> -0.13: what number formats do
  HalfEven,         // 0.125 -> 0.12, 0.135 -> 0.14: "nearest, halves to the even one"
};

// Formats a number with a format in spreadsheet notation:
//   "0" a required digit, "#" an optional digit, "," (among the integer
//   digits) thousands grouping, "." the decimal point, "%" percent (the value
//   times 100), "\x" or "text" a literal, any other character literal.
//   Up to three sections "positive;negative;zero" as spreadsheets have.
//   An empty format gives the number in plain digits ("1e3" -> "1000").
// Examples: "#,##0.00" 1234.5 -> "1,234.50"; "##0.00" -0.5 -> "-0.50";
// "0.000" 2 -> "2.000"; "0.00%" 0.1234 -> "12.34%".
//
// This form works on the decimal digits of the text, so amounts are rounded
// exactly and never pass through binary floating point. decimalText is a
// numeric text (see isNumericText); nullopt when it is not one.
std::optional<QString> formatNumberText(const QString &decimalText, const QString &format,
                                        Rounding rounding = Rounding::HalfAwayFromZero);

// Convenience for doubles: the value's shortest exact-looking decimal form
// ("2.675", not 2.67499999...) is formatted as above.
QString formatNumber(double value, const QString &format, Rounding rounding = Rounding::HalfAwayFromZero);

// Rounds a numeric text to a number of decimals and returns it as a plain
// decimal text ("-1234.50" for "-1234.5" at 2); nullopt when not numeric.
std::optional<QString> roundDecimalText(const QString &decimalText, int decimals,
                                        Rounding rounding = Rounding::HalfAwayFromZero);

// The shortest decimal text that reads back as the same double, always in
// plain digits ("0.1", "1000000000000000000000", never an exponent).
QString decimalTextOf(double value);

} // namespace tq
