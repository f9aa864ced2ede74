/*
 * Checks the helpers that turn dates, typed text and window captions into periods, numbers and
 * window keys. They are called directly, with no database or fixture.
 */
#include "cashier/ledger.h"

#include <gtest/gtest.h>

namespace tq::cashier {
namespace {

TEST(CashierLedger, PeriodIsTheMonthAsANumberAndShowsTwoDecimals) {
  // The month fills the two decimals: October is 2017.10, the same double as 2017.1, and May is
  // 2017.05, so text without two fixed decimals would lose October's zero.
  EXPECT_DOUBLE_EQ(accountingPeriod(QDate(2017, 10, 8)), 2017.1);
  EXPECT_EQ(periodText(accountingPeriod(QDate(2017, 10, 8))), QStringLiteral("2017.10"));
  EXPECT_DOUBLE_EQ(accountingPeriod(QDate(2017, 5, 20)), 2017.05);
  EXPECT_EQ(periodText(2017.05), QStringLiteral("2017.05"));
  EXPECT_EQ(periodText(QVariant()), QString());
  EXPECT_EQ(periodStart(QStringLiteral("2017年03月")), QDate(2017, 3, 1));
  EXPECT_FALSE(periodStart(QStringLiteral("2017-03")).isValid());
}

TEST(CashierLedger, NumbersTypedByTheUser) {
  const struct {
    const char *text;
    // An empty optional marks text that is no number and keeps it apart from a typed 0.
    std::optional<double> value;
  } cases[] = {{"1234.5", 1234.5}, {"1,234.50", 1234.5},  {"-12", -12.0},        {" 0 ", 0.0},
               {"", std::nullopt}, {"abc", std::nullopt}, {"10a", std::nullopt}, {"1,23", std::nullopt}};
  for (const auto &c : cases)
    EXPECT_EQ(parseNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(CashierLedger, EntryCaptionGivesTheRowsWindowKey) {
  EXPECT_EQ(windowKeyOfCaption(QStringLiteral("现金日记账录入")), QStringLiteral("现金日记账"));
  EXPECT_EQ(windowKeyOfCaption(QStringLiteral("银行对账单录入")), QStringLiteral("银行对账单"));
  // The two opening captions cross over: 企业 leads to the statement's key, 银行 to the journal's.
  EXPECT_EQ(windowKeyOfCaption(QStringLiteral("企业期初未达账录入")), QStringLiteral("银行对账单"));
  EXPECT_EQ(windowKeyOfCaption(QStringLiteral("银行期初未达账录入")), QStringLiteral("银行日记账"));
}

} // namespace
} // namespace tq::cashier
