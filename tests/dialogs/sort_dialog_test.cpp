/*
 * Runs the sort dialog's logic and window against a fixture database and checks what ends up in
 * 资料排序. The logic object moves column names between candidates and chosen; SaveSort writes chosen
 * out, and LoadSort reads it back and takes the loaded names out of candidates, so candidates must
 * be filled before LoadSort. The window tests reach the same logic through the dialog and set
 * message box answers before the call that asks. Two plain tests cover key parsing and
 * registration by name.
 */
#include "data/opener.h"
#include "dialogs/common_dialog_windows.h"
#include "dialogs/dialog_key.h"
#include "dialogs/frm_common_sort.h"
#include "dialogs/sort_dialog_logic.h"
#include "dialogs_fixture.h"
#include "support/grab.h"

using namespace tq;
using namespace tq::dialogs;

class SortDialogTest : public test::DialogsFixture {
protected:
  // Reads the stored sort of 客户 alone. Ordering by s.ID stands for the sort priority, and the join
  // leaves out a row whose 列名ID has no catalogue entry.
  QList<QVariantList> tableSort() {
    return rows("SELECT c.列名, s.排序 FROM 资料排序 s JOIN 资料总表 c ON c.ID = s.列名ID "
                "WHERE s.表名 = '客户' ORDER BY s.ID");
  }
};

TEST(DialogKeyTest, OnlyTheFirstHyphenSeparatesKindAndName) {
  const DialogKey a = DialogKey::parse("资料表 - 客户 - 北方");
  EXPECT_EQ(a.kind, "资料表");
  EXPECT_EQ(a.name, "客户 - 北方");
  const DialogKey b = DialogKey::parse("现金日记账");
  EXPECT_FALSE(b.hasDash);
  EXPECT_EQ(b.kind, "现金日记账");
}

TEST_F(SortDialogTest, StoredKeysComeBackInOrderAndSaveReplacesThemAtomically) {
  makeTable("客户", {"名称", "地址", "电话", "备注"});
  SortDialogLogic first(db(), "资料表 - 客户");
  first.candidates = QStringList{"名称", "地址", "电话", "备注"};
  first.LoadSort();
  EXPECT_TRUE(first.chosen.isEmpty());
  // add takes an index into what is left of candidates. After 电话 and 名称 are taken, 地址 and 备注
  // remain, so index 1 is 备注.
  ASSERT_TRUE(first.add(2)); // 电话
  ASSERT_TRUE(first.add(0)); // 名称
  ASSERT_TRUE(first.add(1)); // 备注
  // Index 1 of 电话, 名称, 备注 is 名称. Its arrow label is stored as DESC, and moveUp carries the
  // direction along with the name.
  first.setDirection(1, "↓降");
  ASSERT_TRUE(first.moveUp(1));
  ASSERT_TRUE(first.SaveSort());
  EXPECT_TRUE(first.DialogResult);
  EXPECT_EQ(tableSort(), (QList<QVariantList>{{"名称", "DESC"}, {"电话", "ASC"}, {"备注", "ASC"}}));

  // 电话 is hidden in the grid now: it shows in neither list, and the next
  // save drops it.
  SortDialogLogic second(db(), "资料表 - 客户");
  second.candidates = QStringList{"名称", "地址", "备注"};
  second.LoadSort();
  EXPECT_EQ(second.chosen, (QList<SortKey>{{"名称", "DESC"}, {"备注", "ASC"}}));
  EXPECT_EQ(second.candidates, QStringList{"地址"});
  EXPECT_FALSE(second.changed);
  ASSERT_TRUE(second.remove(0));
  EXPECT_EQ(second.candidates, (QStringList{"地址", "名称"})); // back at the end
  second.chosen << SortKey{"不是列", "ASC"};                   // a grid column with no catalogue row
  ASSERT_TRUE(second.SaveSort());
  EXPECT_EQ(tableSort(), (QList<QVariantList>{{"备注", "ASC"}}));

  // LoadSort is not called, so chosen is empty; saving it clears the stored rows instead of
  // leaving them.
  SortDialogLogic empty(db(), "资料表 - 客户");
  ASSERT_TRUE(empty.SaveSort());
  EXPECT_TRUE(tableSort().isEmpty());
}

TEST_F(SortDialogTest, TemplateModesShareOneStoredSort) {
  addTemplate("支票");
  addElement("支票", "金额", "编辑框", {0, 0, 50, 20});
  addElement("支票", "日期", "编辑框", {0, 30, 50, 20});
  SortDialogLogic query(db(), "票据查询 - 支票");
  query.candidates = QStringList{"金额", "日期"};
  // Index 1 is 日期. It is saved under one kind and loaded under another; what the two keys share is
  // the name 支票.
  ASSERT_TRUE(query.add(1));
  ASSERT_TRUE(query.SaveSort());
  SortDialogLogic batch(db(), "批量套打 - 支票");
  batch.candidates = QStringList{"金额", "日期"};
  batch.LoadSort();
  EXPECT_EQ(batch.chosen, (QList<SortKey>{{"日期", "ASC"}}));
}

TEST_F(SortDialogTest, ClosingAfterAChangeAsks) {
  makeTable("客户", {"名称", "地址"});
  {
    FrmCommon_Sort dialog(db(), "资料表 - 客户", {"名称", "地址"});
    dialog.add();
    dialog.show();
    test::grabWidget(&dialog, "sort_dialog");
    // Add needs a current candidate; none was chosen yet.
    EXPECT_TRUE(dialog.logic().chosen.isEmpty());
    ASSERT_TRUE(dialog.logic().add(0));
    // The answer is set first because cancel() asks during the call. Cancel keeps the window open,
    // while Yes saves and closes.
    ui->answer(MsgAnswer::Cancel);
    dialog.cancel();
    EXPECT_TRUE(dialog.isVisible());
    ui->answer(MsgAnswer::Yes);
    dialog.cancel();
    EXPECT_TRUE(dialog.DialogResult());
  }
  EXPECT_EQ(tableSort(), (QList<QVariantList>{{"名称", "ASC"}}));
  FrmCommon_Sort unchanged(db(), "资料表 - 客户", {"名称", "地址"});
  unchanged.show();
  test::grabWidget(&unchanged, "sort_dialog_stored");
  // A key that was merely loaded does not count as a change, so closing saves nothing and
  // DialogResult stays false.
  ASSERT_EQ(unchanged.logic().chosen.size(), 1);
  unchanged.close();
  EXPECT_FALSE(unchanged.DialogResult());
}

TEST(CommonDialogsTest, AllFiveAreOpenedByName) {
  registerCommonDialogs();
  for (const char *name : {"Frm公共_排序", "Frm公共_过滤", "Frm公共_替换", "Frm公共_列属性", "Frm公共_导入"})
    EXPECT_TRUE(data::Opener::instance().isRegistered(QString::fromUtf8(name))) << name;
}

// A failed write on 确定 is told and keeps the dialog open, the stored sort
// as it was.
TEST_F(SortDialogTest, AFailedWriteOnOkIsReportedAndTheDialogStaysOpen) {
  makeTable("客户", {"名称", "地址"});
  FrmCommon_Sort dialog(db(), "资料表 - 客户", {"名称", "地址"});
  dialog.show();
  ASSERT_TRUE(dialog.logic().add(0));
  // The trigger aborts inserts for as long as it exists, so the error text comes from the database
  // and must reach the message.
  ASSERT_TRUE(db().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON 资料排序 BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
  ui->answer(MsgAnswer::Ok);
  dialog.ok();
  EXPECT_TRUE(ui->lastMessage().text.startsWith("保存排序失败")) << ui->lastMessage().text.toStdString();
  EXPECT_TRUE(ui->lastMessage().text.contains("磁盘已满"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.DialogResult());
  EXPECT_TRUE(tableSort().isEmpty());
  // The dialog kept its chosen key through the failure, so the second ok() saves it without
  // another add.
  ASSERT_TRUE(db().exec("DROP TRIGGER refuse"));
  dialog.ok();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(tableSort(), (QList<QVariantList>{{"名称", "ASC"}}));
}
