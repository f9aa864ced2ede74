#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tq {

// The date field keeps its date as text. It writes one fixed form and reads
// that form and the notations older account sets and scripts hold, so that
// nothing here depends on the desktop's date settings.
namespace datevalue {

// The zero date of the legacy system: a time of day without a date means this day.
inline QDate zeroDate() {
  return QDate(1899, 12, 30);
}

// Reads a date with an optional time of day:
//   2024-03-15, 2024/3/15, 2024.3.15, 2024年3月15日  (a four-digit year first)
//   any of these followed by a blank (or "T") and 10:05, 10:05:07 or 10:05:07.123,
//   optionally with AM/PM or 上午/下午 before or after the time;
//   a time alone, which falls on the zero date;
//   17/05/2024, 17.05.2024, 17-05-2024 (the day first, unless only the
//   second number can be a day: 5/17/2024) and 20240517, as older rows and
//   workbook imports hold them, without a time.
// Years outside 1 to 9999 and impossible days are refused.
std::optional<QDateTime> parse(const QString &text);
inline bool isDate(const QString &text) {
  return parse(text).has_value();
}

// A wall-clock date and time. Values are held as UTC so that stepping and
// the clock never meet a daylight-saving gap of the desktop's time zone.
QDateTime wallClock(const QDate &d, const QTime &t);
inline QDateTime wallClock(const QDateTime &local) {
  return wallClock(local.date(), local.time());
}

// "YYYY-MM-DD hh:mm:ss" and "YYYY-MM-DD", the forms the field writes.
QString writeDateTime(const QDateTime &dt);
QString writeDate(const QDate &d);

// The text a date field's value is kept and read as: the date and time for
// the style that shows the time of day (5) and for a custom pattern (20)
// that shows one, the date for every other style (a style that shows only
// part of the date still keeps the whole date); nullopt for no date.
std::optional<QString> keptText(const QString &value, int dateStyle, const QString &formatStr);

// Days of a month, 0 for a month outside 1 to 12.
int daysInMonth(int year, int month);

// Moves a date and time by whole units of one part ("yyyy", "m", "d", "h",
// "n", "s") the way the spin buttons do: the year by calendar arithmetic
// (29 February into a year without it gives the 28th); every other part
// wraps within the next larger one (December up gives January of the same
// year, the last day of a month up gives the 1st of that month, the 1st down
// its last day, 23 o'clock up gives 0 of the same day). A month step keeps
// the day or takes the target month's last day. A step that would leave the
// years 1 to 9999, or an unknown code, gives nullopt.
std::optional<QDateTime> stepPart(const QDateTime &v, const QString &code, int delta);

// Whole days or seconds added; nullopt when the result leaves the years 1 to 9999.
std::optional<QDateTime> addDays(const QDateTime &v, int days);
std::optional<QDateTime> addSeconds(const QDateTime &v, int seconds);

// Formats by a spreadsheet-style date pattern: y/yy two-digit year,
// yyy/yyyy four digits; m/mm month (minutes when it follows an hour code or
// precedes a seconds code); d/dd day, ddd/dddd English weekday;
// h/hh hour; n/nn minutes; s/ss seconds; AM/PM and A/P switch to a
// 12-hour clock. Codes are read without case. Text in double quotes and a
// character after a backslash stand as they are, and so does any other
// character.
QString format(const QDateTime &dt, const QString &pattern);

// The custom-style text of a Value: the formatted date, the text itself
// when it is no date (the spreadsheet formatter leaves such text alone), or
// empty for an empty Value.
QString formatValue(const QString &value, const QString &pattern);

} // namespace datevalue
} // namespace tq
