/*
 * Turns a raw value into the text an element displays. FormatValue first normalizes the digits for
 * number codes, then blanks zeros where ZeroStyle asks for it, then hands over to the function for
 * the code. Both amount forms work on the decimal string from twoDecimalForm, spell it digit by
 * digit or in groups of three, and tidy the words with replacements whose order matters. A refusal
 * comes back with its message and icon, which showFormatRefusal can put on screen.
 */
#include "elements/text/value_formatter.h"

#include "elements/amount_date/money_decimal.h"

#include "platform/ui/number_format.h"
#include "platform/ui/numeric_text.h"

#include <QStringList>
#include <cmath>

namespace tq {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖拾");
// One unit per digit position, from the tens of 亿 at index 0 to 分 at index 11, so twelve digits,
// two decimals included, are the most chineseAmount can spell.
const QString kPlaces = QStringLiteral("拾亿仟佰拾万仟佰拾元角分");
const QString kDollarPlaces = QStringLiteral("拾亿仟佰拾万仟佰拾元拾分");
// The empty entries at the start line the words up with their digit: index 1 is ONE, and in kTens
// index 2 is TWENTY. A zero digit thus adds no word.
const QStringList kOnes =
    QStringLiteral(",ONE,TWO,THREE,FOUR,FIVE,SIX,SEVEN,EIGHT,NINE").split(QLatin1Char(','));
const QStringList kTeens =
    QStringLiteral("TEN,ELEVEN,TWELVE,THIRTEEN,FOURTEEN,FIFTEEN,SIXTEEN,SEVENTEEN,EIGHTEEN,NINETEEN")
        .split(QLatin1Char(','));
const QStringList kTens =
    QStringLiteral(",,TWENTY,THIRTY,FORTY,FIFTY,SIXTY,SEVENTY,EIGHTY,NINETY").split(QLatin1Char(','));

const QString kNoPrefix = QStringLiteral("<无>");

FormatResult shown(const QString &text) {
  FormatResult r;
  r.outcome = FormatResult::Outcome::Text;
  r.text = text;
  return r;
}

FormatResult unchanged() {
  return FormatResult();
}

FormatResult refused(FormatRefusal why) {
  FormatResult r;
  r.outcome = FormatResult::Outcome::Refused;
  r.refusal = why;
  switch (why) {
  case FormatRefusal::NotNumeric:
    r.message = QStringLiteral("必须输入数字类型！");
    r.icon = MsgIcon::Information;
    break;
  case FormatRefusal::BadTwoDecimalForm:
    r.message = QStringLiteral("必须输入正确数字格式(##0.00)");
    r.icon = MsgIcon::Exclamation;
    break;
  case FormatRefusal::ChineseTooLarge:
    r.message = QStringLiteral("只能转化百亿以下的金额！");
    r.icon = MsgIcon::Exclamation;
    break;
  case FormatRefusal::EnglishTooLarge:
    r.message = QStringLiteral("只能转化千亿以下的金额！");
    r.icon = MsgIcon::Exclamation;
    break;
  case FormatRefusal::None:
    break;
  }
  return r;
}

QString withPrefix(const QString &proFix, const QString &text) {
  return proFix == kNoPrefix ? text : proFix + text;
}

bool isZeroNumber(const QString &value) {
  // Most values are plain decimals with a non-zero digit near the point:
  // those are no zero, whatever reading them would give. Exponents, long
  // runs of leading zeros and all-zero digits are read as numbers.
  if (!value.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
    int zerosBefore = 0;
    for (const QChar c : value) {
      if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
        // From 100 zeros on the digit may be too small for a double, so the conversion below
        // decides; "0.05" returns here after two zeros.
        if (zerosBefore < 100)
          return false;
        break;
      }
      if (c == QLatin1Char('0'))
        ++zerosBefore;
    }
  }
  const std::optional<double> v = numericValue(value);
  return v && *v == 0.0;
}

// The amount with two decimals ("##0.00"): "1005.30", "-0.50". Numbers whose
// digits reach past any conversion's limit come back empty; numbers too
// small to show come back as zero.
QString twoDecimalForm(const QString &value) {
  if (const std::optional<QString> s = roundDecimalText(value, 2))
    return *s;
  // An exponent beyond the number formats' reach: exact decimal digits still
  // tell a vanishing fraction ("1e-401" is 0.00) from a huge amount.
  if (const std::optional<MoneyDecimal> d = MoneyDecimal::parse(value))
    return d->toFixed2();
  // Here the exponent's sign is all there is to go by: a negative one means practically zero,
  // anything else gives the empty string, which both amount functions turn into their too-large
  // refusal.
  if (value.contains(QLatin1String("e-"), Qt::CaseInsensitive))
    return QStringLiteral("0.00");
  return QString();
}

int digitAt(const QString &d, int i) {
  return d.at(i).unicode() - '0';
}

// Spells the amount digit by digit with a unit after each. "1005.30" becomes the digits 100530 and
// grows through 壹仟, 壹仟零, 壹仟零伍元 and 壹仟零伍元叁角 to 壹仟零伍元叁角零分, whose closing 零分 then turns into 整. An
// empty value shows as empty text; any other non-number is refused.
FormatResult chineseAmount(const FormatInput &in, int code) {
  if (!isNumericText(in.Value))
    return in.Value.isEmpty() ? shown(QString()) : refused(FormatRefusal::NotNumeric);
  const QString s = twoDecimalForm(in.Value);
  if (s.isEmpty())
    return refused(FormatRefusal::ChineseTooLarge);
  if (s.size() < 3 || s.at(s.size() - 3) != QLatin1Char('.'))
    return refused(FormatRefusal::BadTwoDecimalForm);
  QString d = s;
  d.remove(QLatin1Char('.'));
  QString sign;
  if (d.startsWith(QLatin1Char('-'))) {
    d.remove(0, 1);
    sign = QStringLiteral("负");
  }
  const int n = int(d.size());
  // The sign is already off, so the largest amount of either sign is 9999999999.99.
  if (n > 12)
    return refused(FormatRefusal::ChineseTooLarge);

  const QString &places = code == 4 ? kDollarPlaces : kPlaces;
  QString text;
  // Starting at 12 - n puts the last digit on 分: six digits run from p = 6 (仟) to p = 11.
  for (int p = 12 - n; p <= 11; ++p) {
    QString item = kDigits.at(digitAt(d, p - (12 - n)));
    const bool zero = item == QStringLiteral("零");
    if (!zero)
      item += places.at(p);
    // Zero places that keep their unit.
    if (zero) {
      // A zero digit otherwise loses its unit, but 亿, 万 and 元 must stay when there are higher
      // digits: 10.30 is 壹拾元叁角整, or 壹拾元零叁角整 under code 2. A lone integer digit 0 gets no 元, as in
      // 0.50.
      if (p == 1 && n == 12)
        item = QStringLiteral("亿");
      else if (p == 9 && n > 3)
        item = code == 2 ? QStringLiteral("元零") : QStringLiteral("元");
      else if (p == 5 && n > 7)
        item = code == 2 ? QStringLiteral("万") : QStringLiteral("万零");
      else if (p == 11)
        item = QStringLiteral("零分");
    }
    text += item;
    // Runs after each digit, so that rows of zeros shrink as they grow: 10050.00 passes through
    // 壹万零零, which becomes 壹万零, and ends as 壹万零伍拾元整.
    text.replace(QStringLiteral("零万"), QStringLiteral("万"));
    text.replace(QStringLiteral("零元"), QStringLiteral("元"));
    text.replace(QStringLiteral("零零"), QStringLiteral("零"));
    text.replace(QStringLiteral("亿万"), QStringLiteral("亿零"));
  }
  // With ZeroStyle off a zero amount reads 零元整. With it on, 零分 becomes a lone 整 below, which ends
  // as empty text except under code 5.
  if (text == QStringLiteral("零分") && !in.ZeroStyle)
    text = QStringLiteral("零元整");
  // Has to precede the unit changes below: code 4 would otherwise turn 零分 into 零美分.
  text.replace(QStringLiteral("零分"), QStringLiteral("整"));
  if (code == 4) {
    text.replace(QStringLiteral("分"), QStringLiteral("美分"));
    text.replace(QStringLiteral("拾整"), QStringLiteral("拾美分"));
  } else if (code == 3) {
    text.replace(QStringLiteral("元"), QStringLiteral("圆"));
  } else if (code == 5) {
    // 角整 goes first: 5.30 gives 伍元叁角零分 and 5.00 gives 伍元零角零分, while the reverse order would give
    // 5.30 a second 角.
    text.replace(QStringLiteral("角整"), QStringLiteral("角零分"));
    text.replace(QStringLiteral("整"), QStringLiteral("零角零分"));
  }
  // Between 0.1 and 1 the leading 零 goes ("伍角整"); 0.10 itself keeps it.
  if (sign.isEmpty() && s.startsWith(QStringLiteral("0.")) && s.mid(2).toInt() > 10)
    text.remove(0, 1);
  text.prepend(sign);
  if (text == QStringLiteral("整"))
    return shown(QString());
  return shown(withPrefix(in.ProFix, text));
}

// s must lie in 0 to 999, because the hundreds word comes from the first decimal digit. 115 gives
// ONE HUNDRED FIFTEEN.
QString hundredWords(int s) {
  QString out;
  if (s >= 100)
    out = kOnes.at(QString::number(s).at(0).unicode() - '0') + QStringLiteral(" HUNDRED ");
  const int r = s % 100;
  if (r >= 20)
    out += kTens.at(r / 10) + QLatin1Char(' ') + kOnes.at(r % 10);
  else if (r >= 10)
    out += kTeens.at(r % 10);
  else if (r >= 1)
    out += kOnes.at(r);
  return out;
}

FormatResult englishAmount(const FormatInput &in) {
  if (!isNumericText(in.Value))
    return in.Value.isEmpty() ? shown(QString()) : refused(FormatRefusal::NotNumeric);
  QString s = twoDecimalForm(in.Value);
  if (s.isEmpty())
    return refused(FormatRefusal::EnglishTooLarge);
  const bool negative = s.startsWith(QLatin1Char('-'));
  if (negative)
    s.remove(0, 1);
  const QString whole = s.left(s.size() - 3);
  const QString cents = s.right(2);
  // The one twelve-digit amount accepted is 100000000000.00 itself.
  if (whole.size() > 12 ||
      (whole.size() == 12 && (whole != QStringLiteral("100000000000") || cents != QStringLiteral("00"))))
    return refused(FormatRefusal::EnglishTooLarge);

  QString centWords;
  if (cents != QStringLiteral("00")) {
    const int c = cents.toInt();
    const int c1 = c / 10, c2 = c % 10;
    QString w;
    if (c >= 20)
      w = kTens.at(c1) + QLatin1Char(' ') + kOnes.at(c2);
    else if (c >= 10)
      w = kTeens.at(c2);
    else
      w = kOnes.at(c2);
    centWords = QStringLiteral("CENTS ") + w;
  }

  // Groups of three digits from the right: units, thousands, millions, billions.
  const qint64 v = whole.toLongLong();
  // 1234567890 splits into 1, 234, 567 and 890; billions reaches at most 100, which hundredWords
  // can still spell.
  const int units = int(v % 1000), thousands = int(v / 1000 % 1000), millions = int(v / 1000000 % 1000),
            billions = int(v / 1000000000);
  QString words;
  if (v < 1000)
    words = hundredWords(units);
  else if (v < 1000000)
    words = hundredWords(thousands) + QStringLiteral(" THOUSAND ") + hundredWords(units);
  else if (v < 1000000000)
    words = hundredWords(millions) + QStringLiteral(" MILLION ") + hundredWords(thousands) +
            QStringLiteral(" THOUSAND ") + hundredWords(units);
  else
    words = hundredWords(billions) + QStringLiteral(" BILLION ") + hundredWords(millions) +
            QStringLiteral(" MILLION ") + hundredWords(thousands) + QStringLiteral(" THOUSAND ") +
            hundredWords(units);
  if (negative)
    words.prepend(QStringLiteral("MINUS "));

  QString text = words + QStringLiteral(" AND ") + centWords + QStringLiteral(" ONLY");
  if (in.ProFix != kNoPrefix)
    text = QStringLiteral("SAY ") + in.ProFix + QLatin1Char(' ') + text;
  // The pieces bring their own blanks, so doubles are collapsed before the phrase replacements,
  // which match single blanks.
  for (int pass = 0; pass < 13; ++pass)
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
  // Drops group names that have no number: 1000000000 reads ONE BILLION MILLION THOUSAND AND ONLY,
  // then ONE BILLION MILLION AND ONLY, and ends as ONE BILLION ONLY. MILLION THOUSAND has to go
  // first, or THOUSAND would be left behind BILLION.
  text.replace(QStringLiteral("MILLION THOUSAND"), QStringLiteral("MILLION"));
  text.replace(QStringLiteral("AND ONLY"), QStringLiteral("ONLY"));
  text.replace(QStringLiteral("BILLION MILLION"), QStringLiteral("BILLION"));
  return shown(text);
}

// `raw` is the value as given: a text that is no number shows as it
// stands, whatever the field showed before (an earlier record's number).
FormatResult number(const FormatInput &in, const QString &raw) {
  if (!isNumericText(in.Value))
    return shown(raw);
  // Two decimals with thousands give "###0.00" and then "#,##0.00"; with neither the pattern stays
  // "###0".
  QString pattern = QStringLiteral("###0");
  if (in.NumDecimal > 0)
    pattern += QLatin1Char('.') + QString(in.NumDecimal, QLatin1Char('0'));
  if (in.Thousands)
    pattern.replace(QStringLiteral("###"), QStringLiteral("#,##"));
  const std::optional<QString> text = formatNumberText(in.Value, pattern);
  if (!text)
    return shown(raw);
  return shown(withPrefix(in.ProFix, *text));
}

FormatResult custom(const FormatInput &in, FormatRules rules) {
  if (!isNumericText(in.Value)) {
    if (rules == FormatRules::Label && !in.Value.isEmpty())
      return unchanged();
    return shown(QString());
  }
  // An empty format shows the number as it was written.
  std::optional<QString> text = in.FormatStr.isEmpty() ? std::optional<QString>(in.Value.trimmed())
                                                       : formatNumberText(in.Value, in.FormatStr);
  if (!text)
    return unchanged();
  return shown(withPrefix(in.ProFix, *text));
}

} // namespace

void showFormatRefusal(const FormatResult &result, const QString &prefix) {
  if (result.outcome != FormatResult::Outcome::Refused)
    return;
  UiService::instance().messageBox(prefix + result.message, MsgButtons::Ok, result.icon);
}

QString NumToHundred(double s) {
  if (!std::isfinite(s) || s < 0)
    return QString();
  // floor and fmod come before the cast, so a double beyond int's range still fits: 1234.9 becomes
  // 234.
  return hundredWords(int(std::fmod(std::floor(s), 1000.0)));
}

FormatResult FormatValue(const FormatInput &given, FormatRules rules) {
  const int code = given.FormatType;
  // A number typed in full-width digits or with thousands separators is
  // that number to every number form, as to the save and the formula; texts
  // show what they hold.
  FormatInput in = given;
  // in is the normalized copy; given keeps the original, which number() shows when the text is no
  // number.
  if (code != kFormatText && code != kFormatRemark && code != kFormatSerial)
    in.Value = plainNumber(given.Value).value_or(halfWidthNumber(given.Value));
  // Zero blanking comes before the switch, so a blanked value reaches no format function and
  // cannot be refused.
  if (rules == FormatRules::TextField) {
    // A number that reads as zero shows as an empty field, under every code.
    if (in.ZeroStyle && isNumericText(in.Value) && isZeroNumber(in.Value))
      return shown(QString());
  } else if (in.ZeroStyle && in.Value == QStringLiteral("0") &&
             (code == kFormatText || code == kFormatNumber || code == kFormatCustom)) {
    // A label blanks only the plain "0", and only under these codes.
    return shown(QString());
  }

  switch (code) {
  case kFormatText:
  case kFormatRemark:
    return shown(in.Value);
  case kFormatSerial:
    return rules == FormatRules::TextField ? shown(in.Value) : unchanged();
  case kFormatChinese1:
  case kFormatChinese2:
  case kFormatChinese3:
  case kFormatChinese4:
  case kFormatChinese5:
    return chineseAmount(in, code);
  case kFormatEnglish:
    return englishAmount(in);
  case kFormatNumber:
    return number(in, given.Value);
  case kFormatCustom:
    return custom(in, rules);
  default:
    return unchanged();
  }
}

} // namespace tq
