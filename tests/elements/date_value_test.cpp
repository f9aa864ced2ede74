/*
 * Pins how datevalue reads date texts, writes them back and moves them. Texts become a QDateTime
 * through parse, may be changed by stepPart, addDays or addSeconds, and are compared as text from
 * writeDateTime, so reading and writing are checked together. Parsing and moving return an empty
 * optional when they refuse. Two ways of moving are kept apart: spin steps change one part and
 * wrap, while added days and seconds carry into the larger parts.
 */
#include "elements/amount_date/date_value.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// A written date is never just a dash, so refused texts can share one table with the accepted
// ones.
QString read(const char *text) {
  const std::optional<QDateTime> dt = datevalue::parse(QString::fromUtf8(text));
  return dt ? datevalue::writeDateTime(*dt) : QStringLiteral("-");
}

// With the year last, day and month are told apart by value: 17/05 and 5/17 both give 17 May, as
// there is no month 17, and the ambiguous 03.04 is taken day first, as 3 April. A time alone lands
// on 1899-12-30. The marks shift the hour, so 下午 3 becomes 15 and 12 AM becomes 00.
TEST(DateValue, ReadsTheFixedAndTheLegacyForms) {
  struct Case {
    const char *text;
    const char *read;
  } cases[] = {
      {"2024-03-15", "2024-03-15 00:00:00"},
      {"2024-03-15 10:05:07", "2024-03-15 10:05:07"},
      {"2024/3/5 9:05:07", "2024-03-05 09:05:07"},
      {"2024/3/5", "2024-03-05 00:00:00"},
      {"2024.03.05 9:05", "2024-03-05 09:05:00"},
      {"2024年3月5日", "2024-03-05 00:00:00"},
      {"2024年03月05日 10:05:07", "2024-03-05 10:05:07"},
      {"2024-03-15T10:05:07", "2024-03-15 10:05:07"},
      {"2024-03-15 10:05:07.250", "2024-03-15 10:05:07"},
      {"2024/3/5 下午 3:04:05", "2024-03-05 15:04:05"},
      {"2024/3/5 12:04:05 AM", "2024-03-05 00:04:05"},
      {"  2024-03-15  ", "2024-03-15 00:00:00"},
      {"10:05:07", "1899-12-30 10:05:07"},
      {"0999-01-02", "0999-01-02 00:00:00"},
      {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
      {"2024-02-29 00:00:00", "2024-02-29 00:00:00"},
      {"2024-03-15 1a:05:07", "-"},
      {"2024-03-15 10:05:60", "-"},
      {"2024-03-15 10-05-07", "-"},
      {"2024-00-10", "-"},
      {"2024-03-00", "-"},
      // Year last, as older rows and workbook imports hold it, and compact.
      {"17/05/2024", "2024-05-17 00:00:00"},
      {"5/17/2024", "2024-05-17 00:00:00"},
      {"03.04.2024", "2024-04-03 00:00:00"},
      {"20240517", "2024-05-17 00:00:00"},
      {"31/02/2024", "-"},
      {"20241301", "-"},
      {"2024051", "-"},
      // Refused: impossible days and times, mixed separators, no year, stray text.
      {"", "-"},
      {"abc", "-"},
      {"2024-02-30", "-"},
      {"2023-02-29", "-"},
      {"2024-13-01", "-"},
      {"2024-03/15", "-"},
      {"24-3-15", "-"},
      {"2024-03-15 24:00:00", "-"},
      {"2024-03-15 10:60", "-"},
      {"2024-03-15x", "-"},
      {"2024-03-15 13:00 PM", "-"},
      {"0000-01-01", "-"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(read(c.text), QString::fromUtf8(c.read)) << c.text;
  // Leap day of a leap year.
  EXPECT_TRUE(datevalue::isDate(QStringLiteral("2024-02-29")));
  // Years written in four digits at least, beyond them as they are.
  EXPECT_EQ(datevalue::writeDate(QDate(5, 3, 4)), QStringLiteral("0005-03-04"));
  EXPECT_EQ(datevalue::writeDate(QDate(12345, 1, 2)), QStringLiteral("12345-01-02"));
  // The minus sign counts towards the width of four, giving -044. wallClock joins date and time
  // directly, so parse plays no part in this check.
  EXPECT_EQ(datevalue::writeDateTime(datevalue::wallClock(QDate(-44, 3, 15), QTime(23, 5, 9))),
            QStringLiteral("-044-03-15 23:05:09"));
}

// A step leaves the larger parts alone: December plus one month is January of the same year. The
// day is then cut to the length of the new month, so 31 January plus one month gives 29 February
// in 2024, and 29 February 2024 plus one year gives 28 February 2025.
TEST(DateValue, SpinStepsWrapWithinTheNextLargerPart) {
  struct Case {
    const char *from;
    const char *code;
    int delta;
    const char *to;
  } cases[] = {
      {"2024-12-15 10:00:00", "m", 1, "2024-01-15 10:00:00"},
      {"2024-01-15 10:00:00", "m", -1, "2024-12-15 10:00:00"},
      {"2024-01-31 10:00:00", "m", 1, "2024-02-29 10:00:00"},
      {"2024-03-31 10:00:00", "m", 1, "2024-04-30 10:00:00"},
      {"2024-04-01 10:00:00", "d", -1, "2024-04-30 10:00:00"},
      {"2024-04-30 10:00:00", "d", 1, "2024-04-01 10:00:00"},
      {"2023-02-28 10:00:00", "d", 1, "2023-02-01 10:00:00"},
      {"2024-03-15 23:10:00", "h", 1, "2024-03-15 00:10:00"},
      {"2024-03-15 00:10:00", "h", -1, "2024-03-15 23:10:00"},
      {"2024-03-15 10:59:59", "n", 1, "2024-03-15 10:00:59"},
      {"2024-03-15 10:00:00", "s", -1, "2024-03-15 10:00:59"},
      {"2024-02-29 10:00:00", "yyyy", 1, "2025-02-28 10:00:00"},
      {"2024-03-15 10:00:00", "yyyy", -1, "2023-03-15 10:00:00"},
      // Years stay within 1 to 9999; unknown codes do nothing.
      {"9999-03-15 10:00:00", "yyyy", 1, "-"},
      {"0001-03-15 10:00:00", "yyyy", -1, "-"},
      {"2024-03-15 10:00:00", "x", 1, "-"},
  };
  for (const Case &c : cases) {
    // The parsed start is dereferenced without a test, so each from text in the table must be one
    // that parse accepts.
    const std::optional<QDateTime> r =
        datevalue::stepPart(*datevalue::parse(QString::fromUtf8(c.from)), QString::fromUtf8(c.code), c.delta);
    EXPECT_EQ(r ? datevalue::writeDateTime(*r) : QStringLiteral("-"), QString::fromUtf8(c.to))
        << c.from << " " << c.code << " " << c.delta;
  }
}

// Unlike spin steps, these carry over: one day before 1 March 2024 is 29 February, and one second
// before it is 23:59:59 of that day. A step past 9999-12-31 or before 0001-01-01 gives no value
// instead of wrapping.
TEST(DateValue, DaysAndSecondsCrossMonthsButNotTheYearBounds) {
  const QDateTime v = *datevalue::parse(QStringLiteral("2024-03-01 00:00:00"));
  EXPECT_EQ(datevalue::writeDateTime(*datevalue::addDays(v, -1)), QStringLiteral("2024-02-29 00:00:00"));
  EXPECT_EQ(datevalue::writeDateTime(*datevalue::addSeconds(v, -1)), QStringLiteral("2024-02-29 23:59:59"));
  EXPECT_FALSE(datevalue::addDays(*datevalue::parse(QStringLiteral("9999-12-31 10:00:00")), 1));
  EXPECT_FALSE(datevalue::addSeconds(*datevalue::parse(QStringLiteral("9999-12-31 23:59:59")), 1));
  EXPECT_FALSE(datevalue::addDays(*datevalue::parse(QStringLiteral("0001-01-01")), -1));
  // Held as wall-clock time: no daylight-saving gap can shift a step.
  const QDateTime spring = *datevalue::parse(QStringLiteral("2024-03-31 01:59:59"));
  // Central European clocks skip from 2:00 to 3:00 on this date, so a value held in such a local
  // time could not show 02:00:00.
  EXPECT_EQ(datevalue::writeDateTime(*datevalue::addSeconds(spring, 1)),
            QStringLiteral("2024-03-31 02:00:00"));
}

} // namespace
} // namespace tq
