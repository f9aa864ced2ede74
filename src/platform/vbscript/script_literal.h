#pragma once

#include "platform/vbscript/value.h"

#include <QString>

namespace tq::vbscript {

// A VBScript expression whose value is exactly text, for code the program
// writes around a record value: quotes are doubled and every control or
// line-breaking character is coded as Chr()/ChrW() joined with &, so no
// value can end the literal, break the line or add a statement.
// "a" + CR + "b" gives "a" & Chr(13) & "b"; an empty text gives "".
QString stringLiteral(const QString &text);

// The value the number text (an optional minus sign, digits and at most
// one decimal point) gives written as a literal: "12" an Integer, "-40000"
// a Long, "1.50" a Double.
Value numberLiteral(QStringView text);

} // namespace tq::vbscript
