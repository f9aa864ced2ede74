// The bill-management overview: counts by status, overdue bills, and
// accounts whose record table is missing or incomplete.
#include "app/add_manager.h"
#include "platform/controls/sheet_view.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// Builds bill accounts in a test account set, has billAccountLines count their record tables, and
// checks the counts directly and as text and colours in a sheet grid. Each test first calls
// addAccount, which makes the rows and the table that addBill then fills by the same name. The day
// is passed in as kToday, so the results do not depend on the clock. With a reminder of 10 days
// the boundary is 2024-05-10: a bill of that day is not overdue, one of the 9th is.
const QDate kToday(2024, 5, 20);

// GoogleTest builds a new object of this class for each test, and fixture_ with it, so checks such
// as lines.size() == 1 rely on the accounts that one test added.
class AddManagerTest : public ::testing::Test {
protected:
  db::Database &db() { return fixture_.db(); }
  // ASSERT_TRUE leaves only this helper when it fails: the failure is recorded with the database's
  // message, but the calling test goes on.
  void exec(const QString &sql, const QVariantList &params = {}) {
    ASSERT_TRUE(db().exec(sql, params)) << db().lastError().toStdString();
  }
  // A template with a date element, a bill account and its record table.
  qint64 addAccount(const QString &name, int reminderDays, bool linkDate = true, bool recordTable = true) {
    exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', ?)"), {name});
    exec(QStringLiteral(
             "INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型) VALUES (?, '开票日期', '日期')"),
         {name});
    // Read before the next INSERT, which would replace the last ID; the account row links to its
    // date element by this value.
    const qint64 element = db().lastInsertId();
    exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 提醒日期, 关联控件ID) VALUES (?, ?, ?)"),
         {name, reminderDays, linkDate ? QVariant(element) : QVariant()});
    // A table name cannot be a bound parameter, so it is put into the SQL text, and a double quote
    // in the name is doubled to stay inside the quoted identifier.
    if (recordTable)
      exec(QStringLiteral(
               "CREATE TABLE \"票据查询_%1\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, 开票日期 DATETEXT, "
               "出票 TEXT, 报销 TEXT, 核销 TEXT, 作废 TEXT)")
               .arg(QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\""))));
    return element;
  }
  void addBill(const QString &name, const QString &status, const QDate &date, const QString &voided = {}) {
    // In the order of the INSERT's status columns below, because the values are bound by position;
    // 作废 must stay at index 3 for the voided override.
    const QStringList statuses = {QStringLiteral("出票"), QStringLiteral("报销"), QStringLiteral("核销"),
                                  QStringLiteral("作废")};
    QVariantList values;
    for (const QString &st : statuses)
      values << (st == status ? QVariant(QStringLiteral("√")) : QVariant());
    // Sets the voided mark beside the status already chosen, which gives a row with two marks.
    if (!voided.isEmpty())
      values[3] = voided;
    exec(QStringLiteral(
             "INSERT INTO \"票据查询_%1\" (开票日期, 出票, 报销, 核销, 作废) VALUES (?, ?, ?, ?, ?)")
             .arg(QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\""))),
         QVariantList{date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant()} + values);
  }

  test::AccountSetFixture fixture_;
};

TEST_F(AddManagerTest, CountsByStatusAndOverdueAtTheReminderBoundary) {
  const QString a = QStringLiteral("转账支票");
  addAccount(a, 10);
  addBill(a, QStringLiteral("出票"), kToday.addDays(-10)); // on the boundary: not overdue
  addBill(a, QStringLiteral("出票"), kToday.addDays(-11)); // overdue
  // Written directly because addBill stores the date alone, without a time.
  exec(QStringLiteral("INSERT INTO \"票据查询_转账支票\" (开票日期, 出票) VALUES ('%1 09:30:00', '√')")
           .arg(kToday.addDays(-30).toString(Qt::ISODate))); // a time of day does not matter
  addBill(a, QStringLiteral("作废"), kToday.addDays(-100));  // voided: never overdue
  addBill(a, QStringLiteral("出票"), kToday.addDays(-100), QStringLiteral("√")); // issued, then voided
  addBill(a, QStringLiteral("报销"), kToday.addDays(-50));
  addBill(a, QStringLiteral("核销"), kToday.addDays(-50));
  addBill(a, QString(), QDate());
  addBill(a, QString(), QDate());

  const QList<BillAccountLine> lines = billAccountLines(db(), kToday);
  ASSERT_EQ(lines.size(), 1);
  const BillAccountLine &l = lines[0];
  EXPECT_EQ(l.templateName, a);
  EXPECT_EQ(l.issued, 4);
  EXPECT_EQ(l.reimbursed, 1);
  EXPECT_EQ(l.writtenOff, 1);
  EXPECT_EQ(l.voided, 2);
  EXPECT_EQ(l.total, 9);
  // 9 - (4 + 1 + 1 + 2) = 1, although two rows carry no mark at all.
  EXPECT_EQ(l.blank, 1); // total minus every status, a bill issued and voided counted twice
  // The bills of 11 and 30 days ago. Those reimbursed or written off 50 days ago are past the
  // limit too but do not count.
  EXPECT_EQ(l.overdue, 2);
}

// Older rows keep their dates in the forms the program reads elsewhere: each
// counts by its day, and what is no date counts as no overdue bill.
TEST_F(AddManagerTest, OverdueReadsEveryDateFormTheProgramReads) {
  const QString a = QStringLiteral("转账支票");
  addAccount(a, 10);
  // Four spellings of 9 May, one of the boundary day, then a text that is no date and an empty
  // one.
  for (const char *date :
       {"2024/05/09", "2024-5-9", "2024/5/9 08:00:00", "2024年5月9日", "2024/05/10", "不是日期", ""})
    exec(QStringLiteral("INSERT INTO \"票据查询_转账支票\" (开票日期, 出票) VALUES (?, '√')"),
         {QString::fromUtf8(date)});
  const QList<BillAccountLine> lines = billAccountLines(db(), kToday);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].overdue, 4); // the 9th is past the ten days, the 10th on the boundary
}

TEST_F(AddManagerTest, MissingRecordTableOrDateLinkLeavesOnlyThoseCountsEmpty) {
  addAccount(QStringLiteral("无记录表"), 10, true, false);
  addAccount(QStringLiteral("无日期"), 10, false);
  addAccount(QStringLiteral("空表"), 10);
  addAccount(QStringLiteral("名称\"带引号'"), 10);
  addBill(QStringLiteral("名称\"带引号'"), QStringLiteral("出票"), kToday.addDays(-11));
  exec(QStringLiteral("DELETE FROM 账套设置")); // the counts do not hang on the settings row

  const QList<BillAccountLine> lines = billAccountLines(db(), kToday);
  ASSERT_EQ(lines.size(), 4);
  QHash<QString, BillAccountLine> by;
  // Keyed by name, so the checks below do not depend on the order of the lines.
  for (const BillAccountLine &l : lines)
    by.insert(l.templateName, l);

  const BillAccountLine missing = by.value(QStringLiteral("无记录表"));
  EXPECT_FALSE(missing.total || missing.blank || missing.issued || missing.overdue);
  const BillAccountLine noDate = by.value(QStringLiteral("无日期"));
  // The record table exists and can be counted, so the total is 0; only the overdue count needs
  // the date link.
  EXPECT_EQ(noDate.total, 0);
  EXPECT_FALSE(noDate.overdue);
  const BillAccountLine empty = by.value(QStringLiteral("空表"));
  EXPECT_EQ(empty.blank, 0);
  EXPECT_EQ(empty.total, 0);
  EXPECT_EQ(empty.overdue, 0);
  const BillAccountLine quoted = by.value(QStringLiteral("名称\"带引号'"));
  // The name holds both kinds of quote, so this count shows that the table is found under its
  // exact name.
  EXPECT_EQ(quoted.issued, 1);
  EXPECT_EQ(quoted.overdue, 1);
}

TEST_F(AddManagerTest, TheGridShowsEightColumnsWithBlueTotalAndRedOverdue) {
  addAccount(QStringLiteral("转账支票"), 10);
  addBill(QStringLiteral("转账支票"), QStringLiteral("出票"), kToday.addDays(-11));
  addBill(QStringLiteral("转账支票"), QString(), QDate());
  addAccount(QStringLiteral("无记录表"), 10, true, false);
  addAccount(QStringLiteral("现金支票"), 3);
  for (int i = 0; i < 3; ++i)
    addBill(QStringLiteral("现金支票"), QStringLiteral("报销"), kToday);

  SheetView grid;
  setUpBillAccountGrid(grid);
  fillBillAccountGrid(grid, billAccountLines(db(), kToday));
  SheetModel &m = *grid.sheet();
  ASSERT_EQ(m.columnCount(), 8);
  const QStringList headers = {QStringLiteral("票据模板名称"), QStringLiteral("空白票"),
                               QStringLiteral("出票"),         QStringLiteral("报销"),
                               QStringLiteral("核销"),         QStringLiteral("作废"),
                               QStringLiteral("合计"),         QStringLiteral("到期")};
  for (int c = 0; c < 8; ++c)
    EXPECT_EQ(m.headerText(c), headers[c]);
  ASSERT_EQ(m.rowCount(), 3);
  QStringList row0, row1;
  for (int c = 0; c < 8; ++c) {
    row0 << m.text(0, c);
    row1 << m.text(1, c);
  }
  // One issued and one unmarked bill: total 2, blank 2 - 1 = 1, and the issued one is 11 days old
  // against a limit of 10.
  EXPECT_EQ(row0, (QStringList{QStringLiteral("转账支票"), "1", "1", "0", "0", "0", "2", "1"}));
  // Counts that could not be made show as empty text, unlike the zeros in the row above.
  EXPECT_EQ(row1, (QStringList{QStringLiteral("无记录表"), "", "", "", "", "", "", ""}));
  EXPECT_EQ(m.foreColor(0, 6), QColor(0, 128, 192));
  EXPECT_EQ(m.foreColor(0, 7), QColor(255, 0, 0));
  EXPECT_EQ(m.foreColor(0, 1), QColor(Qt::black));
  // 25 points at 96 pixels per inch are 25 * 96 / 72 = 33.3, so 33 whole pixels.
  EXPECT_EQ(grid.rowHeight(2), 33); // 25 points
  EXPECT_GT(grid.columnWidthTwips(0), 2 * grid.columnWidthTwips(1));

  grid.resize(760, 200);
  grid.show();
  test::grabWidget(&grid, QStringLiteral("bill_management_grid"));

  // Filling again replaces the earlier rows, so an empty list leaves none.
  fillBillAccountGrid(grid, {});
  EXPECT_EQ(m.rowCount(), 0);
}

} // namespace
} // namespace tq
