#include "elements/grid/amount_detail.h"

#include "print_qstring.h"

#include <climits>
#include <gtest/gtest.h>

namespace tq::grid {
namespace {

TEST(GridAmountDetail, DigitTextsOfValues) {
  struct Case {
    const char *value;
    int max, min;
    bool shown, negative;
    const char *text;
  } cases[] = {
      {"1234.5", 2, 11, true, false, "    123450"},
      {"-12.3", 2, 11, true, true, "      1230"},
      // the 亿 digit does not fit: never a shortened amount
      {"123456789.12", 2, 11, true, false, "**********"},
      {"123456789.12", 1, 11, true, false, "12345678912"},
      {"0.52", 10, 11, true, false, "52"}, // the leading 0 needs no cell
      {"-1.52", 10, 11, true, true, "**"},
      {"12.34", 5, 9, true, false, "   12"},
      {"0.05", 2, 8, true, false, "       "},
      {".00", 2, 11, true, false, "       .00"},
      {"0", 2, 11, false, false, "0"},
      {"0.00", 2, 11, false, false, "0.00"},
      {"abc", 2, 11, false, false, "abc"},
      {"", 2, 11, false, false, ""},
      {"-0.5", 2, 11, true, true, "       050"},
      {"5", 11, 2, true, false, ""}, // max right of min: no digit cells
      // Damaged positions give no digit cells rather than billions.
      {"5", -100000000, 100000000, true, false, ""},
      {"5", INT_MIN, INT_MAX, true, false, ""},
      {"5", INT_MAX - 1, INT_MAX, true, false, ""},
      {"0.001", 20, 30, true, false, "           "}, // cells below 分 only: nothing to show, no "*"
  };
  for (const Case &c : cases) {
    const AmountDigits d = amountDigits(c.value, c.max, c.min);
    EXPECT_EQ(d.shown, c.shown) << c.value;
    EXPECT_EQ(d.negative, c.negative) << c.value;
    EXPECT_EQ(d.text, QString::fromUtf8(c.text)) << c.value;
  }
}

TEST(GridAmountDetail, SeparatorsMarkDecimalPointAndThousands) {
  // Default column 千万 to 分: solid after cells 2, 5 and 8, dotted between the rest.
  QString marks;
  for (int k = 1; k <= 10; ++k) {
    switch (separatorAfter(k, 2, 11)) {
    case AmountSeparator::Decimal:
      marks += 'D';
      break;
    case AmountSeparator::Group:
      marks += 'G';
      break;
    case AmountSeparator::Dotted:
      marks += '.';
      break;
    case AmountSeparator::None:
      marks += '-';
      break;
    }
  }
  EXPECT_EQ(marks, ".G..G..D.-");
  // A column ending at 元 has no decimal point; its 千|百 line stays.
  EXPECT_EQ(separatorAfter(5, 2, 9), AmountSeparator::Group);
  EXPECT_EQ(separatorAfter(8, 2, 9), AmountSeparator::None);
  EXPECT_EQ(digitCount(2, 11), 10);
  EXPECT_EQ(digitCount(11, 2), 0);
  EXPECT_EQ(separatorAfter(1, 11, 2), AmountSeparator::None);
  EXPECT_EQ(digitCount(-100, 100), 201);
  EXPECT_EQ(digitCount(-101, 11), 0);
  EXPECT_EQ(digitCount(INT_MIN, INT_MAX), 0);
  EXPECT_EQ(separatorAfter(1, INT_MIN, INT_MIN + 5), AmountSeparator::None);
}

TEST(GridAmountDetail, DigitsBackToValue) {
  struct Case {
    const char *digits;
    int max, min;
    const char *value;
  } cases[] = {
      {"     1234", 2, 10, "123.40"}, {"        500", 1, 11, "5.00"},
      {"     500", 2, 9, "500.00"},   {"        532", 1, 11, "5.32"},
      {"          ", 2, 11, ""},      {"", 2, 11, ""},
      {"  1 5  ", 2, 8, "1050.00"}, // blanks between digits count as zeros
      {"0000000000", 2, 11, "0.00"},  {"9999999999", 2, 11, "99999999.99"},
      {"5", 2, 1000000000, ""},       {"5", INT_MIN, 11, ""}, // damaged positions: no value
  };
  for (const Case &c : cases)
    EXPECT_EQ(amountToValue(c.digits, c.max, c.min), c.value) << c.digits;
}

TEST(GridAmountDetail, DigitsOfAValueReadBackAsTheValue) {
  for (const char *v : {"1234.50", "0.05", "99999999.99", "100.00"}) {
    const AmountDigits d = amountDigits(v, 2, 11);
    EXPECT_EQ(amountToValue(d.text, 2, 11), v);
  }
}

} // namespace
} // namespace tq::grid
