/*
 * Runs ItemList against tables of a test account set and reads them back with SQL, which separates
 * what the list merely holds from what it has written. A list is opened on a table, changed
 * through add, rename, remove or the moves, and finished with save, ok or close. Answers to its
 * questions are queued on the scripted UI before the call that asks them. SetUp refills 凭证字 before
 * each test, so expected contents start from A0, B1, C2.
 */
#include "cashier/item_list.h"

#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace tq::cashier {
namespace {

class ItemListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The rows the account set comes with go first, so the tests can count on exactly three rows
    // with 排序 0, 1 and 2.
    db().exec(QStringLiteral("DELETE FROM 凭证字"));
    int i = 0;
    for (const char *n : {"A", "B", "C"})
      db().exec(QStringLiteral("INSERT INTO 凭证字 (项目名称, 排序) VALUES (?, ?)"),
                {QString::fromUtf8(n), i++});
  }
  db::Database &db() { return fx.db(); }
  // Joins each item with its 排序, so one list shows both order and number. A gap left by a deletion
  // stays visible, as in A0, B2.
  QStringList stored() {
    QStringList out;
    const auto rows = db().select(QStringLiteral("SELECT 项目名称, 排序 FROM 凭证字 ORDER BY 排序"));
    for (int r = 0; r < rows->size(); ++r)
      out << rows->value(r, 0).toString() + QString::number(rows->value(r, 1).toInt());
    return out;
  }
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

TEST_F(ItemListTest, MovingRenumbersTheRowsAndDeletingActsOnThePairedRow) {
  ItemList list(db());
  ASSERT_TRUE(list.open(QStringLiteral("凭证字"), QStringLiteral("凭证字")));
  // Rows count from 0: row 2 is C, the last one, with nothing below it to move to.
  list.select(2);
  EXPECT_FALSE(list.downEnabled());
  list.moveUp();
  EXPECT_EQ(list.lines(), QStringList({"A", "C", "B"}));
  EXPECT_EQ(list.selected(), 1);
  EXPECT_TRUE(list.upEnabled() && list.downEnabled());
  EXPECT_EQ(stored(), QStringList({"A0", "B1", "C2"})); // nothing written before the save
  ASSERT_TRUE(list.save());
  EXPECT_EQ(stored(), QStringList({"A0", "C1", "B2"}));

  // The move left C selected in row 1. Once it is gone B stands in that row, yet B keeps 排序 2: a
  // removal does not renumber the rest.
  list.remove(); // C
  EXPECT_EQ(list.selected(), 1);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list.ResultDlg);
  EXPECT_EQ(stored(), QStringList({"A0", "B2"}));
}

TEST_F(ItemListTest, EmptyListAddsAndStoresTheFirstItem) {
  db().exec(QStringLiteral("DELETE FROM 凭证字"));
  ItemList list(db());
  ASSERT_TRUE(list.open(QStringLiteral("凭证字"), QStringLiteral("凭证字")));
  EXPECT_FALSE(list.upEnabled() || list.downEnabled() || list.deleteEnabled() || list.modifyEnabled());
  ui.answerInput(QStringLiteral("记"));
  list.add();
  EXPECT_EQ(ui.shown().back().text, QStringLiteral("凭证字："));
  EXPECT_EQ(ui.shown().back().title, QStringLiteral("新增"));
  EXPECT_EQ(list.selected(), 0);
  EXPECT_FALSE(list.upEnabled() || list.downEnabled());
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(stored(), QStringList({"记0"}));
}

TEST_F(ItemListTest, ClosingPromptKeepsDiscardsOrSaves) {
  ItemList list(db());
  ASSERT_TRUE(list.open(QStringLiteral("凭证字"), QStringLiteral("凭证字")));
  ui.answerInput(QStringLiteral("A")); // renaming to the same text changes nothing, yet marks
  list.rename();
  ui.answer(MsgAnswer::Cancel);
  EXPECT_FALSE(list.close());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("是否保存对数据更改？"));

  // The cancelled close left the list open with its change. No then drops the removal of B as
  // well.
  list.select(1);
  list.remove();
  ui.answer(MsgAnswer::No);
  EXPECT_TRUE(list.close());
  EXPECT_FALSE(list.ResultDlg);
  EXPECT_EQ(stored(), QStringList({"A0", "B1", "C2"}));

  // Opening again reads the table afresh, so B is back, and selects the first row: the rename acts
  // on A without a select.
  ASSERT_TRUE(list.open(QStringLiteral("凭证字"), QStringLiteral("凭证字")));
  ui.answerInput(QStringLiteral("记"));
  list.rename();
  ui.answer(MsgAnswer::Yes);
  EXPECT_TRUE(list.close());
  EXPECT_TRUE(list.ResultDlg);
  EXPECT_EQ(stored(), QStringList({"记0", "B1", "C2"}));
}

TEST_F(ItemListTest, OnlyTheItemTablesAreOpenedAndAFailedSaveIsReported) {
  ItemList list(db());
  EXPECT_FALSE(list.open(QStringLiteral("系统登录表"), QStringLiteral("凭证字")));
  EXPECT_FALSE(list.open(QStringLiteral("凭证字] ; DROP TABLE 凭证字; --"), QStringLiteral("凭证字")));

  ASSERT_TRUE(list.open(QStringLiteral("结算方式"), QStringLiteral("结算方式")));
  ui.answerInput(QStringLiteral("网银"));
  list.add();
  EXPECT_EQ(ui.shown().back().text, QStringLiteral("结算方式："));
  // A save that fails halfway writes nothing and keeps the dialog open.
  db().exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 结算方式 BEGIN SELECT RAISE(ABORT, 'no'); END"));
  // 网银 is still pending here, so this counts the stored rows alone.
  const int before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM 结算方式")).toInt();
  // The move alters 排序 of rows already stored, which the insert trigger does not stop. 现金 still at
  // 0 afterwards shows that no part of the save stays.
  list.select(0);
  list.moveDown();
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(list.ok());
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Critical);
  EXPECT_TRUE(list.changed());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 结算方式")).toInt(), before);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 排序 FROM 结算方式 WHERE 项目名称='现金'")).toInt(), 0);
}

} // namespace
} // namespace tq::cashier
