// Bill management: accounts switch it on, registration fills the record
// table with blank numbered bills, status colours mark the rows.
#include "platform/db/schema.h"
#include "query/frm_bill_mgmt_bill_accounts.h"
#include "query/frm_bill_mgmt_number_registration.h"
#include "query/frm_bill_mgmt_status_colours.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace tq::query {
namespace {

// Template 支票 (收款人, a date 到期日) with an empty record table, and
// 发票 whose record table holds two records.
class BillMgmt : public test::TemplateRowsFixture {
protected:
  // The base set-up comes first, because the helpers and db() used below work on what it prepares.
  // The tables start with three columns for 支票 and two for 发票, and later checks count from these
  // numbers.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate("支票");
    addElement("支票", "收款人", "编辑框", {0, 0, 80, 20});
    dueId = addElement("支票", "到期日", "日期", {0, 30, 80, 20});
    addTemplate("发票");
    addElement("发票", "金额", "编辑框", {0, 0, 80, 20});
    ASSERT_TRUE(db().exec(
        "CREATE TABLE [票据查询_支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 收款人 TEXT, 到期日 TEXT)"));
    ASSERT_TRUE(
        db().exec("CREATE TABLE [票据查询_发票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 金额 DOUBLE)"));
    ASSERT_TRUE(db().exec("INSERT INTO [票据查询_发票] (金额) VALUES (1), (2)"));
  }
  // Lists the columns in table order as name and declared type, for example "金额 DOUBLE", so one
  // comparison covers name, type and position.
  QStringList columnsOf(const QString &table) {
    QStringList out;
    for (const db::ColumnInfo &c : db::columns(db(), table))
      out << c.name + QLatin1Char(' ') + c.declaredType;
    return out;
  }
  // A query that yields no value also counts as 0, since a null variant converts to 0.
  int count(const QString &sql) { return db().scalar(sql).toInt(); }
  qint64 dueId = 0;
};

TEST_F(BillMgmt, CreatingAnAccountAddsTheFiveColumnsAndTheAccountRow) {
  BillAccountLogic l(db(), "新建票据账户");
  // 支票 was added first, so the choices do not follow the order of creation.
  EXPECT_EQ(l.templateChoices(), (QStringList{"发票", "支票"}));
  EXPECT_EQ(l.dueElementChoices("支票"), QStringList{"到期日"});
  l.templateName = "支票";
  l.dueElement = "到期日";
  l.reminderDays = "15";
  ASSERT_TRUE(l.ok()); // an empty record table asks nothing
  EXPECT_TRUE(l.ResultDlg);
  // Skips the three columns from the set-up; the five new ones must follow them in this order.
  EXPECT_EQ(columnsOf("票据查询_支票").mid(3), (QStringList{"票据号码 TEXT(255)", "出票 TEXT(1)",
                                                            "报销 TEXT(1)", "核销 TEXT(1)", "作废 TEXT(1)"}));
  const auto account = db().select("SELECT 提醒日期, 关联控件ID FROM 票据账户 WHERE 票据模板名称='支票'");
  ASSERT_TRUE(account && account->size() == 1);
  EXPECT_EQ(account->value(0, 0).toInt(), 15);
  EXPECT_EQ(account->value(0, 1).toLongLong(), dueId);
  // A template that has an account is no longer offered for a new one.
  EXPECT_EQ(BillAccountLogic(db(), "新建票据账户").templateChoices(), QStringList{"发票"});

  // A second account for the same template is refused by its columns.
  test::ScriptedUi ui;
  // The logic is not handed the scripted UI, which only has to be alive with an answer queued when
  // the message comes up.
  ui.answer(MsgAnswer::Ok);
  BillAccountLogic again(db(), "新建票据账户");
  again.templateName = "支票";
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(ui.lastMessage().text, "模板中不能含有\"票据号码\"控件！");
}

// Deleting the records, adding the columns and writing the account row must succeed or fail
// together. The test goes through a refusal, a failure after consent and a success, using the same
// logic object throughout.
TEST_F(BillMgmt, RecordsAreDeletedOnlyWhenTheUserAgreesAndOnlyWithTheWholeAccount) {
  test::ScriptedUi ui;
  const QString question = "模板\"发票\"已存在数据,创建票据管理需删除所有记录后,是否继续？";
  BillAccountLogic l(db(), "新建票据账户");
  l.templateName = "发票";
  ui.answer(MsgAnswer::No);
  EXPECT_FALSE(l.ok());
  EXPECT_EQ(ui.lastMessage().text, question);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [票据查询_发票]"), 2);

  // The account row cannot be written (a stale row without columns): the
  // records and the columns stay as they were.
  ASSERT_TRUE(db().exec("INSERT INTO 票据账户 (票据模板名称, 提醒日期) VALUES ('发票', 1)"));
  // Yes agrees to the deletion, and Ok closes the message about the failed write.
  ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  EXPECT_FALSE(l.ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM [票据查询_发票]"), 2);
  EXPECT_EQ(columnsOf("票据查询_发票").size(), 2);
  ASSERT_TRUE(db().exec("DELETE FROM 票据账户"));

  ui.answer(MsgAnswer::Yes);
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM [票据查询_发票]"), 0);
  // The two original columns plus the five that an account adds.
  EXPECT_EQ(columnsOf("票据查询_发票").size(), 7);
  // No 日期 element: the account has none.
  EXPECT_TRUE(db().scalar("SELECT 关联控件ID FROM 票据账户 WHERE 票据模板名称='发票'").isNull());
}

// Each bad value is tried with a valid template, so the days alone cause the refusal. The range
// includes both ends, 0 and 100, and reminderProblem returns an empty text for a valid value.
TEST_F(BillMgmt, ReminderDaysAndTemplateAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    QString days;
    QString message;
  };
  const QList<Case> cases = {{"abc", "提醒日期必须为数字！"},
                             {"", "提醒日期必须为数字！"},
                             {"-1", "提醒日期必须大于等于零！"},
                             {"101", "提醒日期不能大于100！"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.days.toStdString());
    test::ScriptedUi ui;
    ui.answer(MsgAnswer::Ok);
    BillAccountLogic l(db(), "新建票据账户");
    l.templateName = "支票";
    l.reminderDays = c.days;
    EXPECT_FALSE(l.ok());
    EXPECT_EQ(ui.lastMessage().text, c.message);
  }
  EXPECT_TRUE(BillAccountLogic::reminderProblem("0").isEmpty());
  EXPECT_TRUE(BillAccountLogic::reminderProblem("100").isEmpty());
  test::ScriptedUi ui;
  ui.answer(MsgAnswer::Ok);
  BillAccountLogic none(db(), "新建票据账户");
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(ui.lastMessage().text, "请选择票据模板！");
  // After five refusals there must be no account row and no added column.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 票据账户"), 0);
  EXPECT_EQ(columnsOf("票据查询_支票").size(), 3);
}

TEST_F(BillMgmt, ChangingAnAccountSetsDaysAndDueElement) {
  ASSERT_TRUE(BillAccountLogic(db(), "新建票据账户").templateChoices().contains("支票"));
  {
    BillAccountLogic create(db(), "新建票据账户");
    create.templateName = "支票";
    ASSERT_TRUE(create.ok());
  }
  // No due element was chosen on creation, and that is stored as null, not as 0.
  EXPECT_TRUE(db().scalar("SELECT 关联控件ID FROM 票据账户").isNull());
  FrmBillMgmt_BillAccounts dialog(db(), "修改票据账户", "支票");
  // Creation did not set the days either, so the 10 shown here is the default.
  EXPECT_EQ(dialog.daysEdit()->text(), "10");
  // The template is fixed once the account exists, because the added columns belong to its record
  // table.
  EXPECT_FALSE(dialog.templateBox()->isEnabled());
  dialog.dueBox()->setCurrentText("到期日");
  dialog.daysEdit()->setText("30");
  dialog.show();
  // Lets the pending show and paint events run before the picture is taken.
  QApplication::processEvents();
  test::grabWidget(&dialog, "bill_account_dialog");
  dialog.ok();
  EXPECT_TRUE(dialog.ResultDlg());
  EXPECT_EQ(db().scalar("SELECT 提醒日期 FROM 票据账户").toInt(), 30);
  // The box offers element names, but the account stores the element's ID.
  EXPECT_EQ(db().scalar("SELECT 关联控件ID FROM 票据账户").toLongLong(), dueId);
}

// The digits keep their width: 0099 becomes 0100, but 999 has no room for 1000 and turns into
// asterisks. Text without digits stays as it is. Thirty digits become asterisks even when the last
// one could simply go up, as with the row of ones.
TEST_F(BillMgmt, RunNoCountsTheDigitRunUpWithinItsWidth) {
  const QList<std::pair<QString, QString>> cases = {{"A001", "A002"},
                                                    {"0099B", "0100B"},
                                                    {"NO.999", "NO.***"},
                                                    {"ABC", "ABC"},
                                                    {"", ""},
                                                    {QString(30, '9'), QString(30, '*')},
                                                    {QString(30, '1'), QString(30, '*')}};
  for (const auto &[given, next] : cases)
    EXPECT_EQ(NumberRegistration::RunNo(given), next) << given.toStdString();
  EXPECT_EQ(NumberRegistration::numbers("NO.0000098", 3),
            (QStringList{"NO.0000098", "NO.0000099", "NO.0000100"}));
  // After 999 the run overflows to ***, which has no digits left to count, so the next entry is
  // *** again.
  EXPECT_EQ(NumberRegistration::numbers("998", 4), (QStringList{"998", "999", "***", "***"}));
}

// Goes through counts that are accepted. A fraction is cut off, so 2.7 adds two bills; 0 and -4
// add none, yet ok() still succeeds and sets DialogResult.
TEST_F(BillMgmt, RegistrationAppendsBlankBillsInOneStep) {
  {
    BillAccountLogic create(db(), "新建票据账户");
    create.templateName = "支票";
    ASSERT_TRUE(create.ok());
  }
  struct Case {
    QString count;
    int added;
  };
  const QList<Case> cases = {{"3", 3}, {"2.7", 2}, {"0", 0}, {"-4", 0}, {"999", 999}};
  int total = 0;
  int run = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count.toStdString());
    NumberRegistration r(db(), "票据登记 - 支票");
    // Each run its own numbers: a number is registered once only.
    r.FText = QStringLiteral("NO.%1").arg(10000 * run++ + 98, 7, 10, QLatin1Char('0'));
    r.EText = "NO.0000001"; // never read
    r.NoteNO = c.count;
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.DialogResult);
    total += c.added;
    EXPECT_EQ(count("SELECT COUNT(*) FROM [票据查询_支票]"), total);
  }
  const auto rows =
      db().select("SELECT 票据号码, 出票, 作废, 收款人 FROM [票据查询_支票] ORDER BY ID LIMIT 3");
  ASSERT_TRUE(rows);
  // The first case registered 98, 99 and 100, so the third row by ID has the last of them. Its
  // other columns must be null.
  EXPECT_EQ(rows->value(2, 0).toString(), "NO.0000100");
  EXPECT_TRUE(rows->value(2, 1).isNull());
  EXPECT_TRUE(rows->value(2, 3).isNull());
}

// Two clerks register overlapping runs: the second run meets a number the
// first stored and is refused whole; a run beside it goes through.
TEST_F(BillMgmt, ANumberIsNeverRegisteredTwice) {
  {
    BillAccountLogic create(db(), "新建票据账户");
    create.templateName = "支票";
    ASSERT_TRUE(create.ok());
  }
  // A second connection to the same file plays the other clerk, so the duplicate has to be found
  // in the stored data and not in the memory of one object.
  db::Database other;
  ASSERT_TRUE(other.open(db().path(), test::accountSetPassword()));
  NumberRegistration first(other, "票据登记 - 支票");
  first.FText = "A001";
  first.NoteNO = "5";
  ASSERT_TRUE(first.ok());

  test::ScriptedUi ui;
  ui.answer(MsgAnswer::Ok);
  NumberRegistration second(db(), "票据登记 - 支票");
  second.FText = "A004";
  second.NoteNO = "5";
  EXPECT_FALSE(second.ok());
  EXPECT_FALSE(second.DialogResult);
  // The first run stored A001 to A005 and the second asks for A004 to A008. Two numbers overlap,
  // and the message names the first of them and gives the count.
  EXPECT_EQ(ui.lastMessage().text, "票据号码\"A004\"已经登记，不能重复登记！（共2个号码已登记）");
  // Still five: the free numbers A006 to A008 were not stored either.
  EXPECT_EQ(count("SELECT COUNT(*) FROM [票据查询_支票]"), 5);
  // A006 to A010 begins right after the stored run. The refused object can be used again with a
  // new first number.
  second.FText = "A006";
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(count("SELECT COUNT(DISTINCT 票据号码) FROM [票据查询_支票]"), 10);
}

// The template name is what follows "票据登记 - " in the caption. A template that does not exist gets
// the same message as one without an account.
TEST_F(BillMgmt, RegistrationRefusesABadCountOrATemplateWithoutAccount) {
  struct Case {
    QString caption;
    QString count;
    QString message;
  };
  const QList<Case> cases = {{"票据登记 - 支票", "abc", "票据张数必须为数字！"},
                             {"票据登记 - 支票", "", "票据张数必须为数字！"},
                             // beyond the spin range: one transaction of a billion rows otherwise
                             {"票据登记 - 支票", "1000", "票据张数不能超过999！"},
                             {"票据登记 - 支票", "1000000000", "票据张数不能超过999！"},
                             {"票据登记 - 发票", "3", "模板\"发票\"没有建立票据账户，不能登记号码！"},
                             {"票据登记 - 没有", "3", "模板\"没有\"没有建立票据账户，不能登记号码！"}};
  // The number column alone makes 支票 ready for registration. No row is added to 票据账户 here, and the
  // dialog below still succeeds.
  ASSERT_TRUE(db().exec("ALTER TABLE [票据查询_支票] ADD COLUMN 票据号码 TEXT"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    test::ScriptedUi ui;
    ui.answer(MsgAnswer::Ok);
    NumberRegistration r(db(), c.caption);
    r.NoteNO = c.count;
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.DialogResult);
    EXPECT_EQ(ui.lastMessage().text, c.message);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM [票据查询_支票]"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [票据查询_发票]"), 2);

  FrmBillMgmt_NumberRegistration dialog(db(), "票据登记 - 支票");
  EXPECT_EQ(dialog.count()->text(), "25");
  dialog.firstNumber()->setText("A001");
  // Full-width digits must be read like plain ones, here as 25.
  dialog.count()->setText(QStringLiteral("２５")); // as an input method types it
  dialog.show();
  QApplication::processEvents();
  test::grabWidget(&dialog, "number_registration_dialog");
  dialog.ok();
  EXPECT_TRUE(dialog.DialogResult());
  // 25 bills from A001 end at A025. MAX compares texts, which gives the highest number because all
  // have the same width.
  EXPECT_EQ(db().scalar("SELECT MAX(票据号码) FROM [票据查询_支票]").toString(), "A025");
}

// Covers loading, picking a colour, saving and restoring. Picked colours stay in the dialog's rows
// until ok() writes them.
TEST_F(BillMgmt, StatusColoursKeepTheirKeyOrderAndRestoreTheDefaults) {
  // Names that sort otherwise than the keys: the order is the key's.
  ASSERT_TRUE(db().exec("UPDATE 状态属性 SET 状态名称 = CHAR(90 - ID)"));
  StatusColours c(db());
  ASSERT_TRUE(c.load());
  ASSERT_EQ(c.rows.size(), 6);
  EXPECT_EQ(c.rows.first().name, "Y");
  EXPECT_EQ(c.rows.last().name, "T");

  FrmBillMgmt_StatusColours dialog(db());
  test::ScriptedUi ui;
  ui.answerColor(QColor(1, 2, 3)).answerColor(std::nullopt);
  dialog.doubleClickRow(2); // a name cell picks the colour as well
  dialog.doubleClickRow(3); // cancelled
  // Colours are stored with red in the lowest byte: red 1, green 2 and blue 3 give 1 + 2 * 256 + 3
  // * 65536 = 0x030201.
  EXPECT_EQ(dialog.logic().rows.at(2).colour, 0x030201);
  dialog.show();
  QApplication::processEvents();
  test::grabWidget(&dialog, "status_colours_dialog");
  dialog.ok();
  // Row index 2 has ID 3, and 90 - 3 = 87 is the code of W.
  EXPECT_EQ(db().scalar("SELECT 状态颜色 FROM 状态属性 WHERE 状态名称='W'").toLongLong(), 0x030201);

  // A new dialog starts from the stored rows, which now include the changed colour. The third
  // default, 14352383, must replace it.
  FrmBillMgmt_StatusColours restore(db());
  restore.restoreDefaults();
  restore.ok();
  QList<qint64> stored;
  const auto rows = db().select("SELECT 状态颜色 FROM 状态属性 ORDER BY ID");
  for (int i = 0; i < rows->size(); ++i)
    stored << rows->value(i, 0).toLongLong();
  EXPECT_EQ(stored, (QList<qint64>{16777215, 16445930, 14352383, 13103070, 13752282, 12307451}));
}

} // namespace
} // namespace tq::query
