/*
 * Tests the pairing of bank journal rows with bank statement rows, first on Reconciliation itself
 * and then through its window and dialogs. A journal debit is matched with a statement credit of
 * the same amount, and a journal credit with a statement debit. A finished match is a √ stored in
 * 勾对, while a * is a mark kept in the loaded grids, which a reload drops. Manual tests therefore
 * insert rows, call load(), toggle marks by row index, run the command and read the tick back from
 * the database; automatic matching needs neither grids nor marks.
 */
#include "cashier/frm_cashier_bank_reconciliation.h"
#include "cashier/frm_cashier_reconcile_dialogs.h"
#include "cashier/reconciliation.h"

#include "platform/controls/sheet_view.h"
#include "platform/ui/window_routines.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>

#include <gtest/gtest.h>

// Being static, this helper is local to its translation unit and does not clash at link time with
// the same function in another test.
static void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

namespace tq::cashier {
namespace {

using G = Reconciliation::GridKind;

// Sets up two enabled bank accounts, June 2017 as both current period and date range, and account
// 1002 as the one being reconciled.
class ReconciliationTest : public ::testing::Test {
protected:
  void SetUp() override {
    // With the four extra conditions off, a pair needs the same account and opposite, equal
    // amounts; a test switches on the condition it is about.
    ASSERT_TRUE(db().exec(
        QStringLiteral("UPDATE 对账设置 SET 日期相同=0, 摘要相同=0, 结算方式相同=0, 结算号相同=0")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年06月'")));
    // Account 1003 is there so that tests can show its rows staying out of the work on 1002.
    for (const char *code : {"1002", "1003"})
      ASSERT_TRUE(
          db().exec(QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 日记账启用期初余额, "
                                   "对账单启用期初余额, 启用日期, 启用) VALUES ('银行存款', ?, ?, 0, 0, "
                                   "'2017-01-01', '√')"),
                    {QString::fromLatin1(code), QStringLiteral("户") + QString::fromLatin1(code)}));
    r.params.MyAcc = QStringLiteral("1002");
    r.params.BeginDate = QStringLiteral("2017-06-01");
    r.params.EndDate = QStringLiteral("2017-06-30");
    r.params.c1 = QStringLiteral("FALSE");
  }
  db::Database &db() { return fx.db(); }
  // An amount of 0 is stored as NULL, so a test that needs a stored 0 updates the row afterwards.
  // The period is 2017.06 whatever the date. EXPECT_TRUE is used because ASSERT_TRUE cannot stand
  // in a function that returns a value.
  qint64 row(const QString &window, const QString &date, double debit, double credit,
             const QString &code = QStringLiteral("1002"), const QVariant &methodNo = QVariant()) {
    EXPECT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 凭证字, 凭证号, "
                                 "摘要, 结算号, 借方金额, 贷方金额) VALUES (?,?,2017.06,?,?,?,'摘',?,?,?)"),
                  {window, code, date,
                   window == QStringLiteral("银行日记账") ? QVariant(QStringLiteral("记")) : QVariant(), 7,
                   methodNo, debit ? QVariant(debit) : QVariant(), credit ? QVariant(credit) : QVariant()}));
    return db().lastInsertId();
  }
  qint64 journal(const QString &date, double debit, double credit) {
    return row(QStringLiteral("银行日记账"), date, debit, credit);
  }
  qint64 statement(const QString &date, double debit, double credit) {
    return row(QStringLiteral("银行对账单"), date, debit, credit);
  }
  // Reads the stored tick and not the grid, so it also shows what changed since the last load(). A
  // NULL counts as not ticked.
  bool ticked(qint64 id) {
    return db().scalar(QStringLiteral("SELECT 勾对 FROM 出纳凭证 WHERE ID=?"), {id}).toString() ==
           QStringLiteral("√");
  }
  // Finds the grid index that toggleMark() takes, by the ID in column 0. It needs a load() after
  // the row was inserted, gives -1 for a row that is not loaded, and the index holds until the
  // next load().
  int rowOf(G kind, qint64 id) {
    const auto &g = r.grid(kind);
    for (int i = 0; i < g.rows.size(); ++i)
      if (g.rows.at(i).at(0).toLongLong() == id)
        return i;
    return -1;
  }
  test::AccountSetFixture fx;
  // Declared after fx because members are initialised in order of declaration and this one takes
  // its database from fx.
  Reconciliation r{fx.db()};
};

TEST_F(ReconciliationTest, GridsShowTheRangeWithTheirFields) {
  // The two rows stand on the first and last day of the range, so both ends count as inside; the
  // row of 1 July does not.
  const qint64 j = journal(QStringLiteral("2017-06-01"), 500, 0);
  const qint64 s = statement(QStringLiteral("2017-06-30"), 0, 500);
  // Puts a real 0 in place of the NULL: it too has to show as an empty cell and not as 0.00.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 借方金额=0 WHERE ID=?"), {s}));
  statement(QStringLiteral("2017-07-01"), 0, 9);
  const qint64 t = journal(QStringLiteral("2017-06-02"), 0, 1);
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 勾对='√' WHERE ID=?"), {t}));
  ASSERT_TRUE(r.load());
  const auto &sg = r.grid(G::Statement);
  ASSERT_EQ(sg.rows.size(), 1);
  EXPECT_EQ(sg.rows.at(0),
            (QStringList{QString::number(s), QString(), QStringLiteral("2017-06-30"), QStringLiteral("摘"),
                         QString(), QString(), QString(), QStringLiteral("500.00"), QString()}));
  const auto &jg = r.grid(G::Journal);
  ASSERT_EQ(jg.rows.size(), 1); // the ticked row is left out
  EXPECT_EQ(jg.rows.at(0).at(0), QString::number(j));
  // The cell joins 凭证字 and 凭证号, with an extra blank before the single digit.
  EXPECT_EQ(r.text(G::Journal, 0, jg.columnOf(QStringLiteral("凭证字号"))), QStringLiteral("记 -  7"));
  r.params.c1 = QStringLiteral("TRUE");
  ASSERT_TRUE(r.load());
  EXPECT_EQ(r.text(G::Journal, 1, 2), QStringLiteral("√"));
  // Toggling a ticked row first empties the cell and then marks it, so reaching the * takes two
  // calls.
  r.toggleMark(G::Journal, 1);
  EXPECT_EQ(r.text(G::Journal, 1, 2), QString());
  r.toggleMark(G::Journal, 1);
  EXPECT_EQ(r.text(G::Journal, 1, 2), QStringLiteral("*"));
  // A width dragged to 1200 twips is stored as 80 for the column's field.
  ASSERT_TRUE(r.setColumnWidth(G::Statement, 3, 1200));
  // A pixel is 15 twips at 96 dpi, hence 1200 / 15 = 80. The width is looked up by window and
  // field name, not by column number.
  EXPECT_EQ(db().scalar(QStringLiteral(
                            "SELECT 列宽 FROM 列属性 WHERE 所属窗体='银行对账单 - 银行对账' AND 列名='日期'"))
                .toDouble(),
            80);
}

TEST_F(ReconciliationTest, AutomaticMatchingTicksRowsWithOneCandidateEachOnItsOwn) {
  // One journal debit against two statement credits: each statement row has
  // one candidate and is ticked; the journal row has two and stays.
  const qint64 j = journal(QStringLiteral("2017-06-05"), 500, 0);
  const qint64 s1 = statement(QStringLiteral("2017-06-06"), 0, 500);
  const qint64 s2 = statement(QStringLiteral("2017-06-07"), 0, 500);
  // Another account's row is no candidate; a partner outside the range is
  // one but is not changed.
  row(QStringLiteral("银行对账单"), QStringLiteral("2017-06-06"), 0, 300, QStringLiteral("1003"));
  // Has one candidate, the July row. If the 300 of account 1003 counted as well, there would be
  // two and this row would stay unticked.
  const qint64 j2 = journal(QStringLiteral("2017-06-08"), 300, 0);
  const qint64 late = statement(QStringLiteral("2017-07-02"), 0, 300);
  // 0 against 0 is never a pair.
  const qint64 z1 = journal(QStringLiteral("2017-06-09"), 0, 0);
  // row() left NULL here; with a real 0 on both sides and the same date, nothing but the rule
  // against zero amounts keeps the two apart.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 借方金额=0 WHERE ID=?"), {z1}));
  const qint64 z2 = statement(QStringLiteral("2017-06-09"), 0, 0);
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 贷方金额=0 WHERE ID=?"), {z2}));
  // No load() comes before this: matching works on the stored rows.
  ASSERT_TRUE(r.autoMatch());
  EXPECT_TRUE(ticked(s1));
  EXPECT_TRUE(ticked(s2));
  EXPECT_FALSE(ticked(j));
  EXPECT_TRUE(ticked(j2));
  EXPECT_FALSE(ticked(late));
  EXPECT_FALSE(ticked(z1));
  EXPECT_FALSE(ticked(z2));
}

TEST_F(ReconciliationTest, AutomaticMatchingHonoursTheSettings) {
  const qint64 j = journal(QStringLiteral("2017-06-05"), 500, 0);
  const qint64 s = statement(QStringLiteral("2017-06-06"), 0, 500);
  // The rows are a day apart, 5 and 6 June, so the date condition alone rejects a pair whose
  // amounts agree.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 对账设置 SET 日期相同=-1")));
  ASSERT_TRUE(r.autoMatch());
  EXPECT_FALSE(ticked(j));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 对账设置 SET 日期相同=0, 结算号相同=-1")));
  ASSERT_TRUE(r.autoMatch());
  EXPECT_FALSE(ticked(j)); // both 结算号 NULL
  // Gives both rows the same number. The tick that follows shows that the missing numbers, and
  // nothing else, had held the pair back.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 结算号='A1'")));
  ASSERT_TRUE(r.autoMatch());
  EXPECT_TRUE(ticked(j));
  EXPECT_TRUE(ticked(s));
}

// The grids were read, then another clerk changed or deleted a journal row:
// 手工 checks the stored rows inside its transaction and ticks nothing.
TEST_F(ReconciliationTest, ManualMatchingRefusesWhenAnotherClerkChangedTheMarkedRows) {
  // A second connection to the same database file plays the other clerk, while r keeps the grids
  // it loaded earlier.
  db::Database other;
  ASSERT_TRUE(other.open(fx.path(), test::accountSetPassword()));
  struct Case {
    const char *what;
    const char *sql; // run by the other clerk on the journal row
  } cases[] = {{"amount changed", "UPDATE 出纳凭证 SET 贷方金额 = 400 WHERE ID = ?"},
               {"row deleted", "DELETE FROM 出纳凭证 WHERE ID = ?"}};
  for (const Case &c : cases) {
    const qint64 s = statement(QStringLiteral("2017-06-05"), 500, 0);
    const qint64 j = journal(QStringLiteral("2017-06-07"), 0, 500);
    ASSERT_TRUE(r.load());
    r.toggleMark(G::Statement, rowOf(G::Statement, s));
    r.toggleMark(G::Journal, rowOf(G::Journal, j));
    ASSERT_EQ(r.manualMismatch(), QString()); // balanced as the grids show
    // Runs between load() and tickMarked(). In the first case the stored credit becomes 400 while
    // the grid still shows 500, so checking the grids alone would let 500 be ticked against 400.
    ASSERT_TRUE(other.exec(QString::fromUtf8(c.sql), {j}));
    QString refusal;
    EXPECT_FALSE(r.tickMarked(&refusal)) << c.what;
    EXPECT_EQ(refusal, QStringLiteral("所选记录已被其他用户修改或删除，勾对的金额不再相等，请重新对账！"));
    // The statement row was not touched by the other clerk, yet it stays unticked too: the marked
    // rows are ticked together or not at all.
    EXPECT_FALSE(ticked(s)) << c.what;
    // Empties the table so that the next case has its own pair and no leftovers.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 出纳凭证")));
  }
}

// May 2017 is closed: its ticks stay as they are, whichever command would
// set or clear them, until 反结账; a pair reaching into May is left whole.
TEST_F(ReconciliationTest, TicksOfAClosedPeriodStay) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间='2017年01月'")));
  // The range now starts in May; otherwise the dates would leave the May rows out before the
  // closed period came into play.
  r.params.BeginDate = QStringLiteral("2017-05-01");
  const qint64 mayJ = journal(QStringLiteral("2017-05-20"), 100, 0);
  const qint64 mayS = statement(QStringLiteral("2017-05-21"), 0, 100);
  // This pair straddles the boundary, 30 May against 2 June. Ticking just the June half would
  // leave a tick with no partner.
  const qint64 crossJ = journal(QStringLiteral("2017-05-30"), 70, 0);
  const qint64 crossS = statement(QStringLiteral("2017-06-02"), 0, 70);
  const qint64 juneJ = journal(QStringLiteral("2017-06-10"), 50, 0);
  const qint64 juneS = statement(QStringLiteral("2017-06-11"), 0, 50);
  const QString refusal = QStringLiteral("2017年05月已结账，不能再新增、修改或删除该期间的数据！");

  QString closed;
  // Returns true even though pairs were skipped: the open June pair is still ticked, and the
  // closed month is reported through the argument.
  ASSERT_TRUE(r.autoMatch(&closed));
  EXPECT_EQ(closed, refusal);
  EXPECT_TRUE(ticked(juneJ) && ticked(juneS));
  for (qint64 id : {mayJ, mayS, crossJ, crossS})
    EXPECT_FALSE(ticked(id)) << id;

  ASSERT_TRUE(r.load());
  r.toggleMark(G::Journal, rowOf(G::Journal, crossJ));
  r.toggleMark(G::Statement, rowOf(G::Statement, crossS));
  QString why;
  // Manual ticking differs from automatic: one marked row in a closed month refuses the whole
  // command, including the row of 2 June.
  EXPECT_FALSE(r.tickMarked(&why));
  EXPECT_EQ(why, refusal);
  EXPECT_FALSE(ticked(crossS));

  // Ticked before May was closed: neither 取消 nor 全消 clears it.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 勾对='√' WHERE ID IN (?, ?)"), {mayJ, mayS}));
  r.params.c1 = QStringLiteral("TRUE"); // the grids show ticked rows too
  ASSERT_TRUE(r.load());
  r.toggleMark(G::Journal, rowOf(G::Journal, mayJ)); // its tick shown, then the mark
  r.toggleMark(G::Journal, rowOf(G::Journal, mayJ));
  // The variable is used again, and text left from the last refusal would satisfy the next
  // comparison by itself.
  why.clear();
  EXPECT_FALSE(r.untickMarked(&why));
  EXPECT_EQ(why, refusal);
  why.clear();
  EXPECT_FALSE(r.untickAll(&why));
  EXPECT_EQ(why, refusal);
  // The June row keeps its tick although June is open: 全消 over a range that holds ticks of a
  // closed month clears none of them.
  EXPECT_TRUE(ticked(mayJ) && ticked(juneJ));

  // 反结账 opens May again.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年05月'")));
  // With May as the current period, no row in the range lies in a closed month, so the same call
  // goes through.
  EXPECT_TRUE(r.untickAll());
  EXPECT_FALSE(ticked(mayJ));
}

TEST_F(ReconciliationTest, ManualMatchingComparesTheMarkedTotals) {
  const qint64 s1 = statement(QStringLiteral("2017-06-05"), 300, 0);
  const qint64 s2 = statement(QStringLiteral("2017-06-06"), 200, 0);
  const qint64 j = journal(QStringLiteral("2017-06-07"), 0, 500);
  ASSERT_TRUE(r.load());
  r.toggleMark(G::Statement, rowOf(G::Statement, s1));
  // One side is marked so far, giving 300 against 0. The statement's debit is set against the
  // journal's credit.
  EXPECT_EQ(r.manualMismatch(),
            QStringLiteral("银行对账单的借方金额为：300.00，银行日记账的贷方金额为：0.00，两者不相等！"));
  // Totals are compared, not single rows: 300 + 200 on the statement equals the one journal credit
  // of 500.
  r.toggleMark(G::Statement, rowOf(G::Statement, s2));
  r.toggleMark(G::Journal, rowOf(G::Journal, j));
  EXPECT_EQ(r.manualMismatch(), QString());
  ASSERT_TRUE(r.tickMarked());
  EXPECT_TRUE(ticked(s1) && ticked(s2) && ticked(j));

  const qint64 s3 = statement(QStringLiteral("2017-06-08"), 0, 1234.5);
  ASSERT_TRUE(r.load());
  r.toggleMark(G::Statement, rowOf(G::Statement, s3));
  // The other direction, statement credit against journal debit, has its own wording, and amounts
  // carry thousands separators.
  EXPECT_EQ(r.manualMismatch(),
            QStringLiteral("银行对账单的贷方金额为：1,234.50，银行日记账的借方金额为：0.00，两者不相等！"));

  // 取消 clears marked ticks; 全消 clears the range of the account only.
  r.params.c1 = QStringLiteral("TRUE");
  ASSERT_TRUE(r.load());
  r.toggleMark(G::Statement, rowOf(G::Statement, s1)); // "√" -> ""
  r.toggleMark(G::Statement, rowOf(G::Statement, s1)); // "" -> "*"
  ASSERT_TRUE(r.untickMarked());
  EXPECT_FALSE(ticked(s1));
  // This row is ticked as well but was not marked, so 取消 leaves it alone.
  EXPECT_TRUE(ticked(s2));
  const qint64 other =
      row(QStringLiteral("银行对账单"), QStringLiteral("2017-06-06"), 0, 1, QStringLiteral("1003"));
  // Its date lies inside the range, so the account is the one thing that protects this tick from
  // 全消.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 勾对='√' WHERE ID=?"), {other}));
  ASSERT_TRUE(r.untickAll());
  EXPECT_FALSE(ticked(s2) || ticked(j));
  EXPECT_TRUE(ticked(other));
}

TEST_F(ReconciliationTest, LayoutOfBothArrangementsAndTooSmall) {
  const auto side = Reconciliation::layout(15300, 9000, true);
  ASSERT_TRUE(side);
  // Both boxes are 7500 wide: the first ends at 90 + 7500 = 7590, the second starts 150 further on
  // at 7740 and ends at 15240, which leaves 60 of the 15300.
  EXPECT_EQ(side->at(0), QRect(90, 1315, 7500, 7620));
  EXPECT_EQ(side->at(1), QRect(7740, 1315, 7500, 7620));
  EXPECT_EQ(side->at(2), QRect(60, 210, 7380, 7365));
  const auto stacked = Reconciliation::layout(15300, 9000, false);
  ASSERT_TRUE(stacked);
  // Stacked boxes share the full width instead: 60 + 15180 = 15240, with the lower one ending at
  // 5205 + 3720 = 8925 of 9000.
  EXPECT_EQ(stacked->at(1), QRect(60, 5205, 15180, 3720));
  // A window too low or too narrow gives a result that tests false, so a caller has to check it
  // before using the rectangles.
  EXPECT_FALSE(Reconciliation::layout(15300, 1500, false));
  EXPECT_FALSE(Reconciliation::layout(300, 9000, true));
}

TEST_F(ReconciliationTest, WindowMarksMatchesAndIsGrabbedInBothArrangements) {
  test::ScriptedUi ui;
  journal(QStringLiteral("2017-06-05"), 500, 0);
  statement(QStringLiteral("2017-06-06"), 0, 500);
  const qint64 s = statement(QStringLiteral("2017-06-07"), 300, 0);
  journal(QStringLiteral("2017-06-08"), 0, 120);
  FrmCashier_BankReconciliation w(db());
  // The window has parameters of its own; they are set before loadGrids() so that the first load
  // already uses them.
  w.params() = r.params;
  w.params().c1 = QStringLiteral("TRUE");
  w.loadGrids();
  w.resize(1100, 620);
  w.show();
  SheetView *sg = w.grid(G::Statement);
  EXPECT_EQ(sg->sheet()->foreColor(0, 1), QColor(255, 0, 0));
  // Row 1 is the debit of 300 from 7 June. It has no partner in the journal, where the credit is
  // 120.
  w.toggleMark(G::Statement, 1);
  EXPECT_EQ(sg->sheet()->text(1, 1), QStringLiteral("*"));

  ui.answer(MsgAnswer::Ok);
  w.runCommand(QStringLiteral("手工"));
  EXPECT_EQ(ui.lastMessage().text,
            QStringLiteral("银行对账单的借方金额为：300.00，银行日记账的贷方金额为：0.00，两者不相等！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(sg->sheet()->text(1, 1), QStringLiteral("*")); // the marks stay
  EXPECT_FALSE(ticked(s));

  // The 500 pair is found without marks; the 300 and the 120 have no equal amount on the other
  // side.
  w.runCommand(QStringLiteral("自动"));
  EXPECT_EQ(sg->sheet()->text(0, 1), QStringLiteral("√"));
  EXPECT_EQ(sg->sheet()->text(1, 1), QString()); // reload drops the marks

  // arrange() goes by the stored settings, so the table is updated first. Of the two flags one is
  // set at a time.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 对账设置 SET 左右排列=-1, 上下排列=0")));
  w.arrange();
  EXPECT_LT(w.box(G::Statement)->geometry().right(), w.box(G::Journal)->geometry().left());
  test::grabWidget(&w, QStringLiteral("cashier_reconciliation_side_by_side"));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 对账设置 SET 左右排列=0, 上下排列=-1")));
  w.arrange();
  EXPECT_LT(w.box(G::Statement)->geometry().bottom(), w.box(G::Journal)->geometry().top());
  test::grabWidget(&w, QStringLiteral("cashier_reconciliation_stacked"));
}

// The amounts that matching compares stand whole in both grids of the
// window maximised in a main window of 1280 x 800, in both arrangements,
// with the shipped column widths.
TEST_F(ReconciliationTest, BothGridsShowTheirAmountsWithoutScrollingAt1280By800) {
  test::ScriptedUi ui;
  // Rows enough for the vertical scroll bar.
  for (int i = 0; i < 20; ++i)
    for (const auto &[debit, credit] : {std::pair{123456789.12, 0.0}, std::pair{0.0, 123456789.12}}) {
      // Each pass puts one debit and one credit row in both grids, so after 20 passes each grid
      // has 40 rows and wide amounts in both columns.
      journal(QStringLiteral("2017-06-05"), debit, credit);
      statement(QStringLiteral("2017-06-06"), debit, credit);
    }
  const auto storedWidths = [this] {
    return db().select(QStringLiteral("SELECT 所属窗体, 列名, 列宽 FROM 列属性 ORDER BY ID"))->values;
  };
  // Taken before the window exists, to compare with the widths stored after all the resizing.
  const auto before = storedWidths();
  QMainWindow main;
  auto *area = new QMdiArea;
  main.setCentralWidget(area);
  main.menuBar()->addMenu(QStringLiteral("文件"));
  main.statusBar()->showMessage(QStringLiteral("就绪"));
  main.resize(1280, 800);
  main.show();
  // Created with new because showInWorkspace() places it under a parent widget, which then owns
  // it.
  auto *w = new FrmCashier_BankReconciliation(db());
  w->params() = r.params;
  w->loadGrids();
  showInWorkspace(w, &main);
  // Lets pending layout and resize events run, as positions and widths read earlier would not be
  // final. The same holds after each arrange().
  QApplication::processEvents();
  // -1 sets a flag and 0 clears it; the other arrangement gets the opposite value in the same
  // update.
  for (int side : {-1, 0}) {
    SCOPED_TRACE(side ? "side by side" : "stacked");
    ASSERT_TRUE(
        db().exec(QStringLiteral("UPDATE 对账设置 SET 左右排列=?, 上下排列=?"), {side, side ? 0 : -1}));
    w->arrange();
    QApplication::processEvents();
    test::grabWidget(&main, side ? QStringLiteral("cashier_reconciliation_1280_side_by_side")
                                 : QStringLiteral("cashier_reconciliation_1280_stacked"));
    for (G kind : {G::Statement, G::Journal}) {
      SheetView *g = w->grid(kind);
      SCOPED_TRACE(kind == G::Statement ? "statement" : "journal");
      // The positions below are relative to the viewport, so they show what fits without scrolling
      // as long as the grid is not scrolled.
      EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
      for (const QString &name : {QStringLiteral("借方金额"), QStringLiteral("贷方金额")}) {
        int c = 0;
        // Finds the column by its header text. A name that is missing leaves c at columnCount(),
        // which the next assertion catches.
        while (c < g->sheet()->columnCount() && g->sheet()->headerText(c) != name)
          ++c;
        ASSERT_LT(c, g->sheet()->columnCount()) << name.toStdString();
        const int right = g->columnViewportPosition(c) + g->columnWidth(c);
        EXPECT_LE(right, g->viewport()->width()) << name.toStdString() << " width " << g->viewport()->width();
        // Whole inside the item view's text margins.
        const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
        // Fitting in the viewport is not enough: a column squeezed below its text would cut the
        // amount off. The margin is the style's focus margin plus one pixel on each side.
        EXPECT_GE(g->columnWidth(c),
                  g->fontMetrics().horizontalAdvance(QStringLiteral("123,456,789.12")) + margins);
      }
    }
  }
  EXPECT_EQ(storedWidths(), before); // what the screen gave up is not stored
  // Deleting the parent deletes the window with it, as Qt parents own their children.
  delete w->parentWidget();
}

TEST_F(ReconciliationTest, FilterAndSettingsDialogs) {
  test::ScriptedUi ui;
  FrmCashier_ReconcileFilter f(db());
  ASSERT_TRUE(f.start());
  EXPECT_EQ(f.beginField()->date(), QDate(2017, 6, 1)); // the account set's current period
  EXPECT_EQ(f.endField()->date(), QDate(2017, 6, 30));
  f.withTicked()->setChecked(false);
  // One day before the begin date of 1 June, so confirm() has to refuse and say why.
  f.endField()->setDate(QDate(2017, 5, 31));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(f.confirm());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("终止日期不能小于起始日期！"));
  // Equal dates are accepted: a range may be a single day.
  f.endField()->setDate(QDate(2017, 6, 1));
  ASSERT_TRUE(f.confirm());
  // The test never picks an account, so this is the one the dialog preselects.
  EXPECT_EQ(f.result().MyAcc, QStringLiteral("1002"));
  EXPECT_EQ(f.result().c1, QStringLiteral("FALSE"));
  test::grabWidget(&f, QStringLiteral("cashier_reconcile_filter"));
  // The dates show whole with air before the arrow.
  f.show();
  // The inner line edits get their real widths once the show and layout events have run.
  QApplication::processEvents();
  for (QDateEdit *d : {f.beginField(), f.endField()}) {
    const auto *edit = d->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 10) << edit->width();
  }

  FrmCashier_ReconcileSettings s(db());
  // Condition 1 is the summary and arrangement 0 is side by side, as the settings read back below
  // show.
  s.condition(1)->setChecked(true);
  s.arrangement(0)->setChecked(true);
  ASSERT_TRUE(s.confirm());
  const ReconcileSettings read = ReconcileSettings::read(db());
  EXPECT_TRUE(read.sameSummary && read.sideBySide);
  EXPECT_FALSE(read.sameDate || read.stacked);

  // The accounts still exist but none is enabled any more; start() then shows the message and
  // returns false, leaving nothing to choose from.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账户管理 SET 启用=''")));
  ui.answer(MsgAnswer::Ok);
  FrmCashier_ReconcileFilter empty(db());
  EXPECT_FALSE(empty.start());
  EXPECT_EQ(ui.lastMessage().text,
            QStringLiteral("已有账户尚未启用：请在账户管理中选中该账户，点击“启用”。"));
}

} // namespace
} // namespace tq::cashier
