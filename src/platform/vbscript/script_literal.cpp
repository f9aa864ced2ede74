/*
 * Writes host text as a VBScript expression and reads number text as a script value. stringLiteral
 * walks the text once, gathering plain characters in a run that is closed whenever mustCode wants
 * a character written as a code. numberLiteral gives the digits without their sign to the parser's
 * own literal routine.
 */
#include "platform/vbscript/script_literal.h"

#include "platform/vbscript/lexer.h"
#include "platform/vbscript/operators.h"

#include <QStringList>

namespace tq::vbscript {

namespace {

bool mustCode(QChar c) {
  switch (c.category()) {
  case QChar::Other_Control:
  case QChar::Other_Format:
  case QChar::Separator_Line:
  case QChar::Separator_Paragraph:
    return true;
  default:
    return false;
  }
}

} // namespace

QString stringLiteral(const QString &text) {
  QStringList parts;
  QString run;
  bool inRun = false;
  for (const QChar c : text) {
    if (mustCode(c)) {
      if (inRun)
        parts << QLatin1Char('"') + run + QLatin1Char('"');
      run.clear();
      inRun = false;
      const int code = c.unicode();
      parts << (code < 128 ? QStringLiteral("Chr(%1)") : QStringLiteral("ChrW(%1)")).arg(code);
      continue;
    }
    inRun = true;
    if (c == QLatin1Char('"'))
      run += QLatin1Char('"');
    run += c;
  }
  // An empty text has no parts and still gets its quotes, while a text ending in a coded character
  // gets no empty run.
  if (inRun || parts.isEmpty())
    parts << QLatin1Char('"') + run + QLatin1Char('"');
  return parts.join(QStringLiteral(" & "));
}

Value numberLiteral(QStringView text) {
  const bool minus = text.startsWith(u'-');
  const QStringView digits = minus ? text.mid(1) : text;
  const Value v = parsing::decimalLiteral(digits, digits.contains(u'.'));
  // The sign is an operator on the literal, as the parser reads it.
  return minus ? negate(v) : v;
}

} // namespace tq::vbscript
