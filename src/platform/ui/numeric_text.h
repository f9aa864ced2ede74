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

// The one reading of a number as a clerk types, pastes or keeps it: the text
// with full-width forms folded, blanks around it dropped and thousands
// separators taken out ("－1,234.5" -> "-1234.5"), when it then is numeric.
// Separators count only in groups of three before the point ("1,2" is no
// number).
std::optional<QString> plainNumber(QStringView text);

// The number of a text by that reading; nullopt where there is none or it
// is beyond a double (NaN, Inf, 1e999).
std::optional<double> numberOf(QStringView text);

// The whole number of a text by that reading ("２５", "1,000", "7.0");
// nullopt for a fraction or a number beyond 64 bits.
std::optional<qint64> wholeNumberOf(QStringView text);

// Whether a value holds a number (whole or not, of any width), not a text.
bool isNumberType(const QVariant &v);

} // namespace tq
