// What a closed month's books show stays as it was, whatever the clerk
// enters after the close: accounts, opening balances and rows alike.
#include "cashier/account_books.h"
#include "cashier/account_editor.h"
#include "cashier/journal_entry.h"

#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace tq::cashier {
namespace {

// Compares a closed month's books, rendered as plain text, before and after data is entered
// through the real editors. periods, account and row seed the account set with direct SQL, so
// setup can place data in months the editors refuse. book flattens one loaded book into lines and
// monthBooks joins many of them into one string, so a change in a single cell makes the comparison
// fail. Seeding has to finish before the first snapshot is taken. Message boxes are answered from
// the scripted ui, whose answers are queued before the call that shows the box.
class ClosedBooksTest : public ::testing::Test {
protected:
  db::Database &db() { return fx.db(); }
  void periods(const QString &start, const QString &current) {
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test runs on.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间=?, 当前期间=?"), {start, current}));
  }
  void account(const QString &kind, const QString &code, double journal, double statement,
               const QString &start) {
    // The account goes in already enabled ('√'), so it counts without passing through
    // enableAccount.
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 币别, 日记账启用期初余额, "
                       "对账单启用期初余额, 启用日期, 启用) VALUES (?,?,'户','人民币',?,?,?,'√')"),
        {kind, code, journal, statement, start}));
  }
  void row(const QString &window, const QString &code, const QString &date, QVariant debit, QVariant credit) {
    // The period is the date's year and month read as a number: 2026-12-05 gives 2026.12, while an
    // October date gives "2026.10", stored as 2026.1 and still distinct from January's 2026.01. A
    // null QVariant leaves the unused amount side NULL. Rows go in audited and posted.
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 借方金额, 贷方金额, 审核, "
                       "过账) VALUES (?,?,?,?,?,?,'√','√')"),
        {window, code, QDate::fromString(date, Qt::ISODate).toString(QStringLiteral("yyyy.MM")).toDouble(),
         date, debit, credit}));
  }
  // One book as text, row by row.
  QString book(const QString &caption, const BookParams &p) {
    AccountBooks b(db());
    b.caption = caption;
    b.params = p;
    // A failed load becomes text too, so a book that loaded before an entry and no longer does
    // shows up as a difference.
    if (!b.AddTable())
      return caption + QStringLiteral(": not loaded");
    QStringList out{caption + QLatin1Char(' ') + p.MyAcc};
    for (int r = 0; r < b.rowCount(); ++r) {
      QStringList cells;
      // Columns count from 1 up to and including columnCount, whereas rows count from 0.
      for (int c = 1; c <= b.columnCount(); ++c)
        cells << b.text(r, c);
      out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
  }
  // Every book of the month that ends on `last`, for the accounts named.
  // `statements`: the accounts whose adjustment statement and long-outstanding
  // items are shown too.
  QString monthBooks(const QDate &last, const QStringList &cash, const QStringList &bank,
                     const QStringList &statements = {}) {
    // The day inside the month is eleven days before its end: 20 December for 31 December, 20
    // October for 31 October. The latter is also the date of the October rows tried below, so one
    // that slipped in would fall on the very day the daily reports are drawn for.
    const QDate first(last.year(), last.month(), 1), day = last.addDays(-11);
    const QString f = first.toString(Qt::ISODate), l = last.toString(Qt::ISODate),
                  d = day.toString(Qt::ISODate);
    QStringList out;
    auto params = [](const QString &acc, const QString &b, const QString &e, const QString &c1) {
      BookParams p;
      p.MyAcc = acc;
      p.MyAcc2 = QStringLiteral("9999");
      p.BeginDate = b;
      p.EndDate = e;
      p.c1 = c1;
      p.C2 = p.C3 = p.C4 = QStringLiteral("TRUE");
      return p;
    };
    // The daily reports get no account, only the day.
    for (const QString &caption :
         {QStringLiteral("现金日报表"), QStringLiteral("银行存款日报表"), QStringLiteral("银行对账日报表")})
      out << book(caption, params({}, d, {}, {}));
    // The account range 1 to 9999 takes in the four-digit codes used here, so a newly added
    // account is within the report's reach.
    out << book(QStringLiteral("资金月报表"), params(QStringLiteral("1"), f, l, {}));
    for (const QString &acc : cash)
      out << book(QStringLiteral("现金日记账"), params(acc, f, l, QStringLiteral("TRUE")));
    for (const QString &acc : bank)
      out << book(QStringLiteral("银行日记账"), params(acc, f, l, QStringLiteral("TRUE")))
          << book(QStringLiteral("银行对账单"), params(acc, f, l, QStringLiteral("TRUE")));
    // An account named only in statements gets these reports but no journal or bank statement of
    // its own.
    for (const QString &acc : bank + statements) {
      out << book(QStringLiteral("银行存款余额调节表"), params(acc, d, {}, QStringLiteral("TRUE")))
          << book(QStringLiteral("银行存款余额调节表"), params(acc, l, {}, QStringLiteral("TRUE")))
          << book(QStringLiteral("长期未达账"), params(acc, l, QStringLiteral("0"), QStringLiteral("True")))
          << book(QStringLiteral("长期未达账"), params(acc, l, QStringLiteral("0"), QStringLiteral("False")));
    }
    return out.join(QStringLiteral("\n\n"));
  }
  // GoogleTest builds a new fixture object for each test, so neither test sees the other's
  // accounts or rows.
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

// November and December closed (current period January). A new account with
// 800.00, added through the editor and enabled in the account list: starting
// in a closed month it is refused, starting in January it is taken, and in
// every case the closed December's reports read as before.
TEST_F(ClosedBooksTest, AnAccountAddedAfterTheCloseLeavesTheClosedMonthsReports) {
  periods(QStringLiteral("2026年11月"), QStringLiteral("2027年01月"));
  account(QStringLiteral("现金"), QStringLiteral("1001"), 5000, 0, QStringLiteral("2026-11-01"));
  account(QStringLiteral("银行存款"), QStringLiteral("1002"), 20000, 20000, QStringLiteral("2026-11-01"));
  row(QStringLiteral("现金日记账"), QStringLiteral("1001"), QStringLiteral("2026-12-05"), 300, QVariant());
  row(QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2026-12-06"), QVariant(), 200);
  const QDate december(2026, 12, 31);
  // Only the ending of the message is compared, as the text before it is left open.
  const QString closed = QStringLiteral("已结账，不能再新增、修改或删除该期间的数据！");
  struct Case {
    const char *kind;
    const char *start;
    bool taken;
  };
  const Case cases[] = {
      {"现金", "2026-11-01", false},     {"现金", "2026-12-01", false},     {"现金", "2027-01-01", true},
      {"银行存款", "2026-11-01", false}, {"银行存款", "2026-12-01", false}, {"银行存款", "2027-01-01", true},
  };
  int made = 0;
  for (const Case &c : cases) {
    // A refused case uses up its code as well: cash gets 1003 to 1005 and bank 1006 to 1008, so
    // the accounts taken are 1005 and 1008.
    const QString kind = QString::fromUtf8(c.kind), code = QString::number(1003 + made++);
    SCOPED_TRACE(std::string(c.kind) + " from " + c.start);
    // Taken anew for each case, because the text contains the case's own account code. At this
    // point the account does not exist yet.
    const QString before = monthBooks(december, {QStringLiteral("1001")}, {QStringLiteral("1002")}, {code});
    AccountEditor e(db());
    e.caption = QStringLiteral("新增账户");
    e.AccItem = kind;
    // The fields are filled in after activate, so the case's values are the ones save sees.
    e.activate(QStringLiteral("2027年01月"));
    e.AccName = QStringLiteral("新户");
    e.AccNo = code;
    e.StartDate = QString::fromUtf8(c.start);
    e.R1 = QStringLiteral("800");
    if (kind == QStringLiteral("银行存款"))
      e.D1 = QStringLiteral("800");
    ui.clearRecords();
    // Only a refusal is expected to show a message here, so only then is an answer queued.
    if (!c.taken)
      ui.answer(MsgAnswer::Ok);
    EXPECT_EQ(e.save(), c.taken);
    if (c.taken) {
      AccountBooks list(db());
      list.caption = QStringLiteral("出纳初始数据");
      list.category = kind;
      ASSERT_TRUE(list.AddTable());
      // The row is found by code, not position; -1 stops the test before enableAccount gets a row
      // that does not exist.
      int at = -1;
      for (int r = 0; r < list.rowCount(); ++r)
        if (list.accountCode(r) == code)
          at = r;
      ASSERT_GE(at, 0);
      ui.answer(MsgAnswer::Ok);
      EXPECT_TRUE(list.enableAccount(at));
      EXPECT_EQ(ui.lastMessage().text, QStringLiteral("启用成功！"));
    } else {
      EXPECT_TRUE(ui.lastMessage().text.endsWith(closed)) << ui.lastMessage().text.toStdString();
    }
    // Checked after a refusal as well as after saving and enabling.
    EXPECT_EQ(monthBooks(december, {QStringLiteral("1001")}, {QStringLiteral("1002")}, {code}), before);
  }
  // January, open, counts the new accounts with their balances.
  BookParams jan;
  jan.BeginDate = QStringLiteral("2027-01-10");
  AccountBooks daily(db());
  daily.caption = QStringLiteral("现金日报表");
  daily.params = jan;
  ASSERT_TRUE(daily.AddTable());
  // Two cash accounts, 1001 and 1005: the refused 1003 and 1004 left nothing behind. Account 1005
  // has no rows, so its balance before 10 January is its opening 800.00.
  EXPECT_EQ(daily.rowCount(), 2);
  EXPECT_EQ(daily.text(1, daily.columnOf(QStringLiteral("上日余额"))), QStringLiteral("800.00"));
}

// October closed (current period November), the cashier starting in October.
// Rows of every kind of entry dated before the start, in October and in
// November: those October's books count are refused, the others saved, and
// October's books read as before whatever happened. An account first
// counted in November takes opening items dated before the start.
TEST_F(ClosedBooksTest, RowsEnteredAfterTheCloseLeaveTheClosedMonthsBooks) {
  periods(QStringLiteral("2026年10月"), QStringLiteral("2026年11月"));
  account(QStringLiteral("现金"), QStringLiteral("1001"), 5000, 0, QStringLiteral("2026-10-01"));
  account(QStringLiteral("银行存款"), QStringLiteral("1002"), 22964.5, 22964.5, QStringLiteral("2026-10-01"));
  // Starts in the open month, yet its October books are part of the snapshot too, so opening items
  // saved for it must not surface there.
  account(QStringLiteral("银行存款"), QStringLiteral("1003"), 1000, 1000, QStringLiteral("2026-11-01"));
  row(QStringLiteral("现金日记账"), QStringLiteral("1001"), QStringLiteral("2026-10-08"), 100, QVariant());
  row(QStringLiteral("银行日记账"), QStringLiteral("1002"), QStringLiteral("2026-10-09"), 400, QVariant());
  row(QStringLiteral("银行对账单"), QStringLiteral("1002"), QStringLiteral("2026-10-12"), QVariant(), 400);
  const QDate october(2026, 10, 31);
  const QStringList cash{QStringLiteral("1001")}, bank{QStringLiteral("1002"), QStringLiteral("1003")};
  // One snapshot serves all cases: rows saved by earlier cases stay in the database and must still
  // not show in October.
  const QString closedBooks = monthBooks(october, cash, bank);
  // The message names October even for rows dated in September, since a date before the start
  // counts in the first month's books.
  const QString refusal = QStringLiteral("第1行：2026年10月已结账，不能再新增、修改或删除该期间的数据！");
  struct Case {
    const char *caption;
    const char *account;
    const char *date;
    bool saved;
  };
  // The same date can go either way: 2026-09-30 is refused for 1002, which October counts, and
  // saved for 1003, which starts in November. For 1003 a date inside October itself is still
  // refused.
  const Case cases[] = {
      {"现金日记账录入", "1001", "2026-09-20", false},
      {"现金日记账录入", "1001", "2026-10-20", false},
      {"现金日记账录入", "1001", "2026-11-02", true},
      {"银行日记账录入", "1002", "2026-09-20", false},
      {"银行日记账录入", "1002", "2026-10-20", false},
      {"银行日记账录入", "1002", "2026-11-02", true},
      {"银行对账单录入", "1002", "2026-09-20", false},
      {"银行对账单录入", "1002", "2026-10-20", false},
      {"银行对账单录入", "1002", "2026-11-02", true},
      {"银行期初未达账录入", "1002", "2026-09-30", false},
      {"企业期初未达账录入", "1002", "2026-09-30", false},
      {"企业期初未达账录入", "1003", "2026-09-30", true},
      {"银行期初未达账录入", "1003", "2026-09-30", true},
      {"企业期初未达账录入", "1003", "2026-10-31", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " " + c.account + " " + c.date);
    JournalEntry e(db());
    e.caption = QString::fromUtf8(c.caption);
    e.MyAcc = QString::fromUtf8(c.account);
    e.userName = QStringLiteral("张三");
    e.load();
    e.addRow();
    // Columns are looked up by name, so the test does not depend on where each kind of entry
    // places them.
    int date = -1, debit = -1;
    for (int col = 0; col < int(e.gridColumns().size()); ++col) {
      if (e.gridColumns().at(col).name == QStringLiteral("日期"))
        date = col;
      if (e.gridColumns().at(col).name == QStringLiteral("借方金额"))
        debit = col;
    }
    ASSERT_TRUE(date >= 0 && debit >= 0);
    e.dateEdited(0, date, QString::fromUtf8(c.date));
    e.finishTextEdit(0, debit, QStringLiteral("700"));
    // Makes sure the grid kept the typed date; otherwise the case would be testing another one.
    ASSERT_EQ(e.value(0, JournalEntry::Date).toDate(),
              QDate::fromString(QString::fromUtf8(c.date), Qt::ISODate));
    ui.clearRecords();
    // Both outcomes end in a message, success or refusal, so an answer is queued either way.
    ui.answer(MsgAnswer::Ok);
    EXPECT_EQ(e.saveCommand(), c.saved);
    EXPECT_EQ(ui.lastMessage().text, c.saved ? QStringLiteral("保存成功！") : refusal);
    EXPECT_EQ(monthBooks(october, cash, bank), closedBooks);
  }
}

} // namespace
} // namespace tq::cashier
