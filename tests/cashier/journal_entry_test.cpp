/*
 * Exercises JournalEntry, a grid of 出纳凭证 rows, through typing, import, saving, closing, export and
 * printing. Edits stay in the object until saveCommand writes inserts, updates and deletions as
 * one batch; Save by itself checks the rows and writes nothing. The caption decides the columns,
 * the 所属窗体 value and the first date of a new row. Answers have to be queued on the scripted UI
 * before the call that shows the message, in the order the messages appear. Expected dates and
 * periods follow from the fixed today, 2017-06-05, and from the start date of account 1002.
 */
#include "cashier/journal_entry.h"

#include "platform/workbook/workbook_reader.h"
#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tq::cashier {
namespace {

using J = JournalEntry;

class JournalEntryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Today is fixed before a window exists because new rows take it as their date. The 启用日期 in
    // the middle of March matters to the opening items, which are dated from the start of that
    // month and not from the 15th.
    ui.setToday(QDate(2017, 6, 5));
    db().exec(QStringLiteral(
        "INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 币别, 日记账启用期初余额, "
        "对账单启用期初余额, 启用日期) VALUES ('银行存款','1002','工行','人民币',0,0,'2017-03-15')"));
  }
  db::Database &db() { return fx.db(); }
  // The public fields are set before load, which picks the columns by caption and, when an ID is
  // given, fetches that one stored row. Without an ID the window starts with no rows.
  J entry(const QString &caption = QStringLiteral("现金日记账录入"), const QString &id = QString()) {
    J e(db());
    e.caption = caption;
    e.ID = id;
    e.MyAcc = QStringLiteral("1002");
    e.userName = QStringLiteral("张三");
    e.load();
    return e;
  }
  // Finds a column by its name at the moment of use, because the layout may change once the window
  // has a row. An unknown name gives -1.
  int column(const J &e, const QString &name) {
    for (int c = 0; c < e.gridColumns().size(); ++c)
      if (e.gridColumns().at(c).name == name)
        return c;
    return -1;
  }
  void type(J &e, int row, const QString &col, const QString &text) {
    e.finishTextEdit(row, column(e, col), text);
  }
  // A stored row of debit 1, and a new row after it.
  void saveOneDebitThenAddARow(J &e) {
    e.addRow();
    type(e, 0, QStringLiteral("借方金额"), QStringLiteral("1"));
    ui.answer(MsgAnswer::Ok);
    // A failed ASSERT leaves this helper but not the test that called it, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(e.saveCommand());
    e.addRow();
  }
  // Counts the rows of every window and account, so a row written under a wrong key would show up
  // too.
  int storedRows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证")).toInt(); }
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

TEST_F(JournalEntryTest, NewRowsTakeTheBookAccountUserAndToday) {
  J e = entry();
  EXPECT_FALSE(e.rowGrid());
  EXPECT_EQ(e.gridColumns().first().name, QStringLiteral("序号")); // 列属性 of the caption
  e.addRow();
  e.addRow();
  // The first row switches the window from the caption's columns to the row grid. From here on the
  // J constants serve as grid column numbers as well as value indexes.
  ASSERT_TRUE(e.rowGrid());
  EXPECT_TRUE(e.modified());
  EXPECT_EQ(e.value(1, J::No).toInt(), 2);
  EXPECT_EQ(e.value(1, J::Date).toDate(), QDate(2017, 6, 5));
  // The key stored with the row is the caption without its ending 录入.
  EXPECT_EQ(e.value(1, J::WindowKey).toString(), QStringLiteral("现金日记账"));
  EXPECT_EQ(e.value(1, J::AccountCode).toString(), QStringLiteral("1002"));
  EXPECT_EQ(e.value(1, J::Maker).toString(), QStringLiteral("张三"));
  // Amounts start out null and not zero. The save check depends on the difference: a zero counts
  // as an amount entered, a null does not.
  EXPECT_TRUE(e.value(1, J::WordNo).isNull() && e.value(1, J::Debit).isNull() &&
              e.value(1, J::Credit).isNull());
  // The row grid: the set's columns, those without 列属性 0 wide.
  EXPECT_EQ(e.gridColumns().at(J::RowId).widthTwips, 0);
  // 列属性 keeps widths in units of 15 twips, so a width of 85 becomes 1275.
  EXPECT_EQ(e.gridColumns().at(J::Date).widthTwips, 85 * 15);
}

TEST_F(JournalEntryTest, OpeningItemsDateFromTheAccountThenFromTheFirstRow) {
  J e = entry(QStringLiteral("企业期初未达账录入"));
  e.addRow();
  // The account starts on 2017-03-15, and opening items belong before its first month: the date is
  // the last day of February, not March 14.
  EXPECT_EQ(e.value(0, J::Date).toDate(), QDate(2017, 2, 28));
  // This caption does not simply lose its ending: opening items are kept under the key of the bank
  // statement.
  EXPECT_EQ(e.value(0, J::WindowKey).toString(), QStringLiteral("银行对账单"));
  e.dateEdited(0, column(e, QStringLiteral("日期")), QStringLiteral("2017-01-20"));
  e.dateEdited(0, column(e, QStringLiteral("日期")), QStringLiteral("not a date")); // keeps the previous
  // With a row present the start date of the account no longer counts; the new row copies the date
  // of the first one, here 2017-01-20.
  e.addRow();
  EXPECT_EQ(e.value(1, J::Date).toDate(), QDate(2017, 1, 20));
}

TEST_F(JournalEntryTest, GridTextsAndEditorValues) {
  J e = entry();
  e.addRow();
  const int debit = column(e, QStringLiteral("借方金额"));
  // The grid shows the amount with a thousands separator, the editor without it, both with two
  // decimals.
  type(e, 0, QStringLiteral("借方金额"), QStringLiteral("1234.5"));
  EXPECT_EQ(e.cellText(0, debit), QStringLiteral("1,234.50"));
  EXPECT_EQ(e.editorValue(0, debit), QStringLiteral("1234.50"));
  EXPECT_EQ(e.cellText(0, column(e, QStringLiteral("日期"))), QStringLiteral("2017-06-05"));
  // Clearing the text makes the amount null, while typing 0 stores a zero. Both look empty in the
  // grid, but they differ when the row is checked before a save.
  type(e, 0, QStringLiteral("借方金额"), QStringLiteral(""));
  EXPECT_TRUE(e.value(0, J::Debit).isNull());
  type(e, 0, QStringLiteral("借方金额"), QStringLiteral("0"));
  EXPECT_EQ(e.cellText(0, debit), QString()); // zero shows empty
  // The codes are 0 for left, 1 for right and 2 for centred; the printed report uses the same
  // ones.
  EXPECT_EQ(e.alignment(debit), 1);
  EXPECT_EQ(e.alignment(column(e, QStringLiteral("序号"))), 2);
  EXPECT_EQ(e.alignment(column(e, QStringLiteral("摘要"))), 0);

  const struct {
    const char *column;
    J::Editor editor;
  } editors[] = {
      {"日期", J::Editor::Date},     {"凭证字", J::Editor::DropDown}, {"结算方式", J::Editor::DropDown},
      {"借方金额", J::Editor::Text}, {"凭证号", J::Editor::Text},     {"摘要", J::Editor::Text},
      {"序号", J::Editor::None},     {"制单人", J::Editor::None},     {"会计期间", J::Editor::None}};
  // editorFor is static and goes by the column name alone, so the table can be checked without
  // regard to the row or the caption. Columns with Editor::None are filled by the window and not
  // typed.
  for (const auto &c : editors)
    EXPECT_EQ(J::editorFor(QString::fromUtf8(c.column)), c.editor) << c.column;
  EXPECT_EQ(e.dropDownItems(QStringLiteral("凭证字")), QStringList({"记", "收", "付", "转"}));
  e.itemChosen(0, column(e, QStringLiteral("凭证字")), QStringLiteral("收"));
  EXPECT_EQ(e.value(0, J::Word).toString(), QStringLiteral("收"));
}

TEST_F(JournalEntryTest, TwoAmountsInOneRowWarnAndStay) {
  J e = entry();
  e.addRow();
  EXPECT_TRUE(e.finishTextEdit(0, column(e, QStringLiteral("借方金额")), QStringLiteral("100")));
  ui.answer(MsgAnswer::Ok);
  // The second amount is kept although the call returns false: the result tells the grid to stay
  // in the cell, not that the value was dropped. A row left with both amounts is refused later by
  // Save.
  EXPECT_FALSE(e.finishTextEdit(0, column(e, QStringLiteral("贷方金额")), QStringLiteral("50")));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("只能存在一个借方或贷方金额！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_DOUBLE_EQ(e.value(0, J::Debit).toDouble(), 100);
  EXPECT_DOUBLE_EQ(e.value(0, J::Credit).toDouble(), 50);
}

TEST_F(JournalEntryTest, RowRefusalsInOrderWriteNothing) {
  // The first two cases mark the limits of the amount rules. 100 with 0 passes, because a zero is
  // no second amount; 0 with null passes too, because the row is refused as empty just when both
  // are null. 凭证字 and 凭证号 have to come together or not at all.
  const struct {
    QVariant date, debit, credit, word, wordNo;
    const char *message; // empty: passes
  } cases[] = {
      {QDate(2017, 1, 1), 100.0, 0.0, QString(""), QVariant(), ""},
      {QDate(2017, 1, 1), 0.0, QVariant(), QVariant(), QVariant(), ""},
      {QVariant(), 1.0, QVariant(), QString(""), QVariant(), "第1行的日期为空！"},
      {QDate(2017, 1, 1), QVariant(), QVariant(), QString(""), QVariant(),
       "第1行的借方金额和贷方金额全为空！"},
      {QDate(2017, 1, 1), 50.0, 50.0, QString(""), QVariant(), "第1行的借方金额和贷方金额同时输入！"},
      {QDate(2017, 1, 1), 50.0, QVariant(), QString("记"), QVariant(),
       "第1行的凭证字已存在，必须同时输入凭证号！"},
      {QDate(2017, 1, 1), 50.0, QVariant(), QString(""), 12, "第1行的凭证号已存在，必须同时输入凭证字！"},
  };
  for (const auto &c : cases) {
    J e = entry();
    const QString msg = QString::fromUtf8(c.message);
    // The rows come in through import because addRow fills in today's date, and a row without a
    // date could not be made that way. An invalid date or a null turns into an empty text, which
    // the import takes as no value.
    ImportRow row;
    auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    row.values = {{QStringLiteral("日期"), c.date.toDate().toString(Qt::ISODate)},
                  {QStringLiteral("借方金额"), text(c.debit)},
                  {QStringLiteral("贷方金额"), text(c.credit)},
                  {QStringLiteral("凭证字"), text(c.word)},
                  {QStringLiteral("凭证号"), text(c.wordNo)}};
    e.importRows(false, {row});
    if (msg.isEmpty()) {
      EXPECT_TRUE(e.Save()) << c.debit.toString().toStdString();
    } else {
      ui.answer(MsgAnswer::Ok);
      EXPECT_FALSE(e.Save()) << c.message;
      EXPECT_EQ(ui.lastMessage().text, msg);
    }
  }
  // The two accepted rows are not in the table either: Save checks, and the writing is left to
  // saveCommand.
  EXPECT_EQ(storedRows(), 0);
}

TEST_F(JournalEntryTest, SecondRowWithoutDateRefusesTheWholeSave) {
  ImportRow undated;
  undated.values = {{QStringLiteral("借方金额"), QStringLiteral("5")}};
  J f = entry();
  f.addRow();
  type(f, 0, QStringLiteral("借方金额"), QStringLiteral("10"));
  // Appended without overwriting, the undated row lands between two good ones. Messages count rows
  // from 1, so it is 第2行.
  f.importRows(false, {undated});
  f.addRow();
  type(f, 2, QStringLiteral("借方金额"), QStringLiteral("10"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(f.saveCommand());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("第2行的日期为空！"));
  EXPECT_EQ(storedRows(), 0);
  // 会计期间 is the year plus the month divided by 100: June 2017 gives 2017.06. It is set row by row
  // during the check, so the first row has it even though the save stops at the second.
  EXPECT_DOUBLE_EQ(f.value(0, J::Period).toDouble(), 2017.06); // the first row already carries it
  EXPECT_TRUE(f.modified());
}

TEST_F(JournalEntryTest, SavedRowsCarryTheirPeriodAndAreUpdatedNotAddedAgain) {
  J e = entry(QStringLiteral("银行日记账录入"));
  e.addRow();
  e.dateEdited(0, column(e, QStringLiteral("日期")), QStringLiteral("2017-10-08"));
  type(e, 0, QStringLiteral("贷方金额"), QStringLiteral("80"));
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.saveCommand());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_FALSE(e.modified());
  const auto row =
      db().select(QStringLiteral("SELECT 会计期间, 所属窗体, 审核, 过账, 勾对, 日期, ID FROM 出纳凭证"));
  ASSERT_EQ(row->size(), 1);
  // October gives 2017 + 10/100, which as a number is 2017.1. The grid has to print two decimals,
  // or the month would read as 1.
  EXPECT_DOUBLE_EQ(row->value(0, 0).toDouble(), 2017.1);
  EXPECT_EQ(e.cellText(0, J::Period), QStringLiteral("2017.10"));
  EXPECT_EQ(row->value(0, 1).toString(), QStringLiteral("银行日记账"));
  // toString gives an empty text for NULL as well, so these two lines ask that 审核 and 过账 be blank
  // in either form, while 勾对 has to be NULL.
  EXPECT_EQ(row->value(0, 2).toString(), QString());
  EXPECT_EQ(row->value(0, 3).toString(), QString());
  EXPECT_TRUE(row->value(0, 4).isNull());
  // Compares the date part alone, whether or not a time follows it in the column.
  EXPECT_EQ(row->value(0, 5).toString().left(10), QStringLiteral("2017-10-08"));

  // The window is not loaded again between the saves. The first save gave the row its ID, and with
  // it the second one becomes an update, so the count stays at 1.
  type(e, 0, QStringLiteral("摘要"), QStringLiteral("房租"));
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.saveCommand());
  EXPECT_EQ(storedRows(), 1);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 摘要 FROM 出纳凭证")).toString(), QStringLiteral("房租"));

  // Changing the stored row in single-row mode keeps its stored 序号.
  db().exec(QStringLiteral("UPDATE 出纳凭证 SET 序号=7"));
  J one = entry(QStringLiteral("银行日记账录入"), row->value(0, 6).toString());
  ASSERT_EQ(one.rowCount(), 1);
  // The window numbers its one row 1 on screen while the table says 7. That shown number must not
  // be written back, or editing a single row would spoil the order of its book.
  EXPECT_EQ(one.cellText(0, J::No), QStringLiteral("1"));
  one.finishTextEdit(0, J::Summary, QStringLiteral("水费"));
  EXPECT_TRUE(one.modified()); // an edit of a stored row is a change worth asking about
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(one.saveCommand());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 序号 || 摘要 FROM 出纳凭证")).toString(),
            QStringLiteral("7水费"));
}

TEST_F(JournalEntryTest, BatchIsAtomicAndARowDeletedMeanwhileStaysPending) {
  J e = entry();
  for (int i = 0; i < 2; ++i) {
    e.addRow();
    type(e, i, QStringLiteral("借方金额"), QStringLiteral("10"));
  }
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.saveCommand());
  // Available without a reload because the save puts the new IDs into the rows it holds.
  const qint64 first = e.value(0, J::RowId).toLongLong();

  // Someone else deletes the first row and changes the second.
  db().exec(QStringLiteral("DELETE FROM 出纳凭证 WHERE ID=?"), {first});
  // Needs no WHERE: after the deletion the second row is the only one left.
  db().exec(QStringLiteral("UPDATE 出纳凭证 SET 摘要='别人', 备注='别人'"));
  type(e, 0, QStringLiteral("摘要"), QStringLiteral("我的"));
  type(e, 1, QStringLiteral("摘要"), QStringLiteral("我的"));
  e.addRow();
  type(e, 2, QStringLiteral("贷方金额"), QStringLiteral("5"));
  ui.answer(MsgAnswer::Ok);
  // The update of row 1 finds nothing to change, and that fails the whole batch. The edit of row 2
  // is undone with it, so 摘要 still reads 别人, and the 5 in row 3 is not inserted.
  EXPECT_FALSE(e.saveCommand());
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Critical);
  EXPECT_TRUE(e.modified());
  EXPECT_EQ(storedRows(), 1); // the new row was not written either
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 摘要 FROM 出纳凭证")).toString(), QStringLiteral("别人"));

  // Without the vanished row the batch goes through; the window's values win
  // in the columns it changed, the other user's stay in the rest.
  e.removeRows(1, 1);
  ui.answer(MsgAnswer::Ok);
  // The removed row had an ID, so this save still has a deletion to carry out for it. That the row
  // is already gone from the table must not count as a failure.
  ASSERT_TRUE(e.saveCommand());
  EXPECT_EQ(storedRows(), 2);
  // 摘要 was edited here and is overwritten with 我的. 备注 was not touched in this window, so the other
  // user's text stays.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 摘要 || 备注 FROM 出纳凭证 WHERE 借方金额=10")).toString(),
            QStringLiteral("我的别人"));
}

TEST_F(JournalEntryTest, RemovingRowsDeletesStoredOnesAtTheNextSave) {
  J e = entry();
  for (int i = 0; i < 4; ++i) {
    e.addRow();
    type(e, i, QStringLiteral("借方金额"), QString::number(i + 1));
  }
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.saveCommand());
  // Row numbers count from 1 and both ends are included, in either order: 4 and 2 take out rows 2,
  // 3 and 4.
  e.removeRows(4, 2); // up or down, rows 2 to 4
  ASSERT_EQ(e.rowCount(), 1);
  // Removal so far concerns the window alone. The IDs of the removed rows are remembered until the
  // next save deletes them.
  EXPECT_EQ(storedRows(), 4);
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.saveCommand());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT GROUP_CONCAT(借方金额) FROM 出纳凭证")).toString(),
            QStringLiteral("1.0"));
}

TEST_F(JournalEntryTest, CancelAndClosing) {
  J e = entry();
  e.addRow();
  // The same question decides both ways: Cancel keeps the row, Ok throws it away and clears the
  // modified mark, after which close has nothing to ask.
  ui.answer(MsgAnswer::Cancel);
  EXPECT_FALSE(e.cancel());
  EXPECT_EQ(e.rowCount(), 1);
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(e.cancel());
  EXPECT_EQ(e.rowCount(), 0);
  EXPECT_FALSE(e.modified());
  EXPECT_TRUE(e.close()); // nothing to ask

  e.addRow(); // no amount: the save is refused
  ui.answer(MsgAnswer::Cancel);
  EXPECT_FALSE(e.close());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("是否保存对数据的更改？"));
  // Two answers for two messages: Yes to the question whether to save, then Ok to the refusal of
  // the row without an amount. In the other order the question would get the wrong one.
  ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  EXPECT_FALSE(e.close()); // the refused save keeps the window and its row
  EXPECT_EQ(e.rowCount(), 1);
  ui.answer(MsgAnswer::No);
  EXPECT_TRUE(e.close());
  EXPECT_EQ(storedRows(), 0);
  // 否 discards: the closed window holds nothing that asks again.
  EXPECT_FALSE(e.modified());
  EXPECT_EQ(e.rowCount(), 0);
  EXPECT_TRUE(e.close());
}

// 2017年03月 and 04月 are closed (current period 2017年05月): no row dated in
// them is added, changed or removed until 反结账, nor one from before the
// start that March's books count (the account starts in March); rows of the
// open period are written as ever.
TEST_F(JournalEntryTest, RowsOfAClosedPeriodStayAsTheyAreUntilReverseClosing) {
  // Asserted, since with no closed months in place the refusals below would have no ground.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间='2017年03月', 当前期间='2017年05月'")));
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 借方金额) VALUES "
                               "('现金日记账', '1002', 2017.04, '2017-04-10', 7), "
                               "('现金日记账', '1002', 2017.05, '2017-05-10', 8)")));
  const QString april = db().scalar(QStringLiteral("SELECT ID FROM 出纳凭证 WHERE 借方金额=7")).toString();
  const QString may = db().scalar(QStringLiteral("SELECT ID FROM 出纳凭证 WHERE 借方金额=8")).toString();
  const QString refusal = QStringLiteral("2017年04月已结账，不能再新增、修改或删除该期间的数据！");
  // Holds every column of both rows, so the comparison after the loop also notices a change to a
  // field that no case names.
  const auto before = db().select(QStringLiteral("SELECT * FROM 出纳凭证 ORDER BY ID"))->values;

  struct Case {
    const char *what;
    const char *id;   // "april", "may" or "" for a new row
    const char *date; // typed into the row
    bool refused;
    // Cases that leave this out expect April to be named.
    const char *period = "2017年04月"; // the closed month named
  };
  // Both the stored date and the new one are checked. Moving the April row to 2017-05-11 is
  // refused for the month it leaves, moving the May row to 2017-04-12 for the month it enters.
  // 2017-02-28 lies before the start and is counted in March, so March is the month named.
  const Case cases[] = {
      {"a new row in a closed month", "", "2017-04-30", true},
      {"a new row in the open month", "", "2017-05-01", false},
      {"a new row before the start, counted from March", "", "2017-02-28", true, "2017年03月"},
      {"a closed row changed", "april", "2017-04-11", true},
      {"a closed row moved into the open month", "april", "2017-05-11", true},
      {"an open row moved into a closed month", "may", "2017-04-12", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString id = QString::fromUtf8(c.id) == QStringLiteral("april") ? april
                       : QString::fromUtf8(c.id) == QStringLiteral("may") ? may
                                                                          : QString();
    J e = entry(QStringLiteral("现金日记账录入"), id);
    if (id.isEmpty()) {
      e.addRow();
      type(e, 0, QStringLiteral("借方金额"), QStringLiteral("1"));
    }
    e.dateEdited(0, column(e, QStringLiteral("日期")), QString::fromUtf8(c.date));
    // Clears earlier messages so that lastMessage below can come from this Save alone. A Save that
    // passes shows no message, which is why an answer is queued just for the refused cases.
    ui.clearRecords();
    if (c.refused)
      ui.answer(MsgAnswer::Ok);
    EXPECT_EQ(e.Save(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(ui.lastMessage().text,
                QStringLiteral("第1行：") +
                    QString(refusal).replace(QStringLiteral("2017年04月"), QString::fromUtf8(c.period)));
      EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
    }
  }
  // The new row accepted for May is absent as well, because Save writes nothing.
  EXPECT_EQ(db().select(QStringLiteral("SELECT * FROM 出纳凭证 ORDER BY ID"))->values, before);

  // Removing (删除, 覆盖导入) a stored row of a month closed since it was saved.
  J kept = entry();
  // The row is dated today, 2017-06-05. June comes after the current period May and is still open,
  // so the save passes; setting the period to July then closes June under a row the window already
  // holds.
  kept.addRow();
  type(kept, 0, QStringLiteral("借方金额"), QStringLiteral("2"));
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(kept.saveCommand());
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年07月'"))); // June closed too
  ui.answer(MsgAnswer::Ok);
  // The removal is refused at once and not at the next save, and the message carries no row
  // number.
  EXPECT_FALSE(kept.removeRows(1, 1));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("2017年06月已结账，不能再新增、修改或删除该期间的数据！"));
  EXPECT_EQ(kept.rowCount(), 1);
  ImportRow july;
  july.sheetRow = 2;
  july.values = {{QStringLiteral("日期"), QStringLiteral("2017-07-01")},
                 {QStringLiteral("借方金额"), QStringLiteral("5")}};
  ui.answer(MsgAnswer::Ok);
  // The July row itself would be accepted. An overwrite also removes the rows held, though, and
  // the stored June row may not go, so the whole import is turned down.
  EXPECT_FALSE(kept.importRows(true, {july}).done);
  EXPECT_EQ(kept.rowCount(), 1);

  // A bank statement imported with a row of June: that row is left out and
  // the report says why; July's comes in.
  J statement = entry(QStringLiteral("银行对账单录入"));
  // The counter starts at 1 and is raised before use, so the first row built is sheet row 2, right
  // below a header. The braced list further down is evaluated from left to right, which makes the
  // June row number 2.
  const auto imported = [](const char *date) {
    static int sheetRow = 1;
    ImportRow r;
    r.sheetRow = ++sheetRow;
    r.values = {{QStringLiteral("日期"), QString::fromUtf8(date)},
                {QStringLiteral("贷方金额"), QStringLiteral("3")}};
    return r;
  };
  const ImportReport report = statement.importRows(false, {imported("2017-06-30"), imported("2017-07-01")});
  EXPECT_EQ(report.added, 1);
  ASSERT_EQ(report.lines.size(), 2);
  EXPECT_EQ(report.lines.first(),
            QStringLiteral("第2行：2017年06月已结账，不能再新增、修改或删除该期间的数据！"));
  EXPECT_EQ(statement.rowCount(), 1);

  // After 反结账 the month is open again.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年04月'")));
  J reopened = entry(QStringLiteral("现金日记账录入"), april);
  reopened.dateEdited(0, column(reopened, QStringLiteral("日期")), QStringLiteral("2017-04-11"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(reopened.saveCommand());
  // With April as the current period June is open too, so the removal refused above now goes
  // through.
  EXPECT_TRUE(kept.removeRows(1, 1));
}

TEST_F(JournalEntryTest, DraggedWidthIsWrittenForEveryColumnOfTheCaption) {
  J e = entry();
  // The width is given in twips and written to 列属性 at once, without a save: 4500 / 15 = 300. The
  // second window reads it back and multiplies again.
  e.setColumnWidth(column(e, QStringLiteral("摘要")), 4500);
  EXPECT_DOUBLE_EQ(
      db().scalar(QStringLiteral("SELECT 列宽 FROM 列属性 WHERE 所属窗体='现金日记账录入' AND 列名='摘要'"))
          .toDouble(),
      300);
  J again = entry();
  EXPECT_DOUBLE_EQ(again.gridColumns().at(column(again, QStringLiteral("摘要"))).widthTwips, 4500);
}

TEST_F(JournalEntryTest, ExportAndImportRoundTrip) {
  test::TempFolder folder;
  J e = entry(QStringLiteral("银行对账单录入"));
  e.addRow();
  type(e, 0, QStringLiteral("摘要"), QStringLiteral("货款"));
  type(e, 0, QStringLiteral("借方金额"), QStringLiteral("1234.5"));
  e.addRow();
  type(e, 1, QStringLiteral("贷方金额"), QStringLiteral("80"));
  e.itemChosen(1, column(e, QStringLiteral("结算方式")), QStringLiteral("电汇"));

  const QString path = folder.file(QStringLiteral("out.xls"));
  // An empty file name stands for a cancelled file dialog.
  ui.answerSaveFile(QString());
  EXPECT_FALSE(e.exportToExcel()); // cancel: no file, no message
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(ui.messages().empty());
  // A write that fails is reported, not announced as done.
  const QString unwritable = folder.file(QStringLiteral("missing/out.xls"));
  ui.answerSaveFile(unwritable).answer(MsgAnswer::Ok);
  EXPECT_FALSE(e.exportToExcel());
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Critical);
  EXPECT_FALSE(QFile::exists(unwritable));
  ui.answerSaveFile(path).answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.exportToExcel());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("导出\"") + path + QStringLiteral("\"成功！"));

  const auto read = workbook::WorkbookReader::read(path);
  ASSERT_TRUE(read.ok());
  const workbook::Sheet &sheet = read.workbook.sheets.front();
  const QStringList targets = e.importTargets();
  EXPECT_EQ(targets, QStringList({"序号", "日期", "摘要", "结算方式", "结算号", "借方金额", "贷方金额",
                                  "备注", "制单人"}));
  QStringList header;
  QMap<QString, int> mapping;
  for (int c = 0; c < sheet.columnCount(); ++c) {
    header << sheet.text(0, c);
    mapping.insert(sheet.text(0, c), c);
  }
  // The exported header has the same names in the same order as the import targets, so an exported
  // sheet can be mapped back column by column.
  EXPECT_EQ(header, targets);
  EXPECT_EQ(sheet.text(1, 1), QStringLiteral("2017-06-05"));
  // Amounts are exported as the grid shows them, separator included, so the import below has to
  // read 1,234.50 as a number.
  EXPECT_EQ(sheet.text(1, 5), QStringLiteral("1,234.50"));
  EXPECT_EQ(sheet.text(2, 5), QString());                                  // no amount, empty cell
  // 摘要 is 200 units wide: 200 * 15 = 3000 twips, divided by 126 gives 23.8, cut to 23.
  EXPECT_EQ(e.exportSheet().columnWidth(2), std::floor(200 * 15 / 126.0)); // twips / 126

  // A second window takes the rows back through the import seam.
  J in = entry(QStringLiteral("银行对账单录入"));
  // Set after load and still in time, because the account is taken when a row is made.
  in.MyAcc = QStringLiteral("1003");
  // Starting at row 1 leaves out the header. The report counts rows from 1, so the first data row
  // is 第2行.
  const ImportReport report = in.importRows(false, J::rowsFromSheet(sheet, mapping, 1, sheet.rowCount() - 1));
  EXPECT_EQ(report.lines, QStringList({"正在导入第2行    成功！", "正在导入第3行    成功！"}));
  ui.answer(MsgAnswer::Ok);
  in.importFinished(true, report.added, 0);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("导入数据成功！"));
  EXPECT_TRUE(in.modified() && in.rowGrid());
  ASSERT_EQ(in.rowCount(), 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 1; c < e.gridColumns().size(); ++c)
      if (c != J::AccountCode) {
        EXPECT_EQ(in.cellText(r, c), e.cellText(r, c)) << r << " " << c;
      }
  EXPECT_EQ(in.value(0, J::AccountCode).toString(), QStringLiteral("1003"));
  EXPECT_TRUE(in.value(1, J::Debit).isNull());
  EXPECT_DOUBLE_EQ(in.value(1, J::Credit).toDouble(), 80);
  EXPECT_TRUE(in.value(0, J::Word).isNull()); // not supplied by the sheet
}

TEST_F(JournalEntryTest, ImportRefusesRowsThatDoNotFitAndOverwriteRemovesStoredRows) {
  J e = entry();
  ASSERT_NO_FATAL_FAILURE(saveOneDebitThenAddARow(e));
  ImportRow good, bad;
  good.sheetRow = 2;
  good.values = {{QStringLiteral("日期"), QStringLiteral("2017-07-01")},
                 {QStringLiteral("借方金额"), QStringLiteral("9")}};
  bad.sheetRow = 3;
  bad.values = {{QStringLiteral("借方金额"), QStringLiteral("九")}};
  // One acceptable row is enough for the overwrite to happen: the stored row and the new one both
  // leave the window, and the good row becomes number 1. The save then deletes the stored 1 and
  // inserts the 9.
  const ImportReport report = e.importRows(true, {good, bad});
  EXPECT_EQ(report.added, 1);
  ASSERT_EQ(e.rowCount(), 1);
  EXPECT_EQ(e.value(0, J::No).toInt(), 1);
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.saveCommand());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT GROUP_CONCAT(借方金额) FROM 出纳凭证")).toString(),
            QStringLiteral("9.0"));
}

// An overwrite whose every row is refused leaves the rows held, stored and
// new, as they were: a save then removes nothing.
TEST_F(JournalEntryTest, AnOverwriteThatTakesNoRowKeepsEveryRow) {
  J e = entry();
  ASSERT_NO_FATAL_FAILURE(saveOneDebitThenAddARow(e));
  type(e, 1, QStringLiteral("借方金额"), QStringLiteral("2"));
  ImportRow bad;
  bad.sheetRow = 2;
  bad.values = {{QStringLiteral("借方金额"), QStringLiteral("九")}};
  const ImportReport report = e.importRows(true, {bad, bad});
  EXPECT_EQ(report.added, 0);
  ASSERT_EQ(e.rowCount(), 2);
  // The new row keeps the amount typed into it, so the held rows are left alone and not read again
  // from the table.
  EXPECT_DOUBLE_EQ(e.value(1, J::Debit).toDouble(), 2);
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(e.saveCommand());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT GROUP_CONCAT(借方金额) FROM 出纳凭证")).toString(),
            QStringLiteral("1.0,2.0"));
}

// A refused row names its row, the column and the type the column wants.
TEST_F(JournalEntryTest, ARefusedImportRowNamesTheColumnAndTheTypeItWants) {
  workbook::Sheet sheet;
  const QStringList header = {QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("借方金额")};
  QMap<QString, int> mapping;
  for (int c = 0; c < header.size(); ++c) {
    sheet.setText(0, c, header.at(c));
    mapping.insert(header.at(c), c);
  }
  const QStringList rows[] = {
      {"2017-07-01", "好", "12"}, {"2017-07-02", "金额错", "abc"}, {"七月三日", "日期错", "5"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      sheet.setText(r + 1, c, rows[r].at(c));
  J e = entry();
  const ImportReport report = e.importRows(false, J::rowsFromSheet(sheet, mapping, 1, 3));
  // Positions in the report count from 1 for rows and columns. abc sits at row 2, column 2 of the
  // sheet and is reported as 第3行第3列; a refused row does not stop the ones after it.
  EXPECT_EQ(report.lines, QStringList({QStringLiteral("正在导入第2行    成功！"),
                                       QStringLiteral("第3行第3列数据类型错误，表格要求类型为数字类型。"),
                                       QStringLiteral("第4行第1列数据类型错误，表格要求类型为日期类型。")}));
  EXPECT_EQ(report.added, 1);
}

TEST_F(JournalEntryTest, ImportedAmountsAreStoredToTheCent) {
  // A sheet's computed amounts carry binary fractions; stored as they are
  // they would never equal the same amount typed on the other side of a
  // reconciliation.
  J e = entry();
  // Halves round away from zero: 12.345 becomes 12.35 and -7.005 becomes -7.01. As a double 7.005
  // lies slightly below the half, so rounding its exact binary value would give -7.00.
  struct Case {
    QString sheet;
    double stored;
  } cases[] = {{QStringLiteral("0.30000000000000004"), 0.3},
               {QStringLiteral("12.345"), 12.35},
               {QStringLiteral("-7.005"), -7.01},
               {QStringLiteral("1,234.5"), 1234.5}};
  QList<ImportRow> rows;
  for (const Case &c : cases) {
    ImportRow r;
    r.values = {{QStringLiteral("日期"), QStringLiteral("2017-07-01")},
                {QStringLiteral("贷方金额"), c.sheet}};
    rows << r;
  }
  ASSERT_EQ(e.importRows(false, rows).added, 4);
  // EXPECT_EQ on purpose: EXPECT_DOUBLE_EQ allows a difference of 4 ULPs and would take
  // 0.30000000000000004 for 0.3.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(e.value(i, J::Credit).toDouble(), cases[i].stored) << cases[i].sheet.toStdString();
}

TEST_F(JournalEntryTest, ReportOfTheGrid) {
  J e = entry(QStringLiteral("现金日记账录入"));
  PreviewEngine engine;
  CurrentPrinter printer;
  ui.answer(MsgAnswer::Ok);
  // A window without rows has nothing to print: it shows a message and returns false.
  EXPECT_FALSE(e.drawGrid(engine, printer));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("没发现可打印的内容！"));

  e.addRow();
  type(e, 0, QStringLiteral("借方金额"), QStringLiteral("12"));
  e.addRow();
  ASSERT_TRUE(e.drawGrid(engine, printer));
  EXPECT_EQ(engine.Caption, QStringLiteral("打印预览 - 现金日记账录入"));
  EXPECT_EQ(engine.GridHeaderStr, QStringLiteral("现金日记账录入"));
  // One more than the two rows of the grid, whereas the cells below cover just those two rows.
  EXPECT_EQ(engine.RowCount, 3);
  EXPECT_TRUE(engine.AccName.isEmpty());
  QStringList headers;
  for (const auto &h : engine.colHeaders())
    headers << h.Text;
  EXPECT_EQ(headers, QStringList({"序号", "日期", "凭证字", "凭证号", "摘要", "借方金额", "贷方金额", "备注",
                                  "制单人"}));
  // Nine columns of two rows make 18 cells, stored column by column: the index is column * 2 +
  // row. Cell 1 is thus 序号 of the second row, and cell 10 is 借方金额 of the first.
  ASSERT_EQ(engine.cells().size(), 18);
  EXPECT_EQ(engine.cells().at(1).Text, QStringLiteral("2"));
  EXPECT_EQ(engine.cells().at(1).AlignHorizontal, 2); // 序号 and 日期 centred
  EXPECT_EQ(engine.cells().at(2).AlignHorizontal, 2);
  EXPECT_EQ(engine.cells().at(10).Text, QStringLiteral("12.00"));
  EXPECT_EQ(engine.cells().at(10).AlignHorizontal, 1); // amounts right
  EXPECT_EQ(engine.cells().at(8).AlignHorizontal, 0);  // text left
  // Cell 11 is column 5, row 1, both counted from 0: the second row's 借方金额.
  EXPECT_EQ(engine.cells().at(11).CellRow, 1);
  EXPECT_EQ(engine.cells().at(11).CellCol, 5);
}

} // namespace
} // namespace tq::cashier
