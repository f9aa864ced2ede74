/*
 * Checks the cashier's books from the account and voucher tables up to the grid, the printout and
 * the exported workbook. A test writes accounts and rows, sets a caption and filter values on an
 * AccountBooks, calls AddTable and compares the cell texts; the later tests run commands on the
 * loaded rows and look at the grid, the tables or both. Message boxes and file dialogs take
 * prepared answers, so an answer has to be queued before the call that asks. The 当前期间 setting
 * decides which months count as closed, and some tests move it back to reopen a month.
 */
#include "cashier/account_books.h"

#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// Readable failures.
static void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

namespace tq::cashier {
namespace {

// googletest builds a new object of this class for each test, so rows and queued answers of one
// test do not reach the next. The expected figures below rest on the two accounts made in SetUp;
// changing their opening balances changes results in many tests.
class AccountBooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    // With the set started in March and now in May 2017, March and April are closed months. The
    // tests on refused changes depend on this gap.
    db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间='2017年03月', 当前期间='2017年05月'"));
    // The cash account opens with 100 in the journal, and the bank account with 0 in the journal
    // but 1000 in the statement. The bank's two sides differ on purpose: they cannot be enabled as
    // balanced, and their adjusted balances stay 1000 apart.
    account(QStringLiteral("现金"), QStringLiteral("1001"), QStringLiteral("现金户"), 100, 0);
    account(QStringLiteral("银行存款"), QStringLiteral("1002"), QStringLiteral("基本户"), 0, 1000);
  }
  db::Database &db() { return fx.db(); }
  // By default the account is enabled and starts on 1 March 2017, the first month of the set.
  // Passing QString() for the mark makes an account that is not enabled. The ASSERT inside leaves
  // this helper alone, not the calling test, which runs on after a failed insert.
  void account(const QString &kind, const QString &code, const QString &name, double journal,
               double statement, const QString &enabled = QStringLiteral("√"),
               const QString &start = QStringLiteral("2017-03-01")) {
    ASSERT_TRUE(db().exec(
        QStringLiteral(
            "INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 日记账启用期初余额, 对账单启用期初余额, "
            "启用日期, 启用) VALUES (?,?,?,?,?,?,?)"),
        {kind, code, name, journal, statement, start, enabled}));
  }
  // A cashier row; amounts 0 stand for none.
  void row(const QString &window, const QString &code, const QString &date, double debit, double credit,
           const QString &summary = QStringLiteral("摘"), const QVariant &ticked = QVariant()) {
    const QDate d = QDate::fromString(date, Qt::ISODate);
    // The period is stored as a number made from year and month, so May 2017 becomes 2017.05 and
    // October becomes 2017.1. Word and number of the voucher are the same for each row made here,
    // so rows of one day tie on the voucher and the amounts settle their order. An amount of 0 is
    // bound as Null, which is why such cells are expected empty.
    ASSERT_TRUE(db().exec(
        QStringLiteral(
            "INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 凭证字, 凭证号, 摘要, 借方金额, "
            "贷方金额, 勾对) VALUES (?,?,?,?,?,?,?,?,?,?)"),
        {window, code, d.toString(QStringLiteral("yyyy.MM")).toDouble(), date, QStringLiteral("记"), 1,
         summary, debit ? QVariant(debit) : QVariant(), credit ? QVariant(credit) : QVariant(), ticked}));
  }
  AccountBooks load(const QString &caption, const BookParams &p) {
    AccountBooks b(db());
    b.caption = caption;
    b.params = p;
    // EXPECT is needed here, since ASSERT returns without a value and does not compile in a
    // function that returns a book. A failed load is reported, and the caller still gets the book
    // to look at.
    EXPECT_TRUE(b.AddTable());
    return b;
  }
  // The flags must hold four letters, as the lambda reads positions 0 to 3. In the books tested
  // here they switch on, in order, the detail rows, 本日合计, 本期合计 and 本年累计: "FFTF" gives the opening
  // row and the period total, nothing else.
  static BookParams journal(const QString &acc, const QString &begin, const QString &end,
                            const QString &flags = QStringLiteral("TTTT")) {
    BookParams p;
    p.MyAcc = acc;
    p.BeginDate = begin;
    p.EndDate = end;
    auto f = [&](int i) {
      return flags.at(i) == QLatin1Char('T') ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    };
    p.c1 = f(0);
    p.C2 = f(1);
    p.C3 = f(2);
    p.C4 = f(3);
    return p;
  }
  // A column of the book as "text|text|...".
  static QString col(const AccountBooks &b, const QString &name) {
    // Rows count from 0 and columns from 1. An empty cell leaves nothing between its bars, so
    // "|10.00" is an empty first row and then 10.00. A book without rows and a book with one empty
    // cell both give an empty text, so check the row count as well where that matters.
    QStringList out;
    const int c = b.columnOf(name);
    for (int r = 0; r < b.rowCount(); ++r)
      out << b.text(r, c);
    return out.join(QLatin1Char('|'));
  }
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

// A time of day is dropped, and a month without a day becomes its first day, so 2017年06月 is 1
// June. Text that is no date gives an invalid QDate instead of some default day.
TEST(BookDateTest, FilterTextsBecomeDays) {
  EXPECT_EQ(bookDate(QStringLiteral("2017-03-05")), QDate(2017, 3, 5));
  EXPECT_EQ(bookDate(QStringLiteral("2017-03-05 14:22:01")), QDate(2017, 3, 5));
  EXPECT_EQ(bookDate(QStringLiteral("2017/3/5")), QDate(2017, 3, 5));
  EXPECT_EQ(bookDate(QStringLiteral("2017年06月")), QDate(2017, 6, 1));
  EXPECT_EQ(bookDate(QStringLiteral("2017年6月9日")), QDate(2017, 6, 9));
  EXPECT_FALSE(bookDate(QStringLiteral("x' OR 1=1 --")).isValid());
}

// The statement is kept from the bank's side, so credits raise the balance: 1000 opening plus 500
// credit is 1,500.00 贷, and the debit of 1500 brings it to 0.00, shown as 平. Both rows fall on one
// day with one voucher number; the row without a debit comes first.
TEST_F(AccountBooksTest, StatementRunsTheBankViewBalance) {
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-05-03"), 0, 500);
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-05-03"), 1500, 0);
  const AccountBooks b =
      load(QStringLiteral("银行对账单"), journal(QStringLiteral("1002"), QStringLiteral("2017-05-01"),
                                                 QStringLiteral("2017-05-31"), QStringLiteral("TFFF")));
  EXPECT_EQ(col(b, QStringLiteral("摘要")), QStringLiteral("年初余额|摘|摘"));
  EXPECT_EQ(col(b, QStringLiteral("借贷方向")), QStringLiteral("贷|贷|平"));
  EXPECT_EQ(col(b, QStringLiteral("余额")), QStringLiteral("1,000.00|1,500.00|0.00"));
  // The opening row is computed and has no voucher record behind it; its first column reads -1.
  EXPECT_EQ(b.text(0, 1), QStringLiteral("-1"));
  EXPECT_EQ(b.redColumn(), 2);
  ASSERT_EQ(b.spans().size(), 1);
  EXPECT_EQ(b.spans().first().first, 9);
  EXPECT_EQ(b.rowColor(0), QColor(241, 245, 240));
}

TEST_F(AccountBooksTest, OpeningRowLabelAndCountedRows) {
  // Bank journal: only rows from the start day (1 March) count; the cash
  // journal counts every earlier row.
  row(QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-02-10"), 70, 0);
  row(QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-04-10"), 30, 0);
  row(QStringLiteral("现金日记账"), QStringLiteral("1001"), QStringLiteral("2016-12-10"), 0, 40);
  // The bank journal starts from 0: the 70 of February lies before the account's start day and is
  // left out, the 30 of April counts. The cash journal takes 100 less the 40 of December 2016,
  // which gives 60.00. Beginning on the first of a month labels the row 年初余额, on another day 期初余额.
  // In the last case nothing counts yet, so the direction is 平 and the balance cell is empty, not
  // 0.00.
  struct Case {
    QString book, acc, begin, label, dir, balance;
  } cases[] = {
      {QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-05-01"),
       QStringLiteral("年初余额"), QStringLiteral("借"), QStringLiteral("30.00")},
      {QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-05-02"),
       QStringLiteral("期初余额"), QStringLiteral("借"), QStringLiteral("30.00")},
      {QStringLiteral("现金日记账"), QStringLiteral("1001"), QStringLiteral("2017-05-02 09:30:00"),
       QStringLiteral("期初余额"), QStringLiteral("借"), QStringLiteral("60.00")},
      {QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-03-01"),
       QStringLiteral("年初余额"), QStringLiteral("平"), QString()},
  };
  for (const Case &c : cases) {
    const AccountBooks b = load(c.book, journal(c.acc, c.begin, QStringLiteral("2017-05-31")));
    ASSERT_GE(b.rowCount(), 1) << c.begin.toStdString();
    EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("摘要"))), c.label) << c.begin.toStdString();
    // The third case begins with a time of day; the opening row shows the day without it.
    EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("日期"))), c.begin.left(10));
    EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("借贷方向"))), c.dir) << c.begin.toStdString();
    EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("余额"))), c.balance) << c.begin.toStdString();
  }
}

// The two months lie on both sides of a year's end, so one load shows the day, period and year
// totals closing twice. December's total rows come after its last detail row, before the first row
// of January.
TEST_F(AccountBooksTest, JournalTotalsOrderAndYearToDate) {
  const QString cash = QStringLiteral("现金日记账");
  row(cash, QStringLiteral("1001"), QStringLiteral("2016-12-31"), 10, 0, QStringLiteral("a"));
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-01-31"), 20, 0, QStringLiteral("b"));
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-01-31"), 0, 5, QStringLiteral("c"));
  const AccountBooks b =
      load(cash, journal(QStringLiteral("1001"), QStringLiteral("2016-12-05"), QStringLiteral("2017-01-31")));
  EXPECT_EQ(col(b, QStringLiteral("摘要")),
            QStringLiteral("期初余额|a|本日合计|本期合计|本年累计|c|b|本日合计|本期合计|本年累计"));
  EXPECT_EQ(col(b, QStringLiteral("日期")),
            QStringLiteral("2016-12-05|2016-12-31|2016-12-31|2016-12-31|2016-12-31|"
                           "2017-01-31|2017-01-31|2017-01-31|2017-01-31|2017-01-31"));
  // Same day: by voucher, then debit (c before b). The year-to-date of January starts again with the new
  // year.
  EXPECT_EQ(col(b, QStringLiteral("借方金额")),
            QStringLiteral("|10.00|10.00|10.00|10.00||20.00|20.00|20.00|20.00"));
  // Row c has the credit of 5, and January's three totals repeat it. In December nothing was
  // credited: the day and period totals leave the cell empty, while the year-to-date row writes
  // 0.00.
  EXPECT_EQ(col(b, QStringLiteral("贷方金额")), QStringLiteral("||||0.00|5.00||5.00|5.00|5.00"));
  // The balance runs 100 + 10 = 110, then 110 - 5 = 105 after c and 105 + 20 = 125 after b. A
  // total row takes over the balance of the detail row before it.
  EXPECT_EQ(col(b, QStringLiteral("余额")),
            QStringLiteral("100.00|110.00|110.00|110.00|110.00|105.00|125.00|125.00|125.00|125.00"));
  EXPECT_EQ(b.rowColor(3), QColor(255, 255, 218));
  EXPECT_EQ(b.redColumn(), 0);

  // Totals without detail rows repeat the opening balance.
  const AccountBooks t = load(cash, journal(QStringLiteral("1001"), QStringLiteral("2017-01-01"),
                                            QStringLiteral("2017-01-31"), QStringLiteral("FFTF")));
  EXPECT_EQ(col(t, QStringLiteral("摘要")), QStringLiteral("年初余额|本期合计"));
  // 110.00 is the opening 100 plus the 10 of December 2016. January's own movement of 20 and 5
  // would lead to 125.00 and is not in this balance, because the detail rows are switched off.
  EXPECT_EQ(col(t, QStringLiteral("余额")), QStringLiteral("110.00|110.00"));
}

// Summaries are free text, so a clerk may write the very words the book uses for its total rows.
// Such a row still has to count: 100 - 30 = 70, then 70 + 5 = 75, and the real day total repeats
// 75.
TEST_F(AccountBooksTest, ARowWhoseSummaryReadsLikeATotalStillMovesTheBalance) {
  const QString cash = QStringLiteral("现金日记账");
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-05-03"), 0, 30, QStringLiteral("本日合计"));
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-05-03"), 5, 0, QStringLiteral("本年累计"));
  const AccountBooks b = load(cash, journal(QStringLiteral("1001"), QStringLiteral("2017-05-01"),
                                            QStringLiteral("2017-05-31"), QStringLiteral("TTFF")));
  EXPECT_EQ(col(b, QStringLiteral("余额")), QStringLiteral("100.00|70.00|75.00|75.00"));
}

TEST_F(AccountBooksTest, OctoberPeriodTotalsEndOnTheLastOfOctober) {
  // 会计期间 2017.1 is October, not January.
  row(QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-10-15"), 9, 0);
  const AccountBooks b =
      load(QStringLiteral("银行日记账"), journal(QStringLiteral("1002"), QStringLiteral("2017-10-05"),
                                                 QStringLiteral("2017-10-20"), QStringLiteral("FFTT")));
  // The totals carry the last day of the month, 31 October, although the filter ends on the 20th.
  // The opening row keeps the day the filter begins.
  EXPECT_EQ(col(b, QStringLiteral("日期")), QStringLiteral("2017-10-05|2017-10-31|2017-10-31"));
  EXPECT_EQ(col(b, QStringLiteral("借方金额")), QStringLiteral("|9.00|9.00"));
}

// Account 1003 is not enabled, so its 100 appears nowhere and the report has one row. For 1001 the
// day begins with 100.00, two debits make 200.00, and it ends with 300.00. Without credits, both
// the credit amount and the credit count stay empty instead of showing 0.
TEST_F(AccountBooksTest, DailyReportsCountTheDay) {
  account(QStringLiteral("现金"), QStringLiteral("1003"), QStringLiteral("停用户"), 0, 0, QString());
  row(QStringLiteral("现金日记账"), QStringLiteral("1001"), QStringLiteral("2017-05-04"), 100, 0);
  row(QStringLiteral("现金日记账"), QStringLiteral("1001"), QStringLiteral("2017-05-04"), 100, 0);
  row(QStringLiteral("现金日记账"), QStringLiteral("1003"), QStringLiteral("2017-05-04"), 100, 0);
  BookParams p;
  p.BeginDate = QStringLiteral("2017-05-04");
  const AccountBooks cash = load(QStringLiteral("现金日报表"), p);
  ASSERT_EQ(cash.rowCount(), 1);
  EXPECT_EQ(col(cash, QStringLiteral("上日余额")), QStringLiteral("100.00"));
  EXPECT_EQ(col(cash, QStringLiteral("本日借方")), QStringLiteral("200.00"));
  EXPECT_EQ(col(cash, QStringLiteral("本日贷方")), QString());
  EXPECT_EQ(col(cash, QStringLiteral("借方笔数")), QStringLiteral("2"));
  EXPECT_EQ(col(cash, QStringLiteral("贷方笔数")), QString());
  EXPECT_EQ(col(cash, QStringLiteral("本日余额")), QStringLiteral("300.00"));
  EXPECT_EQ(cash.spans().size(), 2);
  EXPECT_EQ(cash.summaryColumn(), 0);

  // The statement report carries the opening statement balance as 贷.
  const AccountBooks st = load(QStringLiteral("银行对账日报表"), p);
  // Direction and balance are joined to check both in one comparison. No statement row exists, so
  // the 1000 from the account's opening passes through the day unchanged.
  EXPECT_EQ(col(st, QStringLiteral("借贷方向1")) + col(st, QStringLiteral("上日余额")),
            QStringLiteral("贷1,000.00"));
  EXPECT_EQ(col(st, QStringLiteral("借贷方向2")) + col(st, QStringLiteral("本日余额")),
            QStringLiteral("贷1,000.00"));
}

// The filter's days are widened to whole months: 15 March to 2 May is read as 1 March to 31 May.
// The 50 of February therefore goes into the opening balance, the 7 of 1 March and the 2 of 31 May
// count as movement, and the 1000 of June stays out: 50 + 7 - 2 = 55. The 1000 in the bank
// statement is no journal row and does not count.
TEST_F(AccountBooksTest, MonthlyReportTakesWholeMonthsAndTextCodes) {
  for (const char *code : {"10", "15", "2", "3"})
    account(QStringLiteral("现金"), QString::fromLatin1(code), QStringLiteral("户") + QLatin1String(code), 0,
            0);
  row(QStringLiteral("现金日记账"), QStringLiteral("10"), QStringLiteral("2017-02-28"), 50, 0);
  row(QStringLiteral("现金日记账"), QStringLiteral("10"), QStringLiteral("2017-03-01"), 7, 0);
  row(QStringLiteral("现金日记账"), QStringLiteral("10"), QStringLiteral("2017-05-31"), 0, 2);
  row(QStringLiteral("现金日记账"), QStringLiteral("10"), QStringLiteral("2017-06-01"), 1000, 0);
  row(QStringLiteral("银行对账单"), QStringLiteral("10"), QStringLiteral("2017-04-01"), 1000, 0);
  BookParams p;
  p.MyAcc = QStringLiteral("1");
  p.MyAcc2 = QStringLiteral("2");
  p.BeginDate = QStringLiteral("2017-03-15");
  p.EndDate = QStringLiteral("2017-05-02");
  const AccountBooks b = load(QStringLiteral("资金月报表"), p);
  // Codes are compared as text, not as numbers. From "1" to "2" this takes in 10, 1001, 1002 and
  // 15, in that order, and the upper bound itself; 3 lies beyond it.
  EXPECT_EQ(col(b, QStringLiteral("账户代码")), QStringLiteral("10|1001|1002|15|2"));
  EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("期初余额"))), QStringLiteral("50.00"));
  EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("本期借方"))), QStringLiteral("7.00"));
  EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("本期贷方"))), QStringLiteral("2.00"));
  EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("期末余额"))), QStringLiteral("55.00"));
  EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("贷方笔数"))), QStringLiteral("1"));
}

// Unticked rows are the items one side has and the other lacks. The statement has credits of 10,
// 20 and 30 (60 received by the bank), the journal has debits of 1 to 5 (15 received by the
// company) and a credit of 4 paid out. The ticked pair of 9 is in both balances and in neither
// list.
TEST_F(AccountBooksTest, AdjustmentStatementPlacesDetails) {
  const QString st = QStringLiteral("银行对账单"), jr = QStringLiteral("银行日记账");
  for (int i = 1; i <= 3; ++i)
    row(st, QStringLiteral("1002"), QStringLiteral("2017-04-0%1").arg(i), 0, 10 * i,
        QStringLiteral("E%1").arg(i));
  for (int i = 1; i <= 5; ++i)
    row(jr, QStringLiteral("1002"), QStringLiteral("2017-04-1%1").arg(i), i, 0, QStringLiteral("B%1").arg(i));
  row(jr, QStringLiteral("1002"), QStringLiteral("2017-04-20"), 0, 4, QStringLiteral("D1"));
  row(jr, QStringLiteral("1002"), QStringLiteral("2017-04-21"), 9, 0, QStringLiteral("ok"),
      QStringLiteral("√"));
  row(st, QStringLiteral("1002"), QStringLiteral("2017-04-21"), 0, 9, QStringLiteral("ok"),
      QStringLiteral("√"));
  BookParams p;
  p.MyAcc = QStringLiteral("1002");
  p.BeginDate = QStringLiteral("2017-04-30");
  p.c1 = QStringLiteral("FALSE");
  const AccountBooks s = load(QStringLiteral("银行存款余额调节表"), p);
  // The journal balance is 15 - 4 + 9 = 20, and adding the bank's 60 gives 80. On the bank's side,
  // 1069 + 15 - 4 gives 1080. The two results differ by the 1000 that is in the statement's
  // opening balance and not in the journal's.
  EXPECT_EQ(col(s, QStringLiteral("企业金额")), QStringLiteral("20.00|60.00|0.00|80.00"));
  // The statement balance in the company's terms: 1000 + 60 + 9.
  EXPECT_EQ(col(s, QStringLiteral("银行金额")), QStringLiteral("1,069.00|15.00|4.00|1,080.00"));
  EXPECT_EQ(s.headerRows(), 2);
  EXPECT_EQ(s.lowerHeader(8), QStringLiteral("日期"));
  EXPECT_EQ(s.upperHeader(2), QStringLiteral("企业未达账"));

  p.c1 = QStringLiteral("TRUE");
  // With the details shown, the items stand above the line that sums them. Both halves share the
  // grid's rows, so the shorter list is filled up with empty cells: three items on the left
  // against five on the right leave two blanks, and the lone D1 leaves one.
  const AccountBooks d = load(QStringLiteral("银行存款余额调节表"), p);
  EXPECT_EQ(col(d, QStringLiteral("企业项目")),
            QStringLiteral(
                "银行日记账余额|E1|E2|E3|||加：银行已收企业未收||减：银行已付企业未付|日记账调整后余额"));
  EXPECT_EQ(col(d, QStringLiteral("银行项目")),
            QStringLiteral("银行对账单余额|B1|B2|B3|B4|B5|加：企业已收银行未收|D1|"
                           "减：企业已付银行未付|对账单调整后余额"));
  EXPECT_EQ(d.text(1, d.columnOf(QStringLiteral("银行凭证字号"))), QStringLiteral("记 -  1"));
  // Row 6 is the first sum line and has a background colour; a detail row such as row 1 has none,
  // which shows as an invalid QColor.
  EXPECT_EQ(d.rowColor(6), QColor(250, 244, 239));
  EXPECT_FALSE(d.rowColor(1).isValid());
}

// A debit of 1500 against the opening credit of 1000 overdraws the account. This book has no
// direction column beside the amount, so the sign has to tell it: -500.00. The row is ticked, so
// it is in the balance but not among the open items.
TEST_F(AccountBooksTest, OverdrawnStatementReadsNegative) {
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-04-01"), 1500, 0,
      QStringLiteral("x"), QStringLiteral("√"));
  BookParams p;
  p.MyAcc = QStringLiteral("1002");
  p.BeginDate = QStringLiteral("2017-04-30");
  p.c1 = QStringLiteral("FALSE");
  const AccountBooks s = load(QStringLiteral("银行存款余额调节表"), p);
  EXPECT_EQ(col(s, QStringLiteral("银行金额")), QStringLiteral("-500.00|0.00|0.00|-500.00"));
}

// Thirty days before 31 March is 1 March. A row of that very day is not yet listed, the one of 28
// February is, and a ticked row is left out however old it is. The first load lists the journal's
// items, the second the statement's.
TEST_F(AccountBooksTest, LongOutstandingCutOff) {
  const QString jr = QStringLiteral("银行日记账");
  row(jr, QStringLiteral("1002"), QStringLiteral("2017-02-28"), 1, 0, QStringLiteral("old"));
  row(jr, QStringLiteral("1002"), QStringLiteral("2017-03-01"), 2, 0, QStringLiteral("cut"));
  row(jr, QStringLiteral("1002"), QStringLiteral("2017-01-01"), 3, 0, QStringLiteral("ticked"),
      QStringLiteral("√"));
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-01-02"), 4, 0,
      QStringLiteral("st"));
  BookParams p;
  p.MyAcc = QStringLiteral("1002");
  p.BeginDate = QStringLiteral("2017-03-31");
  // For this book the end date field carries the number of days as text, not a date.
  p.EndDate = QStringLiteral("30");
  p.c1 = QStringLiteral("True");
  EXPECT_EQ(col(load(QStringLiteral("长期未达账"), p), QStringLiteral("摘要")), QStringLiteral("old"));
  p.c1 = QStringLiteral("False");
  EXPECT_EQ(col(load(QStringLiteral("长期未达账"), p), QStringLiteral("摘要")), QStringLiteral("st"));
  // The days as the filter took them: full-width digits are those days.
  p.EndDate = QStringLiteral("３０");
  p.c1 = QStringLiteral("True");
  EXPECT_EQ(col(load(QStringLiteral("长期未达账"), p), QStringLiteral("摘要")), QStringLiteral("old"));
}

// Opening items are the rows dated before the account's start day, 1 March: the 500 of 28 February
// counts and the 800 of 1 March does not. The bank's 500 raises the journal side to 0 + 500, and
// the company's payment of 30 lowers the statement side to 1000 - 30 = 970.
TEST_F(AccountBooksTest, InitialDataSumsOpeningItemsAndHidesBankColumnsForCash) {
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-02-28"), 0, 500);
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-03-01"), 0, 800);
  row(QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-02-27"), 0, 30);
  AccountBooks b(db());
  b.caption = QStringLiteral("出纳初始数据");
  b.category = QStringLiteral("银行存款");
  ASSERT_TRUE(b.AddTable());
  EXPECT_EQ(col(b, QStringLiteral("银收企未收")), QStringLiteral("500.00"));
  EXPECT_EQ(col(b, QStringLiteral("企付银未付")), QStringLiteral("30.00"));
  EXPECT_EQ(col(b, QStringLiteral("银付企未付")), QString());
  EXPECT_EQ(col(b, QStringLiteral("日记账调整后余额")), QStringLiteral("500.00"));
  EXPECT_EQ(col(b, QStringLiteral("对账单调整后余额")), QStringLiteral("970.00"));
  EXPECT_TRUE(b.columnShown(5));
  EXPECT_TRUE(b.toolbar().contains(QStringLiteral("银行未达")));
  // The same book is loaded again after the category changes. Columns and toolbar have to follow
  // the new category, so nothing of the bank view may stay behind.
  b.category = QStringLiteral("现金");
  ASSERT_TRUE(b.AddTable());
  EXPECT_EQ(col(b, QStringLiteral("账户代码")), QStringLiteral("1001"));
  EXPECT_FALSE(b.columnShown(5));
  EXPECT_FALSE(b.columnShown(14));
  EXPECT_TRUE(b.columnShown(15));
  EXPECT_FALSE(b.toolbar().contains(QStringLiteral("银行未达")));

  AccountBooks items(db());
  items.caption = QStringLiteral("企业期初未达账");
  items.params.MyAcc = QStringLiteral("1002");
  ASSERT_TRUE(items.AddTable());
  EXPECT_EQ(col(items, QStringLiteral("贷方")), QStringLiteral("500.00"));
}

// One book object goes through three captions. Each AddTable has to replace the commands, spans
// and rows of the caption before it.
TEST_F(AccountBooksTest, CommandsAndUnknownCaption) {
  AccountBooks b(db());
  b.caption = QStringLiteral("资金月报表");
  b.params.MyAcc = QStringLiteral("1");
  b.params.MyAcc2 = QStringLiteral("9");
  b.params.BeginDate = b.params.EndDate = QStringLiteral("2017-05-01");
  ASSERT_TRUE(b.AddTable());
  EXPECT_FALSE(b.offersModify());
  EXPECT_TRUE(b.operations().isEmpty());
  b.caption = QStringLiteral("现金日记账");
  b.params = journal(QStringLiteral("1001"), QStringLiteral("2017-05-01"), QStringLiteral("2017-05-31"));
  ASSERT_TRUE(b.AddTable());
  EXPECT_TRUE(b.offersModify());
  EXPECT_TRUE(b.operations().contains(QStringLiteral("全部反过账")));
  EXPECT_EQ(b.spans().size(), 1);
  EXPECT_EQ(b.spans().first().first, 9);
  b.caption = QStringLiteral("没有这本账");
  // An unknown caption is no error: the load succeeds and leaves a book without rows.
  ASSERT_TRUE(b.AddTable());
  EXPECT_EQ(b.rowCount(), 0);
}

// The width is set in twips and stored divided by 15, so 1234 becomes about 82.27. Loading the
// book again multiplies it back, which is why both checks allow a small difference instead of
// asking for equality.
TEST_F(AccountBooksTest, ColumnWidthIsWrittenBack) {
  AccountBooks b =
      load(QStringLiteral("现金日记账"),
           journal(QStringLiteral("1001"), QStringLiteral("2017-05-01"), QStringLiteral("2017-05-31")));
  ASSERT_TRUE(b.setColumnWidth(3, 1234));
  EXPECT_NEAR(
      db().scalar(QStringLiteral("SELECT 列宽 FROM 列属性 WHERE 所属窗体='现金日记账' AND 列名='过账'"))
          .toDouble(),
      1234.0 / 15, 1e-9);
  b.AddTable();
  EXPECT_NEAR(b.column(3).widthTwips, 1234, 1e-6);
}

TEST_F(AccountBooksTest, PrintsEveryColumnButTheId) {
  AccountBooks b(db());
  b.caption = QStringLiteral("出纳初始数据");
  PreviewEngine engine;
  CurrentPrinter printer;
  ASSERT_TRUE(b.AddTable());
  b.params.AccName = QString();
  // The accounts are removed and the book loaded again, because printing goes by the loaded rows.
  // With none left, drawGrid tells the clerk and returns false.
  db().exec(QStringLiteral("DELETE FROM 账户管理"));
  ASSERT_TRUE(b.AddTable());
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.drawGrid(engine, printer));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("没发现可打印的内容！"));

  row(QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2017-05-03"), 5, 0);
  account(QStringLiteral("银行存款"), QStringLiteral("1002"), QStringLiteral("基本户"), 0, 0);
  b.caption = QStringLiteral("银行日记账");
  b.params = journal(QStringLiteral("1002"), QStringLiteral("2017-05-01"), QStringLiteral("2017-05-31"));
  b.params.AccName = QStringLiteral("1002 - 基本户");
  ASSERT_TRUE(b.AddTable());
  ASSERT_TRUE(b.drawGrid(engine, printer));
  EXPECT_EQ(engine.AccName, QStringLiteral("账户：1002 - 基本户"));
  EXPECT_EQ(engine.colHeaders().size(), 14);
  // The id column is left out of the headers and the cells alike. Five rows are loaded here, the
  // opening, the entry and three totals, so 70 cells are expected.
  EXPECT_EQ(engine.cells().size(), 14 * b.rowCount());
  EXPECT_EQ(engine.colHeaders().at(10).Text, QStringLiteral("余额"));
}

TEST_F(AccountBooksTest, ExportIsReadableWithMergedHeaders) {
  test::TempFolder folder;
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-04-01"), 0, 10,
      QStringLiteral("E"));
  BookParams p;
  p.MyAcc = QStringLiteral("1002");
  p.BeginDate = QStringLiteral("2017-04-30");
  p.c1 = QStringLiteral("TRUE");
  AccountBooks adj = load(QStringLiteral("银行存款余额调节表"), p);
  const QString adjPath = folder.path() + QStringLiteral("/adj.xls");
  // Two questions come up in this order: the file dialog takes the path, then the success message
  // takes the Ok.
  ui.answerSaveFile(adjPath).answer(MsgAnswer::Ok);
  ASSERT_TRUE(adj.exportToExcel());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("导出\"") + adjPath + QStringLiteral("\"成功！"));

  AccountBooks cash =
      load(QStringLiteral("现金日记账"),
           journal(QStringLiteral("1001"), QStringLiteral("2017-05-01"), QStringLiteral("2017-05-31")));
  // A name typed without the extension gets it.
  const QString cashPath = folder.path() + QStringLiteral("/cash.xls");
  ui.answerSaveFile(folder.path() + QStringLiteral("/cash")).answer(MsgAnswer::Ok);
  ASSERT_TRUE(cash.exportToExcel());
  ui.answerSaveFile(QString()); // cancelled: nothing written
  EXPECT_FALSE(cash.exportToExcel());

  // A separate reader opens the exported files, so the test does not rely on the program's own
  // idea of the format. It prints two lines for each workbook: the merged ranges, then the texts
  // of the first two rows. Joining them fails on a numeric cell, so those two rows must hold text.
  // The formatting option is needed because xlrd reports merged cells of an .xls file only with
  // it.
  const QString script = QStringLiteral(
      "import sys, xlrd\n"
      "for p in sys.argv[1:]:\n"
      "    b = xlrd.open_workbook(p, formatting_info=True)\n"
      "    s = b.sheet_by_index(0)\n"
      "    print(sorted(s.merged_cells))\n"
      "    print('|'.join(s.cell_value(r, c) for r in range(min(2, s.nrows)) for c in range(s.ncols)))\n");
  QProcess py;
  py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, adjPath, cashPath});
  ASSERT_TRUE(py.waitForFinished(30000));
  const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
  ASSERT_GE(out.size(), 4) << py.readAllStandardError().toStdString();
  // xlrd gives a range as first row, end row, first column, end column, the ends not included. The
  // upper header is thus merged over columns 0 to 4 for the company and 5 to 10 for the bank. The
  // covered cells still keep texts of their own, as the next check shows.
  EXPECT_EQ(out.at(0), QStringLiteral("[(0, 1, 0, 5), (0, 1, 5, 11)]"));
  EXPECT_EQ(
      out.at(1),
      QStringLiteral("企业未达账|企业日期|企业结算方式|企业结算号|企业金额|银行未达账|银行日期|银行凭证字号|"
                     "银行结算方式|银行结算号|银行金额|项目|日期|结算方式|结算号|金额|项目|日期|凭证字号|"
                     "结算方式|结算号|金额"));
  // Here one header row exists, and columns 7 and 8, direction and balance, share the heading 余额.
  // The second row read is therefore already the opening row.
  EXPECT_EQ(out.at(2), QStringLiteral("[(0, 1, 7, 9)]"));
  EXPECT_TRUE(
      out.at(3).startsWith(QStringLiteral("审核|过账|日期|凭证字号|摘要|借方金额|贷方金额|余额|余额|")));
  EXPECT_TRUE(out.at(3).contains(QStringLiteral("|年初余额|"))) << out.at(3).toStdString();
}

// The row of a book whose 摘要 is the text.
static int rowWith(const AccountBooks &b, const QString &summary) {
  const int c = b.columnOf(QStringLiteral("摘要"));
  // The first match wins, so tests that use this give each row a summary of its own.
  for (int r = 0; r < b.rowCount(); ++r)
    if (b.text(r, c) == summary)
      return r;
  return -1;
}

TEST_F(AccountBooksTest, DeleteAndChangeGuardsKeepAuditedRows) {
  const QString cash = QStringLiteral("现金日记账");
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-05-02"), 10, 0, QStringLiteral("done"));
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-05-03"), 20, 0, QStringLiteral("open"));
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-05-04"), 30, 0, QStringLiteral("late"));
  db().exec(QStringLiteral("UPDATE 出纳凭证 SET 审核='√' WHERE 摘要='done'"));
  // The book is loaded after the row "done" was audited, so that its mark is already in the grid.
  // The row "late" gets its mark after the load.
  AccountBooks b =
      load(cash, journal(QStringLiteral("1001"), QStringLiteral("2017-05-01"), QStringLiteral("2017-05-31")));
  const auto count = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证")).toInt(); };

  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.mayChange(rowWith(b, QStringLiteral("done")), false));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("凭证已审核，不能修改！"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.deleteRow(rowWith(b, QStringLiteral("done"))));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("凭证已审核，不能删除！"));
  EXPECT_FALSE(b.deleteRow(0)); // the opening row: nothing, no question
  // Cancel leaves the row in the table; the same call answered with Ok removes it.
  ui.answer(MsgAnswer::Cancel);
  EXPECT_FALSE(b.deleteRow(rowWith(b, QStringLiteral("open"))));
  EXPECT_EQ(count(), 3);
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.deleteRow(rowWith(b, QStringLiteral("open"))));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("确定删除该记录吗？"));
  EXPECT_EQ(count(), 2);
  // Audited in another window since the load: the delete leaves it.
  db().exec(QStringLiteral("UPDATE 出纳凭证 SET 审核='√' WHERE 摘要='late'"));
  // The grid still shows the row without a mark, so the question is asked and takes the first Ok;
  // the second closes the refusal. The mark therefore has to be read from the table when the row
  // is deleted, not from the loaded grid.
  ui.answer(MsgAnswer::Ok);
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.deleteRow(rowWith(b, QStringLiteral("late"))));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("凭证已审核，不能删除！"));
  EXPECT_EQ(count(), 2);
}

// April is closed (current period May): its rows are neither changed nor
// deleted from the book, with or without an audit mark, until 反结账.
TEST_F(AccountBooksTest, RowsOfAClosedPeriodAreNeitherChangedNorDeleted) {
  const QString cash = QStringLiteral("现金日记账");
  row(cash, QStringLiteral("1001"), QStringLiteral("2017-04-28"), 10, 0, QStringLiteral("april"));
  AccountBooks b =
      load(cash, journal(QStringLiteral("1001"), QStringLiteral("2017-04-01"), QStringLiteral("2017-05-31")));
  const QString refusal = QStringLiteral("2017年04月已结账，不能再新增、修改或删除该期间的数据！");
  for (bool forDelete : {false, true}) {
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(b.mayChange(rowWith(b, QStringLiteral("april")), forDelete));
    EXPECT_EQ(ui.lastMessage().text, refusal);
  }
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.deleteRow(rowWith(b, QStringLiteral("april"))));
  EXPECT_EQ(ui.messageTexts().last(), refusal); // no question first
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证")).toInt(), 1);
  // Moving the current period back to April reopens that month. The book is not loaded again, so
  // the command has to read the period when it runs; now it asks its question and deletes.
  db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年04月'"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.deleteRow(rowWith(b, QStringLiteral("april"))));
}

// March and April are closed (current period May). An account that carries
// figures there, an opening balance or a row of April, is neither enabled,
// disabled nor deleted, since the reports count enabled accounts only and a
// deleted one leaves its rows without an account; one that carries none is.
TEST_F(AccountBooksTest, AnAccountWithFiguresInAClosedMonthIsNeitherEnabledDisabledNorDeleted) {
  account(QStringLiteral("现金"), QStringLiteral("1003"), QStringLiteral("零用户"), 0, 0, QString());
  account(QStringLiteral("现金"), QStringLiteral("1004"), QStringLiteral("新户"), 0, 0, QString());
  row(QStringLiteral("现金日记账"), QStringLiteral("1003"), QStringLiteral("2017-04-28"), 10, 0);
  row(QStringLiteral("现金日记账"), QStringLiteral("1004"), QStringLiteral("2017-05-02"), 10,
      0); // the open month
  AccountBooks b(db());
  b.caption = QStringLiteral("出纳初始数据");
  b.category = QStringLiteral("现金");
  ASSERT_TRUE(b.AddTable());
  ASSERT_EQ(col(b, QStringLiteral("账户代码")), QStringLiteral("1001|1003|1004"));
  const QString march = QStringLiteral("2017年03月已结账，不能再新增、修改或删除该期间的数据！");
  const QString april = QStringLiteral("2017年04月已结账，不能再新增、修改或删除该期间的数据！");
  // The whole account table is read before and after the refused commands, so a change in a column
  // other than the mark would be noticed too.
  const auto table = [this] {
    return db().select(QStringLiteral("SELECT * FROM 账户管理 ORDER BY ID"))->values;
  };
  const auto before = table();

  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.disableAccount(0)); // 1001: opening balance 100
  EXPECT_EQ(ui.messageTexts(), QStringList{march}) << "refused before the question";
  // Both commands have to give the same refusal for 1003, which is not enabled and is held back by
  // its April row alone. The single Ok closes that message, so no question comes first.
  for (const auto &command : {&AccountBooks::enableAccount, &AccountBooks::deleteRow}) {
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE((b.*command)(1)); // 1003: a row of April
    EXPECT_EQ(ui.messageTexts(), QStringList{april});
  }
  EXPECT_EQ(table(), before);
  EXPECT_EQ(b.text(0, b.columnOf(QStringLiteral("启用"))), QStringLiteral("√"));

  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.enableAccount(2)); // 1004 counts in May only
  // Disabling asks first and reports afterwards, so it needs two answers where enabling needs one.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.disableAccount(2));

  // After 反结账 of April, March still holds 1001's opening balance.
  db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年04月'"));
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  // The row of 1003 now lies in an open month, so the account can go, though the entry made under
  // it is still there.
  EXPECT_TRUE(b.deleteRow(1));
  EXPECT_EQ(ui.messageTexts().first(), QStringLiteral("确定删除账户代码为\"1003\"的账户吗？"));
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.disableAccount(0));
  EXPECT_EQ(ui.messageTexts(), QStringList{march});
}

// March and April closed (current period May). The books count an enabled
// account's opening balance from its first month on, and every row: an
// account starting in May is enabled with its balance, one never enabled and
// without rows is deleted whatever its balance, and an enabled account with
// figures in March opens for a change (the editor keeps its figures) though
// it is neither deleted nor, for a change, disabled. One enabled without
// closed figures still asks to be disabled first.
TEST_F(AccountBooksTest, OnlyAccountsWithClosedFiguresStayAsTheyAre) {
  account(QStringLiteral("现金"), QStringLiteral("1005"), QStringLiteral("未用户"), 800, 0, QString());
  account(QStringLiteral("现金"), QStringLiteral("1006"), QStringLiteral("五月户"), 800, 0, QString(),
          QStringLiteral("2017-05-01"));
  AccountBooks b(db());
  b.caption = QStringLiteral("出纳初始数据");
  b.category = QStringLiteral("现金");
  ASSERT_TRUE(b.AddTable());
  // The commands below address accounts by these positions: 0 is 1001, 1 is 1005 and 2 is 1006.
  ASSERT_EQ(col(b, QStringLiteral("账户代码")), QStringLiteral("1001|1005|1006"));
  const QString march = QStringLiteral("2017年03月已结账，不能再新增、修改或删除该期间的数据！");

  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.enableAccount(1)); // its 800 would count from March
  EXPECT_EQ(ui.messageTexts(), QStringList{march});
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.enableAccount(2));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("启用成功！")});

  ui.clearRecords();
  EXPECT_TRUE(b.mayChange(0, false)); // 1001: its 100 in March, enabled
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  // The order matters: 1006 in row 2 was enabled a few lines above and is refused for a change
  // because of that, while 1001 in row 0 may be changed but not deleted.
  for (const auto &[r, forDelete, message] :
       {std::tuple{0, true, "账户已启用，不能删除！"}, std::tuple{2, false, "账户已启用，不能修改！"}}) {
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(b.mayChange(r, forDelete)) << r;
    EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8(message)});
  }

  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.deleteRow(1));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("确定删除账户代码为\"1005\"的账户吗？")});
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 账户管理 WHERE 账户代码='1005'")).toInt(), 0);
}

TEST_F(AccountBooksTest, MarkCommandsChangeTheRowsShown) {
  const QString bank = QStringLiteral("银行日记账");
  row(bank, QStringLiteral("1002"), QStringLiteral("2017-05-02"), 10, 0, QStringLiteral("a"));
  row(bank, QStringLiteral("1002"), QStringLiteral("2017-05-03"), 20, 0, QStringLiteral("b"));
  row(bank, QStringLiteral("1002"), QStringLiteral("2017-06-03"), 20, 0, QStringLiteral("june"));
  AccountBooks b =
      load(bank, journal(QStringLiteral("1002"), QStringLiteral("2017-05-01"), QStringLiteral("2017-05-31")));
  // The marks are read from the table in the order the rows were added, one place for each row
  // there, shown or not. The third place is June, which lies outside the filter.
  const auto marks = [this](const QString &column) {
    QStringList out;
    const auto rows = db().select(QStringLiteral("SELECT %1 FROM 出纳凭证 ORDER BY ID").arg(column));
    for (const auto &v : rows->values)
      out << v.at(0).toString();
    return out.join(QLatin1Char('|'));
  };
  ASSERT_TRUE(b.markRow(rowWith(b, QStringLiteral("a")), QStringLiteral("过账")));
  EXPECT_EQ(b.text(rowWith(b, QStringLiteral("a")), b.columnOf(QStringLiteral("过账"))), QStringLiteral("√"));
  // The opening row has no record to mark, so the command returns false and the table stays as it
  // is.
  EXPECT_FALSE(b.markRow(0, QStringLiteral("审核")));
  EXPECT_EQ(marks(QStringLiteral("过账")), QStringLiteral("√||"));
  ASSERT_TRUE(b.markAll(QStringLiteral("审核")));
  EXPECT_EQ(marks(QStringLiteral("审核")), QStringLiteral("√|√|")); // June is not shown
  // The command with 反 in front takes the mark away again: the √ set on row a is gone, and the
  // audit marks are another column.
  ASSERT_TRUE(b.markAll(QStringLiteral("反过账")));
  EXPECT_EQ(marks(QStringLiteral("过账")), QStringLiteral("||"));

  // Without detail rows nothing changes; the statement keeps its grid.
  AccountBooks t = load(bank, journal(QStringLiteral("1002"), QStringLiteral("2017-05-01"),
                                      QStringLiteral("2017-05-31"), QStringLiteral("FFTF")));
  // Having nothing to mark counts as success, so a false result is no sign of an empty book.
  ASSERT_TRUE(t.markAll(QStringLiteral("过账")));
  EXPECT_EQ(marks(QStringLiteral("过账")), QStringLiteral("||"));
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2017-05-04"), 5, 0,
      QStringLiteral("s"));
  AccountBooks s =
      load(QStringLiteral("银行对账单"),
           journal(QStringLiteral("1002"), QStringLiteral("2017-05-01"), QStringLiteral("2017-05-31")));
  // The cells are copied before the mark is set, so that the loop below can compare the grid
  // column by column. The table must have the new mark while the row shown stays the same.
  const QStringList before = [&] {
    QStringList out;
    for (int c = 1; c <= s.columnCount(); ++c)
      out << s.text(rowWith(s, QStringLiteral("s")), c);
    return out;
  }();
  ASSERT_TRUE(s.markRow(rowWith(s, QStringLiteral("s")), QStringLiteral("审核")));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 审核 FROM 出纳凭证 WHERE 摘要='s'")).toString(),
            QStringLiteral("√"));
  for (int c = 1; c <= s.columnCount(); ++c)
    EXPECT_EQ(s.text(rowWith(s, QStringLiteral("s")), c), before.at(c - 1));
}

TEST_F(AccountBooksTest, EnableComparesTheBankAdjustedBalances) {
  db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年03月'")); // no month closed
  AccountBooks b(db());
  b.caption = QStringLiteral("出纳初始数据");
  // SetUp makes enabled accounts, and an enabled one cannot be enabled again, so the marks are
  // cleared first.
  db().exec(QStringLiteral("UPDATE 账户管理 SET 启用=''"));
  // This account has 1000 on both sides and can be enabled, while 1002 has 0 against 1000 and
  // cannot.
  account(QStringLiteral("银行存款"), QStringLiteral("1003"), QStringLiteral("平衡户"), 1000, 1000,
          QString());
  b.category = QStringLiteral("银行存款");
  ASSERT_TRUE(b.AddTable());
  ASSERT_EQ(b.rowCount(), 2);
  const int enabled = b.columnOf(QStringLiteral("启用"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.enableAccount(0)); // 0.00 against 1,000.00
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("日记账和对账单调整后余额不平衡，不能启用！"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.enableAccount(1));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("启用成功！"));
  EXPECT_EQ(b.text(1, enabled), QStringLiteral("√"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 启用 FROM 账户管理 WHERE 账户代码='1003'")).toString(),
            QStringLiteral("√"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.enableAccount(1));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("账户代码\"1003\"已启用！"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(b.deleteRow(1));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("账户已启用，不能删除！"));
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.disableAccount(1));
  // The success message comes last, so the question is the one before it.
  EXPECT_EQ(ui.messageTexts().at(ui.messageTexts().size() - 2),
            QStringLiteral("确定停用账户代码\"1003\"吗？"));
  EXPECT_EQ(b.text(1, enabled), QString());
  // A deleted account leaves its rows.
  row(QStringLiteral("银行日记账"), QStringLiteral("1003"), QStringLiteral("2017-05-02"), 10, 0);
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.deleteRow(1));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("确定删除账户代码为\"1003\"的账户吗？"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 账户管理 WHERE 账户代码='1003'")).toInt(), 0);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE 账户代码='1003'")).toInt(), 1);

  // A cash account is enabled without any comparison.
  b.category = QStringLiteral("现金");
  // The cash account gets openings of 5 and 7, which would be refused for a bank account. It is
  // not enabled at this point, since its mark was cleared with the others above.
  db().exec(
      QStringLiteral("UPDATE 账户管理 SET 日记账启用期初余额=5, 对账单启用期初余额=7 WHERE 账户代码='1001'"));
  ASSERT_TRUE(b.AddTable());
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(b.enableAccount(0));
}

TEST_F(AccountBooksTest, TotalsAndCarryForwardAddUpToTheCent) {
  // Thirty receipts of 0.10 and ten payments of 0.30 come to exactly 平; two
  // imported amounts with a fraction of a cent count as the 12.35 each row
  // shows, in the day total as in the next month's opening balance.
  const QString cash = QStringLiteral("现金日记账");
  account(QStringLiteral("现金"), QStringLiteral("1009"), QStringLiteral("零用"), 0, 0);
  for (int i = 0; i < 30; ++i)
    row(cash, QStringLiteral("1009"), QStringLiteral("2017-05-03"), 0.1, 0);
  for (int i = 0; i < 10; ++i)
    row(cash, QStringLiteral("1009"), QStringLiteral("2017-05-04"), 0, 0.3);
  row(cash, QStringLiteral("1009"), QStringLiteral("2017-05-05"), 12.345, 0);
  row(cash, QStringLiteral("1009"), QStringLiteral("2017-05-05"), 12.345, 0);
  const AccountBooks may = load(cash, journal(QStringLiteral("1009"), QStringLiteral("2017-05-01"),
                                              QStringLiteral("2017-05-31"), QStringLiteral("TTTF")));
  // One opening row, 30 receipts, a day total, 10 payments, a day total, two entries, a day total
  // and the period total make 47 rows. The day totals are therefore rows 31, 42 and 45, and the
  // period total is row 46. Adding 0.1 thirty times in binary does not give exactly 3, so an
  // unrounded sum could miss 平 in row 42.
  ASSERT_EQ(may.rowCount(), 1 + 30 + 1 + 10 + 1 + 2 + 1 + 1);
  const int dir = may.columnOf(QStringLiteral("借贷方向")), bal = may.columnOf(QStringLiteral("余额"));
  EXPECT_EQ(may.text(42, dir) + may.text(42, bal), QStringLiteral("平0.00")); // 本日合计 of 4 May
  // Each 12.345 is rounded to 12.35 before adding, which gives 24.70; adding first would give
  // 24.69. The period total below has the 3.00 of receipts as well: 27.70.
  EXPECT_EQ(may.text(45, may.columnOf(QStringLiteral("借方金额"))), QStringLiteral("24.70"));
  EXPECT_EQ(may.text(46, may.columnOf(QStringLiteral("借方金额"))), QStringLiteral("27.70"));
  EXPECT_EQ(may.text(46, dir) + may.text(46, bal), QStringLiteral("借24.70"));

  const AccountBooks june =
      load(cash, journal(QStringLiteral("1009"), QStringLiteral("2017-06-01"), QStringLiteral("2017-06-30")));
  EXPECT_EQ(june.text(0, dir) + june.text(0, bal), QStringLiteral("借24.70"));
  BookParams p;
  p.BeginDate = QStringLiteral("2017-06-01");
  const AccountBooks daily = load(QStringLiteral("现金日报表"), p);
  // The cash report has a row for 1001 with its untouched 100.00 and one for 1009, whose carried
  // balance must agree with the journal's June opening.
  EXPECT_EQ(col(daily, QStringLiteral("上日余额")), QStringLiteral("100.00|24.70"));
}

} // namespace
} // namespace tq::cashier
