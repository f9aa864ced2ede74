#include "platform/ui/numeric_text.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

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
  EXPECT_FALSE(numericValue(u"1,000"));
}

} // namespace
} // namespace tq
