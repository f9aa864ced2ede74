#include "platform/vbscript/script_literal.h"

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
  if (inRun || parts.isEmpty())
    parts << QLatin1Char('"') + run + QLatin1Char('"');
  return parts.join(QStringLiteral(" & "));
}

} // namespace tq::vbscript
