#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace tq {

// Whether a text reads as a decimal number: an optional sign, digits with an
// optional point and fraction (at least one digit in all), an optional
// exponent ("e" or "E", optional sign, digits); blanks around it are ignored.
// The empty text, a lone point, and grouped forms such as "1,000" are not
// numeric.
bool isNumericText(QStringView text);

// The text with full-width digits, point, signs, comma and exponent letter
// written as their ASCII forms ("１２．５" -> "12.5"), so that a number an
// input method typed reads as the number it shows; other characters stay.
QString halfWidthNumber(const QString &text);

// The number of a numeric text, or nullopt.
std::optional<double> numericValue(QStringView text);

// Whether a value holds a number (whole or not, of any width), not a text.
bool isNumberType(const QVariant &v);

// The number a clerk typed into a box: numericValue of the text with its
// full-width forms read as the ASCII ones (halfWidthNumber), or nullopt.
std::optional<double> typedNumber(const QString &text);

} // namespace tq
