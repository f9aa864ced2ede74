#pragma once

#include <QString>

namespace tq::vbscript {

// A VBScript expression whose value is exactly text, for code the program
// writes around a record value: quotes are doubled and every control or
// line-breaking character is coded as Chr()/ChrW() joined with &, so no
// value can end the literal, break the line or add a statement.
// "a" + CR + "b" gives "a" & Chr(13) & "b"; an empty text gives "".
QString stringLiteral(const QString &text);

} // namespace tq::vbscript
