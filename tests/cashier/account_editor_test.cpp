#include "cashier/account_editor.h"

#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <functional>

namespace tq::cashier {
namespace {

class AccountEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // No month closed yet: balances and codes may still be set.
    db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间='2017年03月', 当前期间='2017年03月'"));
  }
  db::Database &db() { return fx.db(); }
  void addRow(const QString &window, const QString &date, QVariant debit, QVariant credit,
              const QString &code = QStringLiteral("1002")) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 日期, 借方金额, 贷方金额) "
                                 "VALUES (?,?,?,?,?)"),
                  {window, code, date, debit, credit}));
  }
  qint64 addAccount(const QString &code, const QString &kind = QStringLiteral("银行存款")) {
    db().exec(QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 币别, 日记账启用期初余额, "
                             "对账单启用期初余额, 启用日期) VALUES (?,?,?,?,?,?,?)"),
              {kind, code, QStringLiteral("工行"), QStringLiteral("人民币"), 1000.0, 1150.0,
               QStringLiteral("2017-03-01")});
    return db().lastInsertId();
  }
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

TEST_F(AccountEditorTest, OpeningItemsGiveTheAdjustedBalancesShownAndStored) {
  const qint64 id = addAccount(QStringLiteral("1002"));
  addRow(QStringLiteral("银行对账单"), QStringLiteral("2017-02-10"), QVariant(), 300.0);
  addRow(QStringLiteral("银行对账单"), QStringLiteral("2017-02-11"), 100.0, QVariant());
  addRow(QStringLiteral("银行日记账"), QStringLiteral("2017-02-12"), 50.0, QVariant());
  // From the start date on the rows are no opening items; another account's neither.
  addRow(QStringLiteral("银行对账单"), QStringLiteral("2017-03-01"), QVariant(), 999.0);
  addRow(QStringLiteral("银行日记账"), QStringLiteral("2017-02-12"), 77.0, QVariant(),
         QStringLiteral("1003"));

  AccountEditor e(db());
  e.ID = QString::number(id);
  e.caption = QStringLiteral("修改账户");
  e.activate(QStringLiteral("2017年05月"));
  EXPECT_EQ(QStringList({e.R1, e.R2, e.R3, e.R4}), QStringList({"1,000.00", "300.00", "100.00", "1,200.00"}));
  EXPECT_EQ(QStringList({e.D1, e.D2, e.D3, e.D4}), QStringList({"1,150.00", "50.00", "0.00", "1,200.00"}));
  EXPECT_EQ(e.StartDate, QStringLiteral("2017-03-01"));

  ASSERT_TRUE(e.save());
  const auto row =
      db().select(QStringLiteral("SELECT 日记账调整后余额, 对账单调整后余额, 账户代码 FROM 账户管理 "
                                 "WHERE ID=?"),
                  {id});
  EXPECT_DOUBLE_EQ(row->value(0, 0).toDouble(), 1200.0);
  EXPECT_DOUBLE_EQ(row->value(0, 1).toDouble(), 1200.0);
  EXPECT_EQ(row->value(0, 2).toString(), QStringLiteral("1002")); // its own code is no duplicate
}

// March is closed and the enabled 1002 carries its figures. While the
// dialog is open another copy adds an opening item and renames the account.
// A change of the account number alone writes the number: the name the other
// copy gave and the adjusted balances March had stay, and an untouched save
// writes nothing at all.
TEST_F(AccountEditorTest, AChangeOfAnAccountWithClosedFiguresWritesOnlyWhatTheClerkChanged) {
  db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年04月'"));
  const qint64 id = addAccount(QStringLiteral("1002"));
  db().exec(QStringLiteral("UPDATE 账户管理 SET 日记账启用期初余额=21500, 对账单启用期初余额=21500.004, "
                           "日记账调整后余额=21500, 对账单调整后余额=21500, 银行账号='6222 0001', "
                           "币别='英镑', 启用='√' WHERE ID=?"),
            {id});
  const auto stored = [&] {
    return db().select(QStringLiteral("SELECT * FROM 账户管理 WHERE ID=?"), {id})->values;
  };
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    AccountEditor e(db());
    e.ID = QString::number(id);
    e.caption = QStringLiteral("修改账户");
    e.activate(QStringLiteral("2017年04月"));
    if (!typed) { // the other copy: 银付企未付 100.00, and a new name
      addRow(QStringLiteral("银行对账单"), QStringLiteral("2017-02-10"), 100.0, QVariant());
      db().exec(QStringLiteral("UPDATE 账户管理 SET 账户名称='基本户' WHERE ID=?"), {id});
    }
    auto expected = stored();
    if (typed)
      e.K2 = QStringLiteral("6222 0009");
    ASSERT_TRUE(e.save());
    if (typed)
      expected[0][db().select(QStringLiteral("SELECT * FROM 账户管理"))->column(QStringLiteral("银行账号"))] =
          QStringLiteral("6222 0009");
    EXPECT_EQ(stored(), expected);
  }
}

// While the dialog is open another copy changes both opening balances; the
// clerk changes only the bank's account number. Each adjusted balance stored
// is the opening balance now stored and the opening items, never the one
// this dialog read.
TEST_F(AccountEditorTest, AnotherCopysOpeningBalanceKeepsItsAdjustedBalance) {
  const qint64 id = addAccount(QStringLiteral("1002"));
  addRow(QStringLiteral("银行对账单"), QStringLiteral("2017-02-10"), QVariant(), 300.0);
  addRow(QStringLiteral("银行日记账"), QStringLiteral("2017-02-12"), 50.0, QVariant());
  AccountEditor e(db());
  e.ID = QString::number(id);
  e.caption = QStringLiteral("修改账户");
  e.activate(QStringLiteral("2017年05月"));
  ASSERT_EQ(e.R4, QStringLiteral("1,300.00"));
  ASSERT_EQ(e.D4, QStringLiteral("1,200.00"));
  db().exec(QStringLiteral("UPDATE 账户管理 SET 日记账启用期初余额=4000, 日记账调整后余额=4300, "
                           "对账单启用期初余额=4150, 对账单调整后余额=4200 WHERE ID=?"),
            {id});
  e.K2 = QStringLiteral("6222 0009");
  ASSERT_TRUE(e.save());
  const auto row =
      db().select(QStringLiteral("SELECT 日记账启用期初余额, 日记账调整后余额, 对账单启用期初余额, "
                                 "对账单调整后余额, 银行账号 FROM 账户管理 WHERE ID=?"),
                  {id});
  EXPECT_DOUBLE_EQ(row->value(0, 0).toDouble(), 4000.0);
  EXPECT_DOUBLE_EQ(row->value(0, 1).toDouble(), 4300.0);
  EXPECT_DOUBLE_EQ(row->value(0, 2).toDouble(), 4150.0);
  EXPECT_DOUBLE_EQ(row->value(0, 3).toDouble(), 4200.0);
  EXPECT_EQ(row->value(0, 4).toString(), QStringLiteral("6222 0009"));
}

TEST_F(AccountEditorTest, SavingStraightAfterTypingABalanceStoresMatchingAdjustedBalances) {
  // OK by the Enter key leaves the balance field without the focus moving:
  // the adjusted balances stored must still follow the typed openings.
  const qint64 id = addAccount(QStringLiteral("1002"));
  addRow(QStringLiteral("银行对账单"), QStringLiteral("2017-02-10"), QVariant(), 300.0);
  AccountEditor e(db());
  e.ID = QString::number(id);
  e.caption = QStringLiteral("修改账户");
  e.activate(QStringLiteral("2017年05月"));
  e.R1 = QStringLiteral("2000");
  e.D1 = QStringLiteral("2300.5");
  ASSERT_TRUE(e.save());
  const auto row = db().select(
      QStringLiteral("SELECT 日记账启用期初余额, 日记账调整后余额, 对账单启用期初余额, 对账单调整后余额 "
                     "FROM 账户管理 WHERE ID=?"),
      {id});
  EXPECT_DOUBLE_EQ(row->value(0, 0).toDouble(), 2000.0);
  EXPECT_DOUBLE_EQ(row->value(0, 1).toDouble(), 2300.0);
  EXPECT_DOUBLE_EQ(row->value(0, 2).toDouble(), 2300.5);
  EXPECT_DOUBLE_EQ(row->value(0, 3).toDouble(), 2300.5);
}

TEST_F(AccountEditorTest, NewCashAccountStartsInTheCurrentPeriodAndStoresNoStatement) {
  AccountEditor e(db());
  e.caption = QStringLiteral("新增账户");
  e.AccItem = QStringLiteral("现金");
  e.activate(QStringLiteral("2017年05月"));
  EXPECT_EQ(e.StartDate, QStringLiteral("2017-05-01"));
  e.AccName = QStringLiteral("现金");
  e.AccNo = QStringLiteral("1001");
  e.R1 = QStringLiteral("1234.5");
  e.journalLeft();
  EXPECT_EQ(e.R1, QStringLiteral("1,234.50"));
  EXPECT_EQ(e.R4, QStringLiteral("1,234.50"));
  EXPECT_TRUE(e.R2.isEmpty());
  ASSERT_TRUE(e.save());
  const auto row =
      db().select(QStringLiteral("SELECT 对账单启用期初余额, 对账单调整后余额, 日记账调整后余额, 启用, "
                                 "启用日期 FROM 账户管理 WHERE 账户代码='1001'"));
  ASSERT_EQ(row->size(), 1);
  EXPECT_DOUBLE_EQ(row->value(0, 0).toDouble(), 0);
  EXPECT_DOUBLE_EQ(row->value(0, 1).toDouble(), 0);
  EXPECT_DOUBLE_EQ(row->value(0, 2).toDouble(), 1234.5);
  EXPECT_NE(row->value(0, 3).toString(), QStringLiteral("√"));
  EXPECT_EQ(row->value(0, 4).toString().left(10), QStringLiteral("2017-05-01"));
}

TEST_F(AccountEditorTest, RefusalsInOrderWriteNothing) {
  addAccount(QStringLiteral("1002"));
  const struct {
    const char *name, *code, *r1, *d1, *message;
  } cases[] = {
      {"", "10a", "x", "", "账户名称为空！"},
      {"工行", "10a", "1", "", "账户代码为非数字类型！"},
      {"工行", "1003", "abc", "", "日记账启用期初余额为非数字类型！"},
      {"工行", "1003", "", "", "日记账启用期初余额为非数字类型！"},
      {"工行", "1003", "1", "abc", "对账单启用期初余额为非数字类型！"},
      {"工行", "1002", "1", "", "账户代码\"1002\"已存在！"},
  };
  for (const auto &c : cases) {
    AccountEditor e(db());
    e.caption = QStringLiteral("新增账户");
    e.AccItem = QStringLiteral("银行存款");
    e.AccName = QString::fromUtf8(c.name);
    e.AccNo = QString::fromUtf8(c.code);
    e.R1 = QString::fromUtf8(c.r1);
    e.D1 = QString::fromUtf8(c.d1);
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(e.save()) << c.message;
    EXPECT_EQ(ui.lastMessage().text, QString::fromUtf8(c.message));
  }
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::None); // the duplicate code: OK only, no icon
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 账户管理")).toInt(), 1);
}

// With March and April closed, the opening balances of the enabled bank
// account starting in March are March's figures and the code and category
// say whose rows April's books count: an edit of them, or of the start date,
// is refused and writes nothing, as is a balance of a new account starting
// in a closed month. The fields that move no figure, a new account starting
// in the open May with its balance, and everything after 反结账 to the start
// are saved.
TEST_F(AccountEditorTest, OpeningBalancesCodeAndCategoryStayWhileTheirMonthsAreClosed) {
  db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年05月'"));
  const qint64 bank = addAccount(QStringLiteral("1002"));
  const qint64 cash = addAccount(QStringLiteral("1001"), QStringLiteral("现金"));
  db().exec(QStringLiteral("UPDATE 账户管理 SET 启用='√' WHERE ID=?"), {bank});
  db().exec(QStringLiteral("UPDATE 账户管理 SET 日记账启用期初余额=0, 对账单启用期初余额=0 WHERE ID=?"),
            {cash});
  addRow(QStringLiteral("现金日记账"), QStringLiteral("2017-04-10"), 5.0, QVariant(), QStringLiteral("1001"));
  const QString march = QStringLiteral("2017年03月已结账，不能再新增、修改或删除该期间的数据！");
  const QString april = QStringLiteral("2017年04月已结账，不能再新增、修改或删除该期间的数据！");
  const auto table = [this] {
    return db().select(QStringLiteral("SELECT * FROM 账户管理 ORDER BY ID"))->values;
  };
  // What the books count of an account: code, category, opening balances,
  // start date and 启用, as stored.
  const QString figureColumns =
      QStringLiteral("账户代码, 账户类别, 日记账启用期初余额, 对账单启用期初余额, 启用日期, 启用");
  const auto figures = [&](qint64 id) {
    return db().select(QStringLiteral("SELECT %1 FROM 账户管理 WHERE ID=?").arg(figureColumns), {id})->values;
  };
  struct Case {
    const char *what;
    qint64 id; // 0: a new account
    std::function<void(AccountEditor &)> edit;
    QString refusal; // empty: saved
  };
  const Case cases[] = {
      {"the journal's opening balance", bank, [](AccountEditor &e) { e.R1 = QStringLiteral("1001"); }, march},
      {"the statement's opening balance", bank, [](AccountEditor &e) { e.D1 = QStringLiteral("1,150.01"); },
       march},
      {"the code of an account with an April row", cash,
       [](AccountEditor &e) { e.AccNo = QStringLiteral("1009"); }, april},
      {"the category of an account with an April row", cash,
       [](AccountEditor &e) { e.AccItem = QStringLiteral("银行存款"); }, april},
      {"the start date of an account with a balance", bank,
       [](AccountEditor &e) { e.StartDate = QStringLiteral("2017-05-01"); }, march},
      {"a new account with a balance, starting in the open month", 0,
       [](AccountEditor &e) { e.R1 = QStringLiteral("5,000"); }, QString()},
      {"a new account with a balance, starting in April", 0,
       [](AccountEditor &e) {
         e.R1 = QStringLiteral("5,000");
         e.StartDate = QStringLiteral("2017-04-01");
       },
       april},
      {"a new account with a balance, starting before the cashier", 0,
       [](AccountEditor &e) {
         e.R1 = QStringLiteral("5,000");
         e.StartDate = QStringLiteral("2016-12-01");
       },
       march},
      {"the bank's name", bank, [](AccountEditor &e) { e.K1 = QStringLiteral("建行"); }, QString()},
      {"the name and number of an account with an April row", cash,
       [](AccountEditor &e) {
         e.AccName = QStringLiteral("备用金");
         e.K2 = QStringLiteral("6222 0001");
       },
       QString()},
      {"the same balance written otherwise", bank,
       [](AccountEditor &e) { e.R1 = QStringLiteral("1000.001"); }, QString()},
      {"a new account without a balance", 0, [](AccountEditor &e) { e.R1 = QStringLiteral("0"); }, QString()},
  };
  int made = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    AccountEditor e(db());
    if (c.id) {
      e.ID = QString::number(c.id);
      e.caption = QStringLiteral("修改账户");
    } else {
      e.caption = QStringLiteral("新增账户");
      e.AccName = QStringLiteral("新户");
      e.AccNo = QString::number(2000 + ++made);
      e.AccItem = QStringLiteral("现金");
    }
    e.activate(QStringLiteral("2017年05月"));
    c.edit(e);
    const auto before = table();
    const auto figuresThen = c.id ? figures(c.id) : decltype(figures(0)){};
    ui.clearRecords();
    if (!c.refusal.isEmpty())
      ui.answer(MsgAnswer::Ok);
    EXPECT_EQ(e.save(), c.refusal.isEmpty());
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(ui.messageTexts(), QStringList{c.refusal});
      EXPECT_EQ(table(), before);
    } else if (c.id) {
      EXPECT_EQ(figures(c.id), figuresThen) << "a saved change moved a figure";
    }
  }

  db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年03月'")); // 反结账 twice
  AccountEditor e(db());
  e.ID = QString::number(bank);
  e.caption = QStringLiteral("修改账户");
  e.activate(QStringLiteral("2017年03月"));
  e.R1 = QStringLiteral("6,000");
  EXPECT_TRUE(e.save());
  EXPECT_DOUBLE_EQ(
      db().scalar(QStringLiteral("SELECT 日记账启用期初余额 FROM 账户管理 WHERE ID=?"), {bank}).toDouble(),
      6000.0);
}

TEST_F(AccountEditorTest, BalanceThatIsNoNumberChangesNothingWhenLeft) {
  AccountEditor e(db());
  e.AccItem = QStringLiteral("银行存款");
  e.AccNo = QStringLiteral("1002");
  e.R1 = QStringLiteral("abc");
  e.journalLeft();
  EXPECT_EQ(e.R1, QStringLiteral("abc"));
  EXPECT_TRUE(e.R2.isEmpty() && e.R4.isEmpty());
  e.D1 = QStringLiteral("5");
  e.statementLeft(); // no opening items for this code yet
  EXPECT_EQ(QStringList({e.D1, e.D2, e.D3, e.D4}), QStringList({"5.00", "0.00", "0.00", "5.00"}));
}

} // namespace
} // namespace tq::cashier
