#include "data/user_name.h"

namespace tq::data {

namespace {

bool isBlank(char32_t c) {
  return QChar::isSpace(c) || c == 0x3164 || c == 0xFFA0 || c == 0x115F || c == 0x1160 || c == 0x2800;
}

bool isInvisible(char32_t c) {
  switch (QChar::category(c)) {
  case QChar::Other_Control:
  case QChar::Other_Format:
  case QChar::Other_Surrogate:
  case QChar::Other_PrivateUse:
  case QChar::Other_NotAssigned:
  case QChar::Separator_Line:
  case QChar::Separator_Paragraph:
    return true;
  default:
    break;
  }
  // Fillers that are letters by category but show as nothing, and the
  // variation selectors and the grapheme joiner, which change nothing
  // visible.
  return c == 0x3164 || c == 0xFFA0 || c == 0x115F || c == 0x1160 || c == 0x034F ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180F);
}

} // namespace

bool isValidUserName(const QString &name) {
  if (name.isEmpty())
    return false;
  char32_t first = 0, last = 0;
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t c = name.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
      ++i;
    } else if (QChar::isSurrogate(c))
      return false; // half a character: broken text
    if (isInvisible(c) || c == 0xFFFD)
      return false;
    if (first == 0)
      first = c;
    last = c;
  }
  return !isBlank(first) && !isBlank(last);
}

QString userNameKey(const QString &name) {
  // Folding case can leave a text out of normal form, hence the second pass;
  // blanks at either end (kept by names from older account sets) show as
  // nothing in the login list.
  return name.normalized(QString::NormalizationForm_KC)
      .toCaseFolded()
      .normalized(QString::NormalizationForm_KC)
      .trimmed();
}

QString invalidUserNameMessage() {
  return QStringLiteral("用户名称不能以空格开头或结尾，也不能含有不可见字符或控制字符！");
}

} // namespace tq::data
