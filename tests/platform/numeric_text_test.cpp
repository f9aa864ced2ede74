/*
 * Pins which texts count as numbers, at two levels of tolerance. isNumericText and numericValue
 * refuse the grouped 1,000, while numberOf, plainNumber and wholeNumberOf accept grouping commas
 * and full-width characters.
 */
#include "platform/ui/numeric_text.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// A point needs a digit on at least one side, so "5." and ".5" pass and "." fails. An exponent
// needs digits before it and a whole number after it.
TEST(NumericText, Table) {
  struct Case {
    const char *text;
    bool numeric;
  } cases[] = {
      {"0", true},      {"123", true},  {"1e3", true},    {" -5.5 ", true}, {"+5", true},    {"5.", true},
      {".5", true},     {"-.5", true},  {"1.5E-3", true}, {"1e+3", true},   {"\t7\t", true}, {"", false},
      {"   ", false},   {".", false},   {"-", false},     {"1,000", false}, {"1e", false},   {"e3", false},
      {"1.2.3", false}, {"5-", false},  {"1 000", false}, {"abc", false},   {"¥5", false},   {"0x10", false},
      {"1e3.5", false}, {"--5", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isNumericText(QString::fromUtf8(c.text)), c.numeric) << '"' << c.text << '"';
}

TEST(NumericText, Value) {
  EXPECT_DOUBLE_EQ(*numericValue(u" -5.5 "), -5.5);
  EXPECT_DOUBLE_EQ(*numericValue(u"1e3"), 1000);
  EXPECT_DOUBLE_EQ(*numericValue(u"5."), 5);
  EXPECT_DOUBLE_EQ(*numericValue(u"+.25"), 0.25);
  // No value at all, rather than the 1 before the comma.
  EXPECT_FALSE(numericValue(u"1,000"));
}

// The one reading of a number a clerk types, pastes or keeps.
TEST(NumericText, ClerksNumber) {
  // Commas must part groups of exactly three digits after a first group of one to three, and none
  // may follow the point: 1,0000 and 1234,567 are refused. NaN, Inf and the overflowing 1e999 give
  // no number either.
  struct Case {
    const char16_t *text;
    std::optional<double> number;
  } cases[] = {
      {u"－12.5", -12.5},
      {u"１２", 12},
      {u"１２．５", 12.5},
      {u"＋３", 3},
      {u" 1,234.50 ", 1234.5},
      {u"-1,000", -1000},
      {u"１，２３４", 1234},
      {u"12,345,678", 12345678},
      {u"1e3", 1000},
      {u"", std::nullopt},
      {u"  ", std::nullopt},
      {u"1,2", std::nullopt},
      {u"1,0000", std::nullopt},
      {u",100", std::nullopt},
      {u"1.2,3", std::nullopt},
      {u"1234,567", std::nullopt},
      {u"一二三", std::nullopt},
      {u"a\nb", std::nullopt},
      {u"NaN", std::nullopt},
      {u"Inf", std::nullopt},
      {u"1e999", std::nullopt},
      {u"12元", std::nullopt},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(numberOf(text), c.number) << text.toStdString();
  }
  EXPECT_EQ(plainNumber(u"－1,234.5"), QStringLiteral("-1234.5"));
  EXPECT_EQ(wholeNumberOf(u"２５"), 25);
  EXPECT_EQ(wholeNumberOf(u"1,000"), 1000);
  EXPECT_EQ(wholeNumberOf(u"7.0"), 7);
  // The value decides, not the spelling: 7.0 passes as 7, but 3.7 is refused rather than cut to 3.
  EXPECT_EQ(wholeNumberOf(u"3.7"), std::nullopt);
  // Whole, but beyond the signed 64-bit range.
  EXPECT_EQ(wholeNumberOf(u"1e19"), std::nullopt);
}

} // namespace
} // namespace tq
