/*
 * Pins the exact text the number formatter returns for decimal text and for doubles. Most cases
 * are table rows of a value, a format and the expected result, and a failing row prints its input.
 * The tests share no state and can run in any order.
 */
#include "platform/ui/number_format.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// Strings are UTF-8 and go through QString::fromUtf8, so ￥ and 元 can stand in a row.
struct FormatCase {
  const char *value;
  const char *format;
  const char *expected;
};

// A 0 place is always filled, a # place only when there is a digit: 0.5 under #.## gives ".5", and
// 5 keeps its point as "5.". Rounding comes before grouping, so 999.995 gains a digit and a comma.
TEST(NumberFormat, SystemFormats) {
  const FormatCase cases[] = {
      {"1234.56", "#,##0.00", "1,234.56"},
      {"-1234.5", "#,##0.00", "-1,234.50"},
      {"0", "#,##0.00", "0.00"},
      {"1234567890.12", "#,##0.00", "1,234,567,890.12"},
      {"999.995", "#,##0.00", "1,000.00"},
      {"100", "#,##0.00", "100.00"},
      {"1005.3", "##0.00", "1005.30"},
      {"-0.5", "##0.00", "-0.50"},
      {"10000", "##0.00", "10000.00"},
      {"0", "##0.00", "0.00"},
      {"2", "0.000", "2.000"},
      {"-1.23456", "0.000", "-1.235"},
      {"0", "0.000", "0.000"},
      {"0.1234", "0.00%", "12.34%"},
      {"-0.5", "0.00%", "-50.00%"},
      {"0", "0.00%", "0.00%"},
      {"1234.56", "###0", "1235"},
      {"1234.56", "#,##0.000", "1,234.560"},
      {"1234", "#,##0", "1,234"},
      {"0.5", "#.##", ".5"},
      {"5", "#.##", "5."},
      {"1.5", "0.0#", "1.5"},
      {"1.25", "0.0#", "1.25"},
      {"1e3", "#,##0.00", "1,000.00"},
      {" -2.5e-1 ", "0.00", "-0.25"},
      // rounded to zero: no minus sign
      {"-0.001", "#,##0.00", "0.00"},
      {"-0", "0.00", "0.00"},
  };
  for (const FormatCase &c : cases)
    EXPECT_EQ(formatNumberText(QString::fromUtf8(c.value), QString::fromUtf8(c.format)),
              QString::fromUtf8(c.expected))
        << c.value << " with " << c.format;
}

// The modes part only on an exact half whose kept digit is even: 0.125 gives 0.13 or 0.12, while
// 0.135 gives 0.14 in both. 0.1251 is past the half, so the mode doesn't matter.
TEST(NumberFormat, HalfwayValues) {
  struct Case {
    const char *value;
    const char *away;
    const char *even;
  } cases[] = {
      {"0.125", "0.13", "0.12"},    {"0.135", "0.14", "0.14"}, {"-0.125", "-0.13", "-0.12"},
      {"2.675", "2.68", "2.68"},    {"1.005", "1.01", "1.00"}, {"0.1251", "0.13", "0.13"},
      {"-2.665", "-2.67", "-2.66"}, {"0.005", "0.01", "0.00"}, {"99.995", "100.00", "100.00"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(formatNumberText(QString::fromUtf8(c.value), "0.00", Rounding::HalfAwayFromZero),
              QString::fromUtf8(c.away))
        << c.value;
    EXPECT_EQ(formatNumberText(QString::fromUtf8(c.value), "0.00", Rounding::HalfEven),
              QString::fromUtf8(c.even))
        << c.value;
  }
  // Whole numbers too.
  EXPECT_EQ(formatNumberText("2.5", "0", Rounding::HalfEven), QStringLiteral("2"));
  EXPECT_EQ(formatNumberText("3.5", "0", Rounding::HalfEven), QStringLiteral("4"));
  // With no mode given, a half goes away from zero.
  EXPECT_EQ(formatNumberText("2.5", "0"), QStringLiteral("3"));
}

TEST(NumberFormat, DoublesRoundAsTheyRead) {
  // 2.675 and 1.005 are just below the half in binary; the decimal form
  // rounds them as written.
  EXPECT_EQ(formatNumber(2.675, "#,##0.00"), QStringLiteral("2.68"));
  EXPECT_EQ(formatNumber(1.005, "#,##0.00"), QStringLiteral("1.01"));
  EXPECT_EQ(formatNumber(-1234.5, "#,##0.00"), QStringLiteral("-1,234.50"));
  EXPECT_EQ(formatNumber(1e21, "#,##0"), QStringLiteral("1,000,000,000,000,000,000,000"));
  // The sum is 0.30000000000000004 as a double; the tail must not show.
  EXPECT_EQ(formatNumber(0.1 + 0.2, "0.00"), QStringLiteral("0.30"));
  EXPECT_EQ(decimalTextOf(0.1), QStringLiteral("0.1"));
  // Small values are written out in full, without an exponent.
  EXPECT_EQ(decimalTextOf(1e-7), QStringLiteral("0.0000001"));
}

// Semicolons part the positive, negative and zero sections. A negative section shows the bare
// magnitude, so -5 gives (5.00); with one section the minus goes before the literal, as in
// -￥1,234.50. Digits fill places from the right around literals, and an empty format gives the
// plain decimal.
TEST(NumberFormat, SectionsAndLiterals) {
  const FormatCase cases[] = {
      {"-5", "#,##0.00;(#,##0.00)", "(5.00)"},
      {"5", "#,##0.00;(#,##0.00)", "5.00"},
      {"0", "0.00;-0.00;\"零\"", "零"},
      {"1234.5", "￥#,##0.00", "￥1,234.50"},
      {"-1234.5", "￥#,##0.00", "-￥1,234.50"},
      {"12", "0\"元\"", "12元"},
      {"1234567", "000-0000", "123-4567"},
      {"5", "\\#0", "#5"},
      {" -1.50e1 ", "", "-15"},
      {"0.000", "", "0"},
  };
  for (const FormatCase &c : cases)
    EXPECT_EQ(formatNumberText(QString::fromUtf8(c.value), QString::fromUtf8(c.format)),
              QString::fromUtf8(c.expected))
        << c.value << " with " << c.format;
}

TEST(NumberFormat, NotNumericAndRoundedText) {
  EXPECT_FALSE(formatNumberText("", "0.00"));
  EXPECT_FALSE(formatNumberText("abc", "0.00"));
  // Well formed, yet refused for its huge exponent.
  EXPECT_FALSE(formatNumberText("1e99999", "0.00"));
  EXPECT_EQ(roundDecimalText("-1234.5", 2), QStringLiteral("-1234.50"));
  EXPECT_EQ(roundDecimalText("1005.305", 2), QStringLiteral("1005.31"));
  // The kept digit 0 is even, so the half stays down here and goes up in the line above.
  EXPECT_EQ(roundDecimalText("1005.305", 2, Rounding::HalfEven), QStringLiteral("1005.30"));
  EXPECT_EQ(roundDecimalText("-0.004", 2), QStringLiteral("0.00"));
  EXPECT_EQ(roundDecimalText("9.5", 0), QStringLiteral("10"));
  EXPECT_EQ(roundDecimalText("12345678901234567890.125", 2),
            QStringLiteral("12345678901234567890.13")); // beyond any double's precision
}

} // namespace
} // namespace tq
