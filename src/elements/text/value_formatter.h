#pragma once

#include "platform/ui/ui_service.h"

#include <QString>

namespace tq {

// The settings of an element that decide how its raw Value is shown.
struct FormatInput {
  QString Value;
  int FormatType = 0;
  QString FormatStr = QStringLiteral("#,##0.00");
  QString ProFix;
  bool ZeroStyle = true;
  int NumDecimal = 2;
  bool Thousands = true;
};

// The text field formats by the general rules; the label has its own zero
// rule and keeps its text for a non-numeric value under the custom format.
enum class FormatRules { TextField, Label };

// Why a value was refused.
enum class FormatRefusal {
  None,
  NotNumeric,        // "必须输入数字类型！"
  BadTwoDecimalForm, // "必须输入正确数字格式(##0.00)"
  ChineseTooLarge,   // "只能转化百亿以下的金额！"
  EnglishTooLarge,   // "只能转化千亿以下的金额！"
};

struct FormatResult {
  enum class Outcome {
    Text,      // show `text`
    Unchanged, // leave the shown text as it is
    Refused,   // show `message` with `icon`, take the focus back, keep the text
  };
  Outcome outcome = Outcome::Unchanged;
  QString text;
  FormatRefusal refusal = FormatRefusal::None;
  QString message;
  MsgIcon icon = MsgIcon::None;
};

// FormatType codes.
enum FormatCode : int {
  kFormatText = 0,
  kFormatChinese1 = 1,
  kFormatChinese2 = 2,
  kFormatChinese3 = 3,
  kFormatChinese4 = 4,
  kFormatChinese5 = 5,
  kFormatEnglish = 9,
  kFormatSerial = 10,
  kFormatNumber = 11,
  kFormatCustom = 12,
  kFormatRemark = 13,
};

// Whether a code shows Value as a number (amounts in words, numbers).
inline bool isNumberFormat(int code) {
  return (code >= kFormatChinese1 && code <= kFormatChinese5) || code == kFormatEnglish ||
         code == kFormatNumber;
}

// Turns an element's raw Value into the text it shows and prints: amounts in
// Chinese capitals (codes 1 to 5) or English words (9), numbers (11, 12).
// Amounts are taken from the decimal digits of Value and never pass through
// binary floating point; halves round away from zero. A refusal is returned,
// never shown here: the element shows it (it may be printing or running a
// script at the time and decides where the message goes).
//
// Negative amounts in English words read "MINUS" before the integer words
// ("SAY MINUS ONE THOUSAND FIVE AND CENTS THIRTY ONLY"); the limit of
// 100,000,000,000 holds for either sign.
FormatResult FormatValue(const FormatInput &input, FormatRules rules = FormatRules::TextField);

// Shows a refusal as the element shows it: a modal box with the fixed text
// (after `prefix`, the label's name) and the refusal's icon. Nothing for a
// result that is no refusal. The element then takes the focus back.
void showFormatRefusal(const FormatResult &result, const QString &prefix = QString());

// The English words of a whole number from 0 to 999 ("" for 0, "TWENTY " with
// a trailing blank for 20, "ONE HUNDRED TWENTY " for 120); callers collapse
// the blanks.
QString NumToHundred(double s);

} // namespace tq
