/*
 * Turns the parts of a date into cell text, as Chinese capitals, plain Chinese numerals or Arabic
 * digits, depending on a style number. segmentedText drives the path: partCodes lists the parts of
 * the style, partText takes each from the date and sends year, month and day through the matching
 * numTo function, and captionOf supplies the label. Codes and captions are paired by position
 * alone, so a change to one order needs the same change in the other.
 */
#include "elements/amount_date/date_text.h"

#include <cmath>

namespace tq::datetext {
namespace {

// Both strings are indexed by digit value, 0 to 9, so the order of their characters matters.
const QString kUpper = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPlain = QStringLiteral("○一二三四五六七八九"); // U+25CB for zero

bool upperStyle(int style) {
  return style == 0 || style == 1;
}
bool plainStyle(int style) {
  return style >= 6 && style <= 8;
}

// The whole number a month or day text reads as; nullopt for no number or a negative one.
std::optional<int> readNumber(const QString &text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  // The upper limit keeps the cast to int in range. With the rounding below, "2.5" reads as 2 and
  // "3.5" as 4.
  if (!ok || !std::isfinite(v) || v < 0 || v > 1e9)
    return std::nullopt;
  // Halves round to even, as the legacy conversion does.
  return static_cast<int>(std::nearbyint(v));
}

QString two(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<QString> numToYear(int style, const QString &y) {
  if (!upperStyle(style) && !plainStyle(style))
    return y;
  // Only the first four characters are read, so a longer text is cut, not refused. "2024" gives
  // 贰零贰肆 in style 0 and 二○二四 in style 6.
  if (y.size() < 4)
    return std::nullopt;
  const QString &digits = upperStyle(style) ? kUpper : kPlain;
  QString out;
  for (int i = 0; i < 4; ++i) {
    const int v = y.at(i).digitValue();
    // digitValue also knows the digits of other scripts, such as full-width ones; the ASCII limit
    // refuses them.
    if (v < 0 || !y.at(i).isDigit() || y.at(i).unicode() > 0x7f)
      return std::nullopt;
    out += digits.at(v);
  }
  return out;
}

std::optional<QString> numToMonth(int style, const QString &m) {
  if (!upperStyle(style) && !plainStyle(style)) {
    const std::optional<int> n = readNumber(m);
    return n && *n >= 1 && *n <= 12 ? two(*n) : m;
  }
  const std::optional<int> n = readNumber(m);
  if (!n)
    return std::nullopt;
  // A number past 12 hands back the argument itself, which also keeps the index into the tables
  // below within 0 to 2.
  if (*n > 12)
    return m;
  if (plainStyle(style)) {
    static const QStringList high = {QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    return *n <= 9 ? QString(kPlain.at(*n)) : high.at(*n - 10);
  }
  static const QStringList high = {QStringLiteral("零壹拾"), QStringLiteral("壹拾壹"),
                                   QStringLiteral("壹拾贰")};
  // October to December read the same in both capital styles. Below that, 3 gives 叁 in style 0 and
  // 零叁 in style 1.
  if (*n >= 10)
    return high.at(*n - 10);
  // The cheque rule puts 零 before January, February and October only; style 1 before every month below 10.
  if (style == 1 || *n <= 2)
    return QStringLiteral("零") + kUpper.at(*n);
  return QString(kUpper.at(*n));
}

std::optional<QString> numToDay(int style, const QString &d) {
  if (!upperStyle(style) && !plainStyle(style)) {
    const std::optional<int> n = readNumber(d);
    return n && *n >= 1 && *n <= 31 ? two(*n) : d;
  }
  const std::optional<int> n = readNumber(d);
  if (!n)
    return std::nullopt;
  // Tens and units from the first two digits of the number.
  const QString digits = QString::number(*n);
  const int tens = digits.size() >= 2 ? digits.at(0).digitValue() : 0;
  const int units = digits.size() >= 2 ? digits.at(1).digitValue() : 0;
  if (upperStyle(style)) {
    if (*n <= 9)
      return QStringLiteral("零") + kUpper.at(*n);
    // Round tens leave here because the general form would add a 零 for the units: 20 gives 零贰拾,
    // while 24 goes on to 贰拾肆.
    if (*n == 10 || *n == 20 || *n == 30)
      return QStringLiteral("零") + kUpper.at(*n / 10) + QStringLiteral("拾");
    return kUpper.at(tens) + QStringLiteral("拾") + kUpper.at(units);
  }
  if (*n <= 9)
    return QString(kPlain.at(*n));
  if (*n == 10)
    return QStringLiteral("十");
  if (*n == 20 || *n == 30)
    return kPlain.at(*n / 10) + QStringLiteral("十");
  // The teens drop the leading 一, so 14 gives 十四 while 24 falls through to 二十四.
  if (*n < 20)
    return QStringLiteral("十") + kPlain.at(units);
  return kPlain.at(tens) + QStringLiteral("十") + kPlain.at(units);
}

QStringList partCodes(int style) {
  switch (style) {
  case 0:
  case 1:
  case 2:
  case 6:
    return {QStringLiteral("yyyy"), QStringLiteral("m"), QStringLiteral("d")};
  case 3:
  case 7:
    return {QStringLiteral("yyyy"), QStringLiteral("m")};
  case 4:
  case 8:
    return {QStringLiteral("m"), QStringLiteral("d")};
  case 5:
    return {QStringLiteral("yyyy"), QStringLiteral("m"), QStringLiteral("d"),
            QStringLiteral("h"),    QStringLiteral("n"), QStringLiteral("s")};
  default:
    return {};
  }
}

QString captions(int style) {
  if (style == kCustomStyle)
    return QString();
  // These styles begin with the month, so caption 1 has to be 月. The other styles that have parts
  // begin with the year and use the front of the long string.
  if (style == 4 || style == 8)
    return QStringLiteral("月日");
  return QStringLiteral("年月日时分秒");
}

QString captionOf(int style, int k) {
  const QString all = captions(style);
  return k >= 1 && k <= all.size() ? QString(all.at(k - 1)) : QString();
}

int separatorParts(int style) {
  switch (style) {
  case 0:
  case 1:
  case 2:
  case 6:
    return 3;
  case 5:
    return 6;
  default:
    return 2;
  }
}

// A refused part becomes empty text. Hour, minute and second are not padded, so 9:05:03 gives 9, 5
// and 3.
QString partText(int style, const QString &code, const QDateTime &dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  if (code == QStringLiteral("yyyy")) {
    // Four digits always, so that a year below 1000 still has its numerals.
    return numToYear(style, QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'))).value_or(QString());
  }
  if (code == QStringLiteral("m"))
    return numToMonth(style, QString::number(d.month())).value_or(QString());
  if (code == QStringLiteral("d"))
    return numToDay(style, QString::number(d.day())).value_or(QString());
  if (code == QStringLiteral("h"))
    return QString::number(t.hour());
  if (code == QStringLiteral("n"))
    return QString::number(t.minute());
  if (code == QStringLiteral("s"))
    return QString::number(t.second());
  return QString();
}

QString segmentedText(int style, int cells, bool showLabel, const std::optional<QDateTime> &dt) {
  const QStringList codes = partCodes(style);
  QString text;
  if (!dt)
    return text;
  // Cells beyond the style's parts show a caption only and leave the text
  // alone: their caption must not replace the last caption of the date.
  for (int k = 1; k <= qMin(cells, int(codes.size())); ++k) {
    text += partText(style, codes.at(k - 1), *dt);
    text += showLabel ? captionOf(style, k) : QStringLiteral(",");
  }
  // Only the form without labels ends in a comma: 2024-03-05 in style 2 has built "2024,03,05," by
  // now.
  if (text.endsWith(QLatin1Char(',')))
    text.chop(1);
  return text;
}

QList<int> splitWidths(const QString &ctlSplit) {
  QList<int> widths;
  if (ctlSplit.isEmpty())
    return widths;
  for (const QString &entry : ctlSplit.split(QLatin1Char(','))) {
    bool ok = false;
    const double v = entry.trimmed().toDouble(&ok);
    // An unusable entry becomes 0 rather than being dropped, so later widths keep their position:
    // "10,,20.7" gives 10, 0 and 20.
    widths.append(ok && std::isfinite(v) && std::fabs(v) < 1e6 ? static_cast<int>(v) : 0);
  }
  return widths;
}

} // namespace tq::datetext
