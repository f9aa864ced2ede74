/*
 * Pins the texts that datetext makes from dates, first as whole segmented texts and then
 * separately for month, day and year, and last the free patterns of datevalue::formatValue. Dates
 * are written as strings and pass through datevalue::parse, so a change in parsing can fail these
 * tables too. Expected texts with Chinese characters are compared as QString, character by
 * character. The tests share no fixture, and each builds its own table and walks through it.
 */
#include "elements/amount_date/date_text.h"
#include "elements/amount_date/date_value.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// Hands on parse's optional unchecked, so a mistyped date in a table becomes std::nullopt and
// shows up as an empty text in a failed comparison.
std::optional<QDateTime> at(const char *text) {
  return datevalue::parse(QString::fromUtf8(text));
}

// The style picks both the parts and the numerals: 2024-03-15 gives 叁月 in style 0, 零叁月 in style 1
// and 03月 in style 2, while style 3 drops the day and style 4 the year.
TEST(DateText, EveryStyleWithAndWithoutCaptions) {
  struct Case {
    const char *value;
    int style;
    const char *labelled;
    const char *plain;
  } cases[] = {
      {"2024-03-15", 0, "贰零贰肆年叁月壹拾伍日", "贰零贰肆,叁,壹拾伍"},
      {"2024-01-10", 0, "贰零贰肆年零壹月零壹拾日", "贰零贰肆,零壹,零壹拾"},
      {"2024-03-15", 1, "贰零贰肆年零叁月壹拾伍日", "贰零贰肆,零叁,壹拾伍"},
      {"2024-03-15", 2, "2024年03月15日", "2024,03,15"},
      {"2024-03-15", 3, "2024年03月", "2024,03"},
      {"2024-03-15", 4, "03月15日", "03,15"},
      {"2024-03-05 08:07:06", 5, "2024年03月05日8时7分6秒", "2024,03,05,8,7,6"},
      {"2024-03-21", 6, "二○二四年三月二十一日", "二○二四,三,二十一"},
      {"2024-10-30", 7, "二○二四年十月", "二○二四,十"},
      {"2024-12-20", 8, "十二月二十日", "十二,二十"},
  };
  for (const Case &c : cases) {
    // The cell count caps the parts shown, so it is taken from partCodes to let the full text
    // through. Style 5 needs six cells for its six parts.
    const int cells = int(datetext::partCodes(c.style).size());
    EXPECT_EQ(datetext::segmentedText(c.style, cells, true, at(c.value)), QString::fromUtf8(c.labelled))
        << c.value << " style " << c.style;
    // With captions off the parts are joined by commas, and none follows the last part.
    EXPECT_EQ(datetext::segmentedText(c.style, cells, false, at(c.value)), QString::fromUtf8(c.plain))
        << c.value << " style " << c.style;
  }
}

TEST(DateText, NumberOfCellsAndEmptyValues) {
  // Style 5 with three widths shows year, month and day only.
  EXPECT_EQ(datetext::segmentedText(5, 3, true, at("2024-03-05 08:07:06")), QStringLiteral("2024年03月05日"));
  // Cells beyond the style's parts leave the text alone (no 日 in place of 月).
  EXPECT_EQ(datetext::segmentedText(3, 3, true, at("2024-03-15")), QStringLiteral("2024年03月"));
  // Nor does the spare cell leave a trailing comma when captions are off.
  EXPECT_EQ(datetext::segmentedText(4, 3, false, at("2024-03-15")), QStringLiteral("03,15"));
  // Without a date the captions stay away as well, so no bare 年月日 is left standing.
  for (int style : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20}) {
    EXPECT_EQ(datetext::segmentedText(style, 3, true, std::nullopt), QString()) << style;
    EXPECT_EQ(datevalue::formatValue(QString(), QStringLiteral("yyyy年MM月dd日")), QString());
  }
  // A style that is neither 0 to 8 nor 20 shows no parts.
  EXPECT_EQ(datetext::segmentedText(9, 3, true, at("2024-03-15")), QString());
  // Zero cells is a valid request that cuts off the parts together with their captions.
  EXPECT_EQ(datetext::segmentedText(2, 0, true, at("2024-03-15")), QString());
  // A year below 1000 still gets its four numerals.
  EXPECT_EQ(datetext::segmentedText(6, 3, false, at("0999-01-02")), QStringLiteral("○九九九,一,二"));
}

// The index into each table is the month number. Apart from zero itself, style 0 puts 零 before 1,
// 2 and 10 only, and style 1 before 1 to 10. Neither does so for 11 and 12, which already begin
// with 壹.
TEST(DateText, MonthNumeralsByStyle) {
  const char *style0[] = {"零零", "零壹", "零贰", "叁",     "肆",     "伍",    "陆",
                          "柒",   "捌",   "玖",   "零壹拾", "壹拾壹", "壹拾贰"};
  const char *style1[] = {"零零", "零壹", "零贰", "零叁",   "零肆",   "零伍",  "零陆",
                          "零柒", "零捌", "零玖", "零壹拾", "壹拾壹", "壹拾贰"};
  const char *plain[] = {"○", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
  for (int n = 0; n <= 12; ++n) {
    const QString m = QString::number(n);
    EXPECT_EQ(datetext::numToMonth(0, m), QString::fromUtf8(style0[n])) << n;
    EXPECT_EQ(datetext::numToMonth(1, m), QString::fromUtf8(style1[n])) << n;
    for (int style : {6, 7, 8})
      EXPECT_EQ(datetext::numToMonth(style, m), QString::fromUtf8(plain[n])) << n;
    // Style 2 pads to two digits, so 3 becomes 03 and 12 stays 12. Month 0 is not pinned for it.
    if (n >= 1) {
      EXPECT_EQ(datetext::numToMonth(2, m), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    }
  }
  // Leading zeros read the same; above 12 comes back unchanged.
  EXPECT_EQ(datetext::numToMonth(0, QStringLiteral("05")), datetext::numToMonth(0, QStringLiteral("5")));
  // Months differ from days here: a day of 45 still gets numerals, while month 13 keeps its digits
  // even in the numeral styles.
  for (int style : {0, 1, 6})
    EXPECT_EQ(datetext::numToMonth(style, QStringLiteral("13")), QStringLiteral("13"));
  EXPECT_EQ(datetext::numToMonth(2, QStringLiteral("3")), QStringLiteral("03"));
}

// Styles 0 and 1 agree on days, though not on months. 零 goes before single digits and before the
// round tens 10, 20 and 30, so 20 reads 零贰拾 and 21 reads 贰拾壹. No calendar limit applies, as 45
// shows.
TEST(DateText, DayNumeralsFollowTheChequeRule) {
  struct Case {
    int day;
    const char *upper; // styles 0 and 1
    const char *plain; // styles 6 to 8
  } cases[] = {
      {0, "零零", "○"},         {1, "零壹", "一"},      {9, "零玖", "九"},        {10, "零壹拾", "十"},
      {11, "壹拾壹", "十一"},   {19, "壹拾玖", "十九"}, {20, "零贰拾", "二十"},   {21, "贰拾壹", "二十一"},
      {29, "贰拾玖", "二十九"}, {30, "零叁拾", "三十"}, {31, "叁拾壹", "三十一"}, {45, "肆拾伍", "四十五"},
  };
  for (const Case &c : cases) {
    const QString d = QString::number(c.day);
    for (int style : {0, 1})
      EXPECT_EQ(datetext::numToDay(style, d), QString::fromUtf8(c.upper)) << c.day;
    for (int style : {6, 7, 8})
      EXPECT_EQ(datetext::numToDay(style, d), QString::fromUtf8(c.plain)) << c.day;
  }
  // The text is read as the number 5, so its leading zero does not add a second 零.
  EXPECT_EQ(datetext::numToDay(0, QStringLiteral("05")), QStringLiteral("零伍"));
  EXPECT_EQ(datetext::numToDay(2, QStringLiteral("5")), QStringLiteral("05"));
  // Three digits are not refused: the result is that of 12, the first two digits.
  EXPECT_EQ(datetext::numToDay(0, QStringLiteral("123")), QStringLiteral("壹拾贰"));
}

// Years are spelled digit by digit without place words, so 2024 becomes 贰零贰肆. A refusal is an
// empty optional, while style 2 hands even abc back as it came.
TEST(DateText, YearNumeralsAndRefusedArguments) {
  EXPECT_EQ(datetext::numToYear(0, QStringLiteral("2024")), QStringLiteral("贰零贰肆"));
  EXPECT_EQ(datetext::numToYear(1, QStringLiteral("2099")), QStringLiteral("贰零玖玖"));
  EXPECT_EQ(datetext::numToYear(6, QStringLiteral("2024")), QStringLiteral("二○二四"));
  // Pins the code point of the zero at index 1, because similar characters such as U+3007 look
  // alike on screen but make a different string.
  EXPECT_EQ(datetext::numToYear(6, QStringLiteral("2024")).value().at(1).unicode(), 0x25CB);
  EXPECT_EQ(datetext::numToYear(2, QStringLiteral("abc")), QStringLiteral("abc"));
  // These styles must turn the argument into numerals, so a year of three digits, a stray letter
  // or a minus sign yields no value.
  for (int style : {0, 1, 6, 7, 8}) {
    EXPECT_FALSE(datetext::numToYear(style, QStringLiteral("999"))) << style;
    EXPECT_FALSE(datetext::numToYear(style, QStringLiteral("20x4"))) << style;
    EXPECT_FALSE(datetext::numToMonth(style, QStringLiteral("abc"))) << style;
    EXPECT_FALSE(datetext::numToMonth(style, QStringLiteral("-1"))) << style;
    // Empty text does not count as day zero: it is refused, whereas the text 0 gives 零零.
    EXPECT_FALSE(datetext::numToDay(style, QString())) << style;
    EXPECT_FALSE(datetext::numToDay(style, QStringLiteral("-3"))) << style;
  }
}

// The meaning of a code depends on its neighbours. In h:mm the mm are minutes, while mmm after d
// is the short month name. With AM/PM the hour 18 is written 06, without it 18. A value that is no
// date passes through as it is.
TEST(DateText, CustomStyleFormatsTheValue) {
  struct Case {
    const char *value;
    const char *pattern;
    const char *text;
  } cases[] = {
      {"2024-03-15", "yyyy年MM月dd日", "2024年03月15日"},
      {"2024-03-05 08:07:06", "yyyy-MM-dd hh:mm:ss", "2024-03-05 08:07:06"},
      {"2024-03-05 08:07:06", "yy/M/d h:mm", "24/3/5 8:07"},
      {"2024-03-05 18:07:06", "hh:nn AM/PM", "06:07 PM"},
      {"2024-03-05", "\"Date\" dddd d mmm", "Date Tuesday 5 Mar"},
      {"no date", "yyyy年MM月dd日", "no date"},
      // A pattern read before still gives its own text after another one.
      {"2024-03-05 18:07:06", "yy/M/d h:mm", "24/3/5 18:07"},
      {"2024-03-05 18:07:06", "hh:nn AM/PM", "06:07 PM"},
      {"0999-01-02", "yyyy-MM-dd", "0999-01-02"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(datevalue::formatValue(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)),
              QString::fromUtf8(c.text))
        << c.pattern;
}

} // namespace
} // namespace tq
