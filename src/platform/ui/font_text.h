#pragma once

#include <QFont>
#include <QString>

namespace tq {

// A font as the templates store it:
//   "Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9"
// and the print form, which continues with ",Width=..,Height=..,ColSpace=..,RowSpace=.."
// (character width and height, character and line spacing; 0 = default).
// Reading is tolerant: a missing field keeps its default, and a value runs to
// the comma that starts the next known field, so a name may hold commas.
// Numbers are written and read with "." whatever the locale.
struct FontText {
  bool bold = false;
  bool underline = false;
  bool strikethrough = false;
  bool italic = false;
  QString name = QStringLiteral("宋体");
  double size = 9.0;
  // Whether the print fields are present; they come all four or none.
  bool hasPrintFields = false;
  double width = 0.0;
  double height = 0.0;
  double colSpace = 0.0;
  double rowSpace = 0.0;

  static FontText parse(const QString &text);
  static FontText fromFont(const QFont &font);

  // The stored text: the print form when hasPrintFields, the screen form otherwise.
  QString toString() const;
  // The six screen fields only.
  QString toScreenText() const;
  // All ten fields, whatever hasPrintFields says.
  QString toPrintText() const;

  // The font of the six screen fields (the print fields are the layout's business).
  QFont toFont() const;

  bool operator==(const FontText &) const = default;
};

// A number in the stored texts' form: "." as the point, no exponent for the
// usual sizes, no trailing zeros ("9", "10.5").
QString formatStoredNumber(double value);
// Reads such a number ("." as the point, blanks around ignored); *ok is
// false and the result 0 when the text is not a number.
double parseStoredNumber(const QString &text, bool *ok = nullptr);

} // namespace tq
