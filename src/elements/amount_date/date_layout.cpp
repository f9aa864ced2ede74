/*
 * Computes where the date field's parts and the calendar's cells stand, which part a press
 * chooses, and which month a step leads to. The functions work on plain numbers, dates and
 * strings, with no widget and no state carried between calls, so callers must give drawing and hit
 * tests the same widths. Field positions are pixels, calendar positions twips.
 */
#include "elements/amount_date/date_layout.h"

#include "elements/amount_date/date_text.h"
#include "elements/amount_date/date_value.h"

namespace tq::datelayout {

QList<SegmentCell> segmentCells(const QList<int> &widths, int labelWidth, int style) {
  QList<SegmentCell> cells;
  const int framed = datetext::separatorParts(style);
  int p = 0;
  for (int i = 0; i < widths.size(); ++i) {
    const int w = widths.at(i);
    p += w;
    SegmentCell c;
    c.width = w;
    // With widths 40 and 20 and a label width of 15, the first value cell runs from -1 to 39 and
    // its caption ends at 54, which is where the second value cell starts.
    c.valueLeft = p - w - 1;
    c.valueRight = p - 1;
    c.captionRight = p + labelWidth - 1;
    c.separators.append(p - 1);
    if (i + 1 <= framed)
      c.separators.append(p + labelWidth - 2);
    cells.append(c);
    if (w > 0)
      p += labelWidth;
  }
  return cells;
}

PartHit segmentedPartAt(int style, const QList<int> &widths, int labelWidth, int p) {
  const QStringList codes = datetext::partCodes(style);
  int left = 0;
  for (int k = 0; k < widths.size(); ++k) {
    const int w = widths.at(k);
    // Both ends count as a hit, but the caption gap does not: widths 40 and 20 with label width 15
    // accept 0 to 40 and 55 to 75.
    if (p >= left && p <= left + w)
      return {true, k < codes.size() ? codes.at(k) : QString()};
    left += w + labelWidth;
  }
  return {};
}

PartHit customPartAt(const QString &formatStr, const QList<int> &charWidths, int labelWidth, int p) {
  int left = 0;
  for (int i = 0; i < charWidths.size(); ++i) {
    const int w = charWidths.at(i);
    if (p >= left && p <= left + w) {
      const QChar c = i < formatStr.size() ? formatStr.at(i) : QChar();
      switch (c.unicode()) {
      case 'y':
        return {true, QStringLiteral("yyyy")};
      case 'M':
        return {true, QStringLiteral("m")};
      case 'd':
        return {true, QStringLiteral("d")};
      case 'h':
        return {true, QStringLiteral("h")};
      case 'm':
        // Minutes use the code "n", since "m" is taken by the month.
        return {true, QStringLiteral("n")};
      case 's':
        return {true, QStringLiteral("s")};
      default:
        return {true, QString()};
      }
    }
    left += w + labelWidth;
  }
  return {};
}

bool customCharSelected(const QString &f, const QString &activePart, int n, int monthDigits, int dayDigits) {
  // 1-based position of a code, as the format's highlight rules count.
  auto pos = [&f](const char *code) { return int(f.indexOf(QLatin1String(code), 0, Qt::CaseSensitive)) + 1; };
  auto holds = [&f](const char *code) { return f.contains(QLatin1String(code), Qt::CaseSensitive); };
  // n counts from 0 and pos from 1: in "yyyy-MM-dd" MM has pos 6, so indexes 5 and 6 match. The
  // holds test matters, as a missing code has pos 0 and would match index 0.
  auto pair = [&](const char *code) { return holds(code) && pos(code) - 2 < n && n < pos(code) + 1; };
  auto single = [&](const char *code, int digits) {
    return holds(code) && pos(code) - 2 < n && n < pos(code) + digits - 1;
  };
  if (activePart == QStringLiteral("yyyy"))
    return (holds("yyyy") && n < 4) || (holds("yy") && n < 2);
  if (activePart == QStringLiteral("m"))
    return pair("MM") || single("M", monthDigits);
  if (activePart == QStringLiteral("d"))
    return pair("dd") || single("d", dayDigits);
  if (activePart == QStringLiteral("h"))
    return pair("hh");
  if (activePart == QStringLiteral("n"))
    return pair("mm");
  if (activePart == QStringLiteral("s"))
    return pair("ss");
  return false;
}

int weekday(const QDate &d) {
  return d.dayOfWeek() % 7 + 1;
}

QString weekdayName(int weekday) {
  static const QStringList names = {
      QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
      QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六")};
  return names.value(weekday - 1);
}

// A month that starts on Saturday needs six rows: the last has top 2210 and ends at 2435, above
// the footer at 2520. An invalid year or month starts on Sunday with no cell enabled.
std::array<CalendarCell, 31> calendarCells(int year, int month) {
  std::array<CalendarCell, 31> cells;
  const QDate first(year, month, 1);
  const int last = first.isValid() ? first.daysInMonth() : 0;
  // Days past the month's end continue the weekdays, so those cells stay in the grid.
  const int firstWeekday = first.isValid() ? weekday(first) : 1;
  int left = 120 + 480 * (firstWeekday - 1);
  int top = 810;
  for (int day = 1; day <= 31; ++day) {
    const int wd = (firstWeekday - 1 + day - 1) % 7 + 1;
    if (day > 1) {
      if (wd == 1) {
        left = 120;
        top += 280;
      } else {
        left += 480;
      }
    }
    CalendarCell &c = cells[day - 1];
    c.day = day;
    c.left = left;
    c.top = top;
    c.width = 255;
    c.height = day == 1 ? 220 : 225;
    c.enabled = day <= last;
    c.weekday = wd;
    c.weekend = wd == 1 || wd == 7;
  }
  return cells;
}

YearMonth stepCalendar(YearMonth shown, int direction, bool yearMode) {
  YearMonth r = shown;
  if (direction == 1) {
    if (yearMode)
      r.year -= 1;
    else if (--r.month < 1)
      r = {shown.year - 1, 12};
  } else if (direction == 2) {
    if (yearMode)
      r.year += 1;
    else if (++r.month > 12)
      r = {shown.year + 1, 1};
  }
  // Catches a step past either limit: January of year 1 going back would give year 0, so the month
  // on show is returned.
  if (r.year < 1 || r.year > 9999)
    return shown;
  return r;
}

} // namespace tq::datelayout
