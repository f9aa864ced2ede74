/*
 * Checks the filter that asks for accounts and dates before a cashier book is shown. Each test
 * builds a BookFilter over four seeded accounts, calls open with a period so that the account list
 * and the default dates are filled, changes the public fields as a user would, and calls accept to
 * have them checked and copied into a BookParams. Messages go to a scripted user interface, so an
 * answer is queued before a call that is expected to complain. Covered are the lists and defaults,
 * the refusals, and the values handed over.
 */
#include "cashier/book_filter.h"

#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace tq::cashier {
namespace {

using K = BookFilter::Kind;

class BookFilterTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Bank account 1002 goes in before 0999, so that insertion order and code order differ and a
    // test can tell which one a list follows. Account 1003 has an empty 启用 and must not turn up in
    // a list.
    for (auto [kind, code, name, on] :
         {std::tuple{"银行存款", "1002", "基本户", "√"}, std::tuple{"现金", "1001", "现金", "√"},
          std::tuple{"银行存款", "1003", "停用户", ""}, std::tuple{"银行存款", "0999", "一般户", "√"}})
      db().exec(
          QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 启用) VALUES (?,?,?,?)"),
          {QString::fromUtf8(kind), QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(on)});
  }
  db::Database &db() { return fx.db(); }
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

TEST_F(BookFilterTest, ListsAndDefaults) {
  BookFilter cash(db(), K::Journal, QStringLiteral("现金日记账"));
  ASSERT_TRUE(cash.open(QStringLiteral("2017年12月")));
  EXPECT_EQ(cash.accounts, QStringList{QStringLiteral("1001 - 现金")});
  EXPECT_EQ(cash.date1, QStringLiteral("2017-12-01"));
  EXPECT_EQ(cash.date2, QStringLiteral("2017-12-31"));

  // The kind is the same as above, so it is the caption that decides the class of account: the
  // cash journal lists 1001 alone, the statement only bank accounts. These stay in insertion
  // order, 1002 before 0999.
  BookFilter statement(db(), K::Journal, QStringLiteral("银行对账单"));
  ASSERT_TRUE(statement.open(QStringLiteral("2017年12月")));
  EXPECT_EQ(statement.accounts,
            (QStringList{QStringLiteral("1002 - 基本户"), QStringLiteral("0999 - 一般户")}));

  // The monthly report mixes cash and bank accounts and sorts them by code: 0999, 1001, 1002. The
  // end account therefore starts at index 2, the last one, and the date is the period text itself
  // instead of a day.
  BookFilter monthly(db(), K::Monthly, QStringLiteral("资金月报表"));
  ASSERT_TRUE(monthly.open(QStringLiteral("2017年12月")));
  EXPECT_EQ(monthly.accounts.first(), QStringLiteral("0999 - 一般户"));
  EXPECT_EQ(monthly.account2, 2);
  EXPECT_EQ(monthly.date1, QStringLiteral("2017年12月"));

  // The daily report starts on the last day of the period, which for February 2017 is the 28th.
  BookFilter daily(db(), K::Daily, QStringLiteral("现金日报表"));
  ASSERT_TRUE(daily.open(QStringLiteral("2017年02月")));
  EXPECT_EQ(daily.date1, QStringLiteral("2017-02-28"));

  db().exec(QStringLiteral("UPDATE 账户管理 SET 启用=''"));
  // Given an empty caption, the filter supplies a title of its own for the kind.
  BookFilter none(db(), K::Adjustment, QString());
  EXPECT_EQ(none.caption(), QStringLiteral("银行存款余额调节表"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(none.open(QStringLiteral("2017年12月")));
  // Accounts that are there but not enabled: the clerk is told only what they lack.
  const QString notEnabled = QStringLiteral("已有账户尚未启用：请在账户管理中选中该账户，点击“启用”。");
  const QString empty = QStringLiteral("账户为空,请在账户管理中添加账户后再操作！");
  EXPECT_EQ(ui.lastMessage().text, notEnabled);
  BookFilter cashJournal(db(), K::Journal, QStringLiteral("现金日记账"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(cashJournal.open(QStringLiteral("2017年12月")));
  EXPECT_EQ(ui.lastMessage().text, notEnabled);
  // Bank accounts not enabled are no cash accounts: the cash journal has none.
  db().exec(QStringLiteral("DELETE FROM 账户管理 WHERE 账户类别='现金'"));
  ui.answer(MsgAnswer::Ok);
  // The filter built before the deletion is opened again, so open has to read the accounts anew
  // each time.
  EXPECT_FALSE(cashJournal.open(QStringLiteral("2017年12月")));
  EXPECT_EQ(ui.lastMessage().text, empty);
  db().exec(QStringLiteral("DELETE FROM 账户管理"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(none.open(QStringLiteral("2017年12月")));
  EXPECT_EQ(ui.lastMessage().text, empty);
}

TEST_F(BookFilterTest, ChecksRefuseAndWriteNothing) {
  // One row per attempt. The account numbers are indexes into the filter's list, so the refused
  // pair 2 and 1 means from 1002 back to 1001. The day count is filled for LongOutstanding only: 0
  // and 36500 are the accepted ends, -1 and 36501 the first values refused beyond them.
  struct Case {
    K kind;
    QString d1, d2, days;
    int acc1, acc2;
    QString message; // empty: accepted
  } cases[] = {
      {K::Journal, QStringLiteral("2017-06-09"), QStringLiteral("2017-06-09"), {}, 0, 0, {}},
      {K::Journal, QStringLiteral("2017-06-09"), QStringLiteral("2017-06-10 13:45:12"), {}, 0, 0, {}},
      {K::Journal,
       QStringLiteral("2017-06-09"),
       QStringLiteral("2017-06-08"),
       {},
       0,
       0,
       QStringLiteral("终止日期不能小于起始日期！")},
      {K::Monthly, QStringLiteral("2017年06月"), QStringLiteral("2017年12月"), {}, 1, 1, {}},
      {K::Monthly,
       QStringLiteral("2017年12月"),
       QStringLiteral("2017年06月"),
       {},
       0,
       0,
       QStringLiteral("终止月份不能小于起始月份！")},
      {K::Monthly,
       QStringLiteral("2017年06月"),
       QStringLiteral("2017年06月"),
       {},
       2,
       1,
       QStringLiteral("终止账户代码不能小于起始账户代码！")},
      {K::LongOutstanding, QStringLiteral("2017-06-30"), {}, QStringLiteral("0"), 0, 0, {}},
      {K::LongOutstanding,
       QStringLiteral("2017-06-30"),
       {},
       QStringLiteral("-1"),
       0,
       0,
       QStringLiteral("未达天数不能小于零！")},
      {K::LongOutstanding,
       QStringLiteral("2017-06-30"),
       {},
       QStringLiteral("abc"),
       0,
       0,
       QStringLiteral("未达天数必须为数字！")},
      {K::LongOutstanding,
       QStringLiteral("2017-06-30"),
       {},
       QString(),
       0,
       0,
       QStringLiteral("未达天数必须为数字！")},
      // A number that is no whole count of days, or more than the books
      // hold, is told as such; full-width digits are the digits they show.
      {K::LongOutstanding,
       QStringLiteral("2017-06-30"),
       {},
       QStringLiteral("1.5"),
       0,
       0,
       QStringLiteral("未达天数必须为整数！")},
      {K::LongOutstanding,
       QStringLiteral("2017-06-30"),
       {},
       QStringLiteral("3000000000"),
       0,
       0,
       QStringLiteral("未达天数不能大于36500！")},
      {K::LongOutstanding,
       QStringLiteral("2017-06-30"),
       {},
       QStringLiteral("36501"),
       0,
       0,
       QStringLiteral("未达天数不能大于36500！")},
      {K::LongOutstanding, QStringLiteral("2017-06-30"), {}, QStringLiteral("36500"), 0, 0, {}},
      {K::LongOutstanding, QStringLiteral("2017-06-30"), {}, QStringLiteral("３０"), 0, 0, {}},
  };
  for (const Case &c : cases) {
    BookFilter f(db(), c.kind, QStringLiteral("银行日记账"));
    ASSERT_TRUE(f.open(QStringLiteral("2017年06月")));
    // The fields are set after open, because open fills in its own defaults and would overwrite
    // them.
    f.date1 = c.d1;
    f.date2 = c.d2;
    f.days = c.days;
    f.account = c.acc1;
    f.account2 = c.acc2;
    BookParams p;
    // A marker that a refused accept must leave in place.
    p.MyAcc = QStringLiteral("before");
    ui.clearRecords();
    // Only refused rows get an answer; accepted rows must show no message at all.
    if (!c.message.isEmpty())
      ui.answer(MsgAnswer::Ok);
    EXPECT_EQ(f.accept(p), c.message.isEmpty()) << c.d2.toStdString() << c.days.toStdString();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(ui.messages().empty());
    } else {
      EXPECT_EQ(ui.lastMessage().text, c.message);
      EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
      EXPECT_EQ(p.MyAcc, QStringLiteral("before"));
    }
  }
}

TEST_F(BookFilterTest, HandsOverCodesItemsAndFlags) {
  BookFilter j(db(), K::Journal, QStringLiteral("银行日记账"));
  ASSERT_TRUE(j.open(QStringLiteral("2017年06月")));
  j.checks[1] = false;
  BookParams p;
  ASSERT_TRUE(j.accept(p));
  EXPECT_EQ(p.MyAcc, QStringLiteral("1002"));
  EXPECT_EQ(p.AccName, QStringLiteral("1002 - 基本户"));
  // Only the second box was cleared, so the four flags joined read TRUE, FALSE, TRUE, TRUE.
  EXPECT_EQ(p.c1 + p.C2 + p.C3 + p.C4, QStringLiteral("TRUEFALSETRUETRUE"));

  BookFilter d(db(), K::Daily, QStringLiteral("现金日报表"));
  ASSERT_TRUE(d.open(QStringLiteral("2017年06月")));
  // The same p passes through all four filters, so whatever one accept does not write is still
  // there afterwards. The daily report blanks AccName but leaves MyAcc alone.
  ASSERT_TRUE(d.accept(p));
  EXPECT_EQ(p.AccName, QString());
  EXPECT_EQ(p.MyAcc, QStringLiteral("1002")); // kept from before
  EXPECT_EQ(p.BeginDate, QStringLiteral("2017-06-30"));

  BookFilter l(db(), K::LongOutstanding, QString());
  ASSERT_TRUE(l.open(QStringLiteral("2017年06月")));
  l.bankSide = false;
  l.days = QStringLiteral("30");
  ASSERT_TRUE(l.accept(p));
  // The side travels in c1 as False, spelt unlike the journal's FALSE, so code that compares these
  // strings must mind the case.
  EXPECT_EQ(p.c1, QStringLiteral("False"));
  // For this kind EndDate carries the day count as text, not a date.
  EXPECT_EQ(p.EndDate, QStringLiteral("30"));

  BookFilter m(db(), K::Monthly, QStringLiteral("资金月报表"));
  ASSERT_TRUE(m.open(QStringLiteral("2017年06月")));
  ASSERT_TRUE(m.accept(p));
  // The untouched range runs over the whole sorted list, from index 0 to index 2.
  EXPECT_EQ(p.MyAcc + QLatin1Char('/') + p.MyAcc2, QStringLiteral("0999/1002"));
}

} // namespace
} // namespace tq::cashier
