/*
 * Runs month-end closing and its reversal against an account set database, first through
 * PeriodClosing and then through the dialog built on it. A test writes the start period, current
 * period and backup flag into 账套设置, adds voucher rows where they matter, runs an operation, and
 * compares both the returned result and the stored period. The backup is replaced by a callback
 * that notes the period stored at that moment, which makes its order relative to the checks
 * visible.
 */
#include "cashier/frm_cashier_period_closing.h"
#include "cashier/ledger.h"
#include "cashier/period_closing.h"

#include "data/session.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString, outside tq::cashier.
static void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

namespace tq::cashier {
namespace {

class PeriodClosingTest : public ::testing::Test {
protected:
  void SetUp() override { periods(QStringLiteral("2017年10月"), QStringLiteral("2017年12月")); }
  db::Database &db() { return fx.db(); }
  // ASSERT_TRUE returns from this helper and not from its caller: after a failed update the test
  // counts as failed, but a test body that called it still runs on.
  void periods(const QString &start, const QString &current, int backup = 0) {
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间=?, 当前期间=?, 结账前备份=?"),
                          {start, current, backup}));
  }
  // The period is derived from the date, so the two cannot disagree: 2017-10-31 is stored with
  // period 2017.1. The date must be ISO text.
  void row(const QString &window, const QString &date, const QString &posted) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 借方金额, 过账) "
                                 "VALUES (?, '1001', ?, ?, 1, ?)"),
                  {window, accountingPeriod(QDate::fromString(date, Qt::ISODate)), date, posted}));
  }
  QString current() { return db().scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString(); }
  // Passes no expected period, so the check against what a clerk's window shows plays no part
  // here. The callback reads the period when it is called, before the result is known.
  PeriodClosing::Result run(PeriodClosing::Operation op) {
    PeriodClosing c(db());
    c.backUp = [this] { backups.append(current()); };
    return c.run(op);
  }
  test::AccountSetFixture fx;
  QStringList backups;
};

TEST_F(PeriodClosingTest, ClosingMovesToTheNextMonthUnlessTheMonthHasUnpostedJournalRows) {
  // Posted rows, unposted rows of other periods and unposted statement rows
  // do not hold the closing up.
  row(QStringLiteral("现金日记账"), QStringLiteral("2017-12-05"), QStringLiteral("√"));
  row(QStringLiteral("银行日记账"), QStringLiteral("2017-11-05"), QString());
  row(QStringLiteral("银行对账单"), QStringLiteral("2017-12-06"), QString());
  auto r = run(PeriodClosing::Operation::Close);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.message, QStringLiteral("结账成功！\n2017年12月已结账，当前期间为2018年01月。"));
  // December rolls over into January of the next year.
  EXPECT_EQ(r.newPeriod, QStringLiteral("2018年01月"));
  EXPECT_EQ(current(), QStringLiteral("2018年01月"));

  // An unposted journal row of October (period 2017.1) stops it.
  periods(QStringLiteral("2017年01月"), QStringLiteral("2017年10月"));
  // The unposted November row from above is still stored; it is this row, in the month being
  // closed, that makes the difference.
  row(QStringLiteral("银行日记账"), QStringLiteral("2017-10-31"), QString());
  r = run(PeriodClosing::Operation::Close);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, QStringLiteral("本期有未过账凭证，不能结账！"));
  EXPECT_EQ(current(), QStringLiteral("2017年10月"));
  // Reverse closing goes on with unposted rows.
  r = run(PeriodClosing::Operation::Reverse);
  // The start period was moved back to January above. With October as the start, as SetUp leaves
  // it, going back to September would be refused.
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.message, QStringLiteral("反结账成功！"));
  EXPECT_EQ(current(), QStringLiteral("2017年09月"));
}

// Two clerks both closing December: the second one's window still shows
// December, the stored period is January already, so it is refused and
// told the stored period, before any backup; the period moves one month
// only.
TEST_F(PeriodClosingTest, ASecondClosingOfAPeriodAnotherClerkClosedIsRefused) {
  // The -1 switches the backup on, so the empty list at the end shows that both refusals came
  // before it.
  periods(QStringLiteral("2017年10月"), QStringLiteral("2017年12月"), -1);
  db::Database other;
  ASSERT_TRUE(other.open(fx.path(), test::accountSetPassword())) << other.lastError().toStdString();
  // This object has no backUp callback, and its closing succeeds even with the backup flag set.
  PeriodClosing first(other);
  // The second argument is the period the clerk's window shows; it has to equal the stored one.
  auto r = first.run(PeriodClosing::Operation::Close, QStringLiteral("2017年12月"));
  ASSERT_TRUE(r.done) << r.message.toStdString();
  PeriodClosing second(db());
  second.backUp = [this] { backups.append(current()); };
  r = second.run(PeriodClosing::Operation::Close, QStringLiteral("2017年12月"));
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, QStringLiteral("出纳管理当前期间已被其他用户改为“2018年01月”，请核对后重新操作！"));
  // A refusal for a stale period still hands back the stored period in newPeriod.
  EXPECT_EQ(r.newPeriod, QStringLiteral("2018年01月"));
  EXPECT_EQ(current(), QStringLiteral("2018年01月"));
  // A reverse closing of a period already reopened is refused the same way.
  ASSERT_TRUE(first.run(PeriodClosing::Operation::Reverse, QStringLiteral("2018年01月")).done);
  EXPECT_FALSE(second.run(PeriodClosing::Operation::Reverse, QStringLiteral("2018年01月")).done);
  EXPECT_EQ(current(), QStringLiteral("2017年12月"));
  EXPECT_EQ(backups, QStringList());
}

TEST_F(PeriodClosingTest, ReverseClosingStopsAtTheStartPeriod) {
  // The current period is one month past the start: the first reversal lands on the start itself,
  // which is allowed, and the second would go below it.
  periods(QStringLiteral("2017年12月"), QStringLiteral("2018年01月"));
  auto r = run(PeriodClosing::Operation::Reverse);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(current(), QStringLiteral("2017年12月"));
  r = run(PeriodClosing::Operation::Reverse);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, QStringLiteral("出纳管理当前期间不能小于启用期间！"));
  EXPECT_EQ(current(), QStringLiteral("2017年12月"));
}

TEST_F(PeriodClosingTest, BacksUpFirstWhenAskedAndRefusesAMalformedPeriod) {
  periods(QStringLiteral("2017年12月"), QStringLiteral("2017年12月"), -1);
  // Start and current period are the same month, so the start limit refuses this. That check comes
  // after the backup, unlike the one for a stale period.
  EXPECT_FALSE(run(PeriodClosing::Operation::Reverse).done);
  EXPECT_EQ(backups, QStringList{QStringLiteral("2017年12月")}); // made although refused

  // One empty text, one in another format, and one in the right format with a month 13. The stored
  // text must stay as it was in each case.
  for (const QString &bad : {QString(), QStringLiteral("2017-12"), QStringLiteral("2017年13月")}) {
    periods(QStringLiteral("2017年01月"), bad);
    const auto r = run(PeriodClosing::Operation::Close);
    EXPECT_FALSE(r.done) << bad.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("不是有效的期间"))) << r.message.toStdString();
    EXPECT_EQ(current(), bad);
  }
}

TEST_F(PeriodClosingTest, DialogNamesThePeriodTellsARefusalAndClosesWithTheMessage) {
  test::ScriptedUi ui;
  // The dialog works on db(), but the session has to have the same account set open, as its
  // currentPeriod() is checked after the closing.
  ASSERT_TRUE(data::Session::current().openAccountSet(fx.path()));
  row(QStringLiteral("现金日记账"), QStringLiteral("2017-12-05"), QString());
  FrmCashier_PeriodClosing dialog(db());
  EXPECT_TRUE(dialog.closingOption()->isChecked());
  EXPECT_EQ(dialog.periodLabel()->text(), QStringLiteral("出纳管理当前期间：2017年12月"));
  dialog.show();
  test::grabWidget(&dialog, QStringLiteral("cashier_period_closing"));

  // The answer is queued before start(), because the message is shown and answered inside that
  // call.
  ui.answer(MsgAnswer::Ok);
  dialog.start();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("本期有未过账凭证，不能结账！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);
  EXPECT_TRUE(dialog.isVisible());

  // Reverse closing at the start period is refused in the same way.
  periods(QStringLiteral("2017年12月"), QStringLiteral("2017年12月"));
  dialog.reverseOption()->setChecked(true);
  ui.answer(MsgAnswer::Ok);
  dialog.start();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("出纳管理当前期间不能小于启用期间！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);
  EXPECT_TRUE(dialog.isVisible());
  // The start goes back to October to undo the refused setup; the December row is still unposted
  // at this point.
  periods(QStringLiteral("2017年10月"), QStringLiteral("2017年12月"));
  dialog.closingOption()->setChecked(true);

  // Posting the rows removes what held up the closing, so the same dialog can now succeed without
  // being reopened.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 过账 = '√'")));
  ui.answer(MsgAnswer::Ok);
  dialog.start();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("结账成功！\n2017年12月已结账，当前期间为2018年01月。"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);
  // A successful closing has to reach the session as well as the table.
  EXPECT_EQ(data::Session::current().currentPeriod(), QStringLiteral("2018年01月"));
  EXPECT_FALSE(dialog.isVisible());
  data::Session::current().closeAccountSet();
}

} // namespace
} // namespace tq::cashier
