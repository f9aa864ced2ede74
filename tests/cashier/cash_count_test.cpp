/*
 * Checks the cash count: the book figures of one cash account on one day, and how far the counted
 * cash is from them. The first test calls CashCount directly on seeded journal rows; the others
 * drive the window, first through its setters, then with real clicks and keys, and last with no
 * enabled account. All of them share the amounts set up by the fixture, so changing one seeded row
 * shifts the expected figures in several tests. The scripted day must be set before the window is
 * built, since its date field starts on that day.
 */
#include "cashier/cash_count.h"
#include "cashier/frm_cashier_cash_count.h"

#include "platform/controls/sheet_view.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>

#include <gtest/gtest.h>

// Lets a failed comparison print the text of a QString. GoogleTest finds PrintTo by
// argument-dependent lookup, and QString is a global type here, so the function has to stay
// outside the namespaces below.
static void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

namespace tq::cashier {
namespace {

class CashCountTest : public ::testing::Test {
protected:
  void SetUp() override {
    account(QStringLiteral("现金"), QStringLiteral("1001"), QStringLiteral("现金户"), 1000,
            QStringLiteral("√"));
    account(QStringLiteral("现金"), QStringLiteral("1009"), QStringLiteral("停用户"), 0, QString());
    account(QStringLiteral("银行存款"), QStringLiteral("1002"), QStringLiteral("基本户"), 0,
            QStringLiteral("√"));
    account(QStringLiteral("现金"), QStringLiteral("1003"), QStringLiteral("备用金"), 50,
            QStringLiteral("√"));
    // Account 1001 starts from 1,000. The rows before 9 June add 500 - 200, those of 9 June add
    // 300 - 100, and the row of 10 June must stay out of the figures until that day is asked for.
    row(QStringLiteral("2017-06-01"), 500, 0);
    row(QStringLiteral("2017-06-03"), 0, 200);
    row(QStringLiteral("2017-06-09"), 300, 0);
    row(QStringLiteral("2017-06-09"), 0, 100);
    row(QStringLiteral("2017-06-10"), 999, 0);
  }
  db::Database &db() { return fx.db(); }
  // ASSERT_TRUE works only in a function returning void, and a failure leaves this helper, not the
  // test that relies on it.
  void account(const QString &kind, const QString &code, const QString &name, double adjusted,
               const QString &enabled) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 日记账启用期初余额, "
                                 "对账单启用期初余额, 日记账调整后余额, 启用日期, 启用) "
                                 "VALUES (?,?,?,0,0,?,'2017-01-01',?)"),
                  {kind, code, name, adjusted, enabled}));
  }
  // A zero amount is stored as NULL, so every seeded row has one side filled and the sums must
  // cope with NULL on the other.
  void row(const QString &date, double debit, double credit) {
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 借方金额, 贷方金额) "
                       "VALUES ('现金日记账', '1001', 2017.06, ?, ?, ?)"),
        {date, debit ? QVariant(debit) : QVariant(), credit ? QVariant(credit) : QVariant()}));
  }
  test::AccountSetFixture fx;
};

TEST_F(CashCountTest, FiguresOfTheDayAndTheDifference) {
  CashCount count(db());
  EXPECT_EQ(count.accounts(),
            (QStringList{QStringLiteral("1001 - 现金户"), QStringLiteral("1003 - 备用金")}));
  auto f = count.figures(QStringLiteral("1001"), QDate(2017, 6, 9));
  ASSERT_TRUE(f);
  // 1,000 + 500 - 200, from the rows dated before the day.
  EXPECT_DOUBLE_EQ(f->previous, 1300);
  EXPECT_DOUBLE_EQ(f->debit, 300);
  EXPECT_DOUBLE_EQ(f->credit, 100);
  // 1,300 + 300 - 100; the 999 of the next day is not in it.
  EXPECT_DOUBLE_EQ(f->closing, 1500);
  // No rows: the adjusted balance on both ends, nothing on the day.
  f = count.figures(QStringLiteral("1003"), QDate(2017, 6, 9));
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->previous, 50);
  EXPECT_DOUBLE_EQ(f->closing, 50);
  EXPECT_DOUBLE_EQ(f->debit, 0);
  // An unknown account code gives an empty result instead of zeros.
  EXPECT_FALSE(count.figures(QStringLiteral("7777"), QDate(2017, 6, 9)));

  // The difference is the count less the book balance: 1,480 - 1,500 = -20.00. It is blank when
  // the two agree, and also when the count is empty or not a number. Thousands separators are
  // optional.
  const struct {
    const char *counted;
    const char *difference;
  } cases[] = {{"1,480.00", "-20.00"}, {"1480", "-20.00"}, {"1,500.00", ""}, {"1500", ""},
               {"1,600.50", "100.50"}, {"", ""},           {"abc", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(CashCount::difference(QString::fromUtf8(c.counted), QStringLiteral("1,500.00")),
              QString::fromUtf8(c.difference))
        << c.counted;
}

TEST_F(CashCountTest, WindowFillsTheJournalRowAndKeepsTheCountedAmount) {
  test::ScriptedUi ui;
  ui.setToday(QDate(2017, 6, 9));
  FrmCashier_CashCount w(db());
  w.show();
  EXPECT_EQ(w.dateField()->date(), QDate(2017, 6, 9));
  // cell takes the column first and counts rows from one, so these are columns 1 to 4 of the
  // journal's row: previous balance, debit, credit, closing balance.
  const QStringList journal = {w.cell(1, 2), w.cell(2, 2), w.cell(3, 2), w.cell(4, 2)};
  EXPECT_EQ(journal, (QStringList{QStringLiteral("1,300.00"), QStringLiteral("300.00"),
                                  QStringLiteral("100.00"), QStringLiteral("1,500.00")}));
  w.setCounted(QStringLiteral("1,480.00"));
  EXPECT_EQ(w.cell(4, 3), QStringLiteral("-20.00"));
  test::grabWidget(&w, QStringLiteral("cashier_cash_count"));
  w.setCounted(QString());
  EXPECT_EQ(w.cell(4, 3), QString());
  w.setCounted(QStringLiteral("1,480.00"));
  // Another day refills row 2 and leaves the count and difference.
  w.dateField()->setDate(QDate(2017, 6, 10));
  // The 9 June balance of 1,500 plus the 999 received on the 10th.
  EXPECT_EQ(w.cell(4, 2), QStringLiteral("2,499.00"));
  EXPECT_EQ(w.cell(4, 1), QStringLiteral("1,480.00"));
  EXPECT_EQ(w.cell(4, 3), QStringLiteral("-20.00"));
}

// The worked example typed as a clerk types it: a click on 现金实盘数's
// cell, the amount, Enter. F2 and a double-click open the editor too; the
// figures under it take no input.
TEST_F(CashCountTest, TheCountedAmountIsTypedIntoItsCell) {
  test::ScriptedUi ui;
  ui.setToday(QDate(2017, 6, 9));
  FrmCashier_CashCount w(db());
  w.show();
  w.activateWindow();
  // Without an active window there is no focus widget to send the keys to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  SheetView *grid = w.grid();
  // The model is addressed by row and then column, with rows from zero: its (0, 4) is the window's
  // cell(4, 1), the counted amount.
  auto cellRect = [grid](int row, int column) { return grid->visualRect(grid->model()->index(row, column)); };
  // Keys go where the keyboard focus is, as they do for a clerk.
  auto type = [](const QString &text) {
    for (QChar c : text)
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  };
  auto press = [](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QApplication::processEvents(); // the editor commits through a queued call
  };

  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(0, 4).center());
  type(QStringLiteral("1480"));
  press(Qt::Key_Return);
  EXPECT_TRUE(w.isVisible()); // Enter ends the cell's editing, not the window
  // The typed text is kept as it is, without separators or decimals.
  EXPECT_EQ(w.cell(4, 1), QStringLiteral("1480"));
  EXPECT_EQ(w.cell(4, 3), QStringLiteral("-20.00"));

  // F2 edits the count again.
  grid->setCurrentIndex(grid->model()->index(0, 4));
  press(Qt::Key_F2);
  // The focus leaving the grid shows that F2 has opened an editor.
  ASSERT_NE(QApplication::focusWidget(), grid);
  // Selects the old amount, so that typing replaces it instead of adding to it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  type(QStringLiteral("1500"));
  press(Qt::Key_Return);
  EXPECT_EQ(w.cell(4, 1), QStringLiteral("1500"));
  EXPECT_EQ(w.cell(4, 3), QString());

  // A double-click and typing on the journal's balance change nothing.
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellRect(1, 4).center());
  type(QStringLiteral("9"));
  press(Qt::Key_Return);
  EXPECT_EQ(w.cell(4, 2), QStringLiteral("1,500.00"));
}

TEST_F(CashCountTest, WithoutAnEnabledCashAccountTheWindowSaysSoAndCloses) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账户管理 SET 启用 = ''")));
  test::ScriptedUi ui;
  // Queued before the window is built, so the answer is ready whenever the message comes up.
  ui.answer(MsgAnswer::Ok);
  FrmCashier_CashCount w(db());
  w.show();
  EXPECT_EQ(ui.lastMessage().text,
            QStringLiteral("已有账户尚未启用：请在账户管理中选中该账户，点击“启用”。"));
  EXPECT_EQ(w.cell(4, 2), QString());
}

} // namespace
} // namespace tq::cashier
