/*
 * Checks that column properties are loaded, edited and written back, first through
 * ColumnPropsLogic alone and then through the dialog around it. A key such as "资料表 - 客户" decides
 * which store the rows come from and go to. Edits stay in the logic's rows until SaveColumnProps
 * succeeds, so the tests edit, save or leave, and then read the store by SQL to see what really
 * arrived. Row positions matter throughout: after a move an index names another row, and the new
 * order is written as 排序 counted from 1.
 */
#include "dialogs/column_props_logic.h"
#include "dialogs/frm_common_column_props.h"
#include "dialogs_fixture.h"
#include "support/grab.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace tq;
using namespace tq::dialogs;

class ColumnPropsTest : public test::DialogsFixture {};

// The width and flags are set before the move, so they must travel with their row: 地址 is edited at
// index 1, moves to index 2 and is stored as 排序 3 with width 1200, unique and hidden. 电话 slides up
// to 2.
TEST_F(ColumnPropsTest, DataTableColumnsAreEditedAndWrittenInTheirNewOrder) {
  makeTable("客户", {"名称", "地址", "电话"});
  ColumnPropsLogic logic(db(), "资料表 - 客户");
  logic.LoadColumnProps();
  ASSERT_EQ(logic.rows.size(), 3); // never the table's ID row
  EXPECT_EQ(logic.rows.at(0).name, "名称");
  logic.toggle(0, ColumnPropsLogic::Classify);
  logic.toggle(2, ColumnPropsLogic::Classify); // one classifying column at most
  logic.toggle(1, ColumnPropsLogic::Unique);
  logic.toggle(1, ColumnPropsLogic::Shown);
  // The width is text as typed, thousands separator included; "1,200" has to reach the store as
  // 1200.0.
  logic.rows[1].width = "1,200";
  ASSERT_TRUE(logic.moveDown(1));
  ASSERT_TRUE(logic.SaveColumnProps());
  EXPECT_TRUE(logic.DialogResult);
  // Flags are stored as -1 for on and 0 for off. The query leaves out the ID row, which makeTable
  // files under 排序 0.
  EXPECT_EQ(
      rows("SELECT 列名, 排序, 无重复, 显示, 列宽, 分类 FROM 资料总表 WHERE 表名 = '客户' AND 列名 <> 'ID' "
           "ORDER BY 排序"),
      (QList<QVariantList>{
          {"名称", 1, 0, -1, 100.0, 0}, {"电话", 2, 0, -1, 100.0, -1}, {"地址", 3, -1, 0, 1200.0, 0}}));
}

TEST_F(ColumnPropsTest, EmptyOrNegativeWidthsAreRefusedAndNothingIsWritten) {
  makeTable("客户", {"名称", "地址"});
  for (const QString &width : {QString(""), QString("-5"), QString("abc")}) {
    ColumnPropsLogic logic(db(), "资料表 - 客户");
    logic.LoadColumnProps();
    // The move is a valid edit made beside the bad width. Had the refused save written it, 名称
    // would read 排序 2 below instead of 1.
    ASSERT_TRUE(logic.moveDown(0));
    logic.rows[1].width = width;
    // The refusal puts up one message, which needs its answer queued beforehand.
    ui->answer(MsgAnswer::Ok);
    EXPECT_FALSE(logic.SaveColumnProps());
    EXPECT_FALSE(logic.DialogResult);
  }
  EXPECT_EQ(rows("SELECT 排序 FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '名称'"),
            (QList<QVariantList>{{1}}));
}

TEST_F(ColumnPropsTest, KeysChooseTheirStores) {
  // An account book: widths and order only.
  ColumnPropsLogic cash(db(), "现金日记账");
  EXPECT_EQ(cash.store(), ColumnPropsLogic::Store::Cashier);
  cash.LoadColumnProps();
  // The fresh account set brings these rows itself; two are needed so that the second can move up.
  ASSERT_GE(cash.rows.size(), 2);
  EXPECT_FALSE(cash.columnShown(ColumnPropsLogic::Shown));
  // The name is taken before the move, because afterwards index 1 holds the row that was first.
  const QString second = cash.rows.at(1).name;
  ASSERT_TRUE(cash.moveUp(1));
  ASSERT_TRUE(cash.SaveColumnProps());
  EXPECT_EQ(rows("SELECT 排序 FROM 列属性 WHERE 所属窗体 = '现金日记账' AND 列名 = ?", {second}),
            (QList<QVariantList>{{1}}));

  // Bill management: all five status rows, each written to its own store,
  // then the template's record columns from 排序 6 on.
  addTemplate("支票");
  addElement("支票", "金额", "编辑框", {0, 0, 50, 20});
  addElement("支票", "线", "直线", {0, 30, 50, 1});
  ASSERT_TRUE(db().exec("CREATE TABLE 票据查询_支票 (ID INTEGER PRIMARY KEY, 金额 DOUBLE)"));
  // A hidden status row must still be listed, or it could not be shown again: the six rows below
  // are the five status rows, 报销 among them, and 金额.
  ASSERT_TRUE(db().exec("UPDATE 票据管理属性 SET 显示 = 0 WHERE 控件名称 = '报销'"));
  ColumnPropsLogic mgmt(db(), "票据管理 - 支票");
  mgmt.LoadColumnProps();
  ASSERT_EQ(mgmt.rows.size(), 6);
  EXPECT_EQ(mgmt.rows.at(5).name, "金额");
  // The element moved among the status rows is still written as an element.
  ASSERT_TRUE(mgmt.moveUp(5));
  // After the move 金额 is at index 4 and 作废, pushed down, at index 5. So this hides 作废, and the
  // next toggle makes 金额 the classifying column.
  mgmt.toggle(5, ColumnPropsLogic::Shown);
  mgmt.toggle(4, ColumnPropsLogic::Classify);
  ASSERT_TRUE(mgmt.SaveColumnProps());
  EXPECT_EQ(rows("SELECT 排序, 分类 FROM 模板明细表 WHERE 控件名称 = '金额'"),
            (QList<QVariantList>{{5, -1}}));
  // Both rows read 排序 5, but in different tables: the element's in 模板明细表, the status row's in
  // 票据管理属性.
  EXPECT_EQ(rows("SELECT 显示, 排序 FROM 票据管理属性 WHERE 控件名称 = '作废'"),
            (QList<QVariantList>{{0, 5}}));

  ColumnPropsLogic query(db(), "票据查询 - 支票");
  query.LoadColumnProps();
  ASSERT_EQ(query.rows.size(), 1); // the line has no column
  ColumnPropsLogic summary(db(), "单票汇总 - 支票");
  summary.LoadColumnProps();
  EXPECT_TRUE(summary.rows.isEmpty());
  // Nothing to write still counts as a successful save.
  EXPECT_TRUE(summary.SaveColumnProps());
}

TEST_F(ColumnPropsTest, TheWidthEditorShowsThousands) {
  makeTable("客户", {"名称", "地址"});
  FrmCommon_ColumnProps dialog(db(), "资料表 - 客户");
  dialog.show();
  EXPECT_EQ(ColumnPropsLogic::formatWidth("1200"), "1,200");
  // doubleClick counts rows from 1 while the grid's items count from 0, so row 1 here is item(0,
  // ...) below.
  dialog.doubleClick(1, ColumnPropsLogic::Width);
  ASSERT_TRUE(dialog.widthEditor()->isVisible());
  dialog.widthEditor()->setValue(1200);
  EXPECT_EQ(dialog.grid()->item(0, ColumnPropsLogic::Width)->text(), "1,200");
  dialog.doubleClick(2, ColumnPropsLogic::Classify);
  test::grabWidget(&dialog, "column_props_dialog");
  dialog.ok();
  EXPECT_TRUE(dialog.DialogResult());
  EXPECT_EQ(rows("SELECT 列宽 FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '名称'"),
            (QList<QVariantList>{{1200.0}}));
}

// No row is chosen at opening, not even when the grid takes the focus; ↑
// and ↓ act on the selected row only and keep it selected as it moves.
TEST_F(ColumnPropsTest, UpAndDownMoveOnlyTheSelectedRow) {
  makeTable("客户", {"名称", "地址", "电话"});
  FrmCommon_ColumnProps dialog(db(), "资料表 - 客户");
  dialog.show();
  dialog.activateWindow();
  // Lets the events queued by showing and activating run first, so that the current row is read
  // after any focus change they cause.
  QApplication::processEvents();
  QPushButton *up = nullptr;
  QPushButton *down = nullptr;
  for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
    if (b->text() == "↑")
      up = b;
    else if (b->text() == "↓")
      down = b;
  }
  ASSERT_TRUE(up && down);
  const auto names = [&] {
    QStringList out;
    for (int r = 0; r < dialog.grid()->rowCount(); ++r)
      out << dialog.grid()->item(r, ColumnPropsLogic::Name)->text();
    return out;
  };
  EXPECT_EQ(dialog.grid()->currentRow(), -1);
  // Tabbing into the grid makes a cell current without choosing its row.
  QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(dialog.grid(), &focus);
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());
  // A disabled button ignores click(), so the order must stay as it was.
  down->click();
  EXPECT_EQ(names(), (QStringList{"名称", "地址", "电话"}));

  dialog.grid()->setCurrentCell(0, ColumnPropsLogic::Name); // a press on row 1
  EXPECT_FALSE(up->isEnabled());
  EXPECT_TRUE(down->isEnabled());
  // The second click works only if the selection followed the row: 名称 goes from index 0 to 1, then
  // to 2, where ↓ has nowhere left to go.
  down->click();
  down->click();
  EXPECT_EQ(names(), (QStringList{"地址", "电话", "名称"}));
  EXPECT_FALSE(down->isEnabled());
  EXPECT_TRUE(up->isEnabled());
  // Clearing the selection leaves the current cell where it is, so this tells apart buttons that
  // follow the selection from buttons that follow the current cell.
  dialog.grid()->clearSelection();
  EXPECT_FALSE(up->isEnabled());
  up->click();
  EXPECT_EQ(names(), (QStringList{"地址", "电话", "名称"}));
}

// Esc asks about saving only after a real edit: choosing cells, opening the
// width editor or double-clicking a name changes nothing.
TEST_F(ColumnPropsTest, EscAsksOnlyAfterARealChange) {
  makeTable("客户", {"名称", "地址"});
  struct Case {
    const char *what;
    std::function<void(FrmCommon_ColumnProps &)> act;
    bool asks;
  };
  const Case cases[] = {
      {"a click on a row",
       [](FrmCommon_ColumnProps &d) { d.grid()->setCurrentCell(1, ColumnPropsLogic::Name); }, false},
      {"a double-click on a name", [](FrmCommon_ColumnProps &d) { d.doubleClick(1, ColumnPropsLogic::Name); },
       false},
      {"the width editor opened and left as it was",
       [](FrmCommon_ColumnProps &d) {
         d.doubleClick(2, ColumnPropsLogic::Width);
         // 100 is the width makeTable stored, so the editor is used but the value stays equal.
         d.widthEditor()->setValue(100);
         d.grid()->setCurrentCell(0, ColumnPropsLogic::Name);
       },
       false},
      {"a new width",
       [](FrmCommon_ColumnProps &d) {
         d.doubleClick(2, ColumnPropsLogic::Width);
         d.widthEditor()->setValue(120);
       },
       true},
      {"a flag toggled", [](FrmCommon_ColumnProps &d) { d.doubleClick(1, ColumnPropsLogic::Shown); }, true},
      {"a row moved",
       [](FrmCommon_ColumnProps &d) {
         d.grid()->setCurrentCell(0, ColumnPropsLogic::Name);
         // moveDown acts on the selected row, which is why the case selects one first.
         d.moveDown();
       },
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ui->clearRecords();
    FrmCommon_ColumnProps dialog(db(), "资料表 - 客户");
    dialog.show();
    c.act(dialog);
    // An answer is queued only where a question is expected, and it is No, so no case changes the
    // table and the next one starts from the same rows.
    if (c.asks)
      ui->answer(MsgAnswer::No);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(ui->messageTexts(), c.asks ? QStringList{"是否保存对数据更改？"} : QStringList{});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.DialogResult());
  }
  // After all six cases the stored rows are still those of makeTable.
  EXPECT_EQ(rows("SELECT 列名, 显示, 列宽 FROM 资料总表 WHERE 表名 = '客户' AND 列名 <> 'ID' ORDER BY 排序"),
            (QList<QVariantList>{{"名称", -1, 100.0}, {"地址", -1, 100.0}}));
}
