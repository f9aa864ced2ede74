/*
 * Tests the query window as a user meets it: what it lists in each mode, which commands it offers,
 * how edits reach the tables and how it behaves inside the main window. Most tests build the
 * window directly, call addTable() to run its statement, and then compare the SQL, the grid and
 * the stored rows. Those about the main window go through the opener instead, which makes the
 * window and places it in the workspace. The opener, the current window state and the program
 * folder are shared by the process, so a test that replaces one puts it back.
 */
#include "data/opener.h"
#include "data/query_window_state.h"
#include "platform/controls/sheet_cell_delegate.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/win_color.h"
#include "print/preview/preview_engine.h"
#include "query/frm_bill_query.h"
#include "query/query_command_bars.h"
#include "query/query_grid_model.h"
#include "query/query_windows.h"
#include "query_fixture.h"
#include "support/account_set_fixture.h"
#include "support/db_pages.h"
#include "support/grab.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace tq::query {
namespace {

class QueryWindow : public test::QueryFixture {
protected:
  // Lists at once, so a window that needs a filter, a summary statement or a remembered row gets
  // it afterwards, followed by another addTable(), or is built by hand.
  FrmBill_Query *openWindow(const QString &caption) {
    window.reset(new FrmBill_Query(caption, db()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 420);
    window->show();
    window->addTable();
    QApplication::processEvents();
    return window.get();
  }
  void grab(const QString &name) { test::grabWidget(window.get(), name); }
  QStringList statusButtonsEnabled() const {
    QStringList out;
    // Buttons count from 1. In management mode 号码登记 is the first, so 2 to 5 are 出票, 报销, 核销 and 作废.
    for (int p = 2; p <= 5; ++p)
      if (window->commandBars()->button(p)->isEnabled())
        out << window->commandBars()->button(p)->text();
    return out;
  }
  std::unique_ptr<FrmBill_Query> window;
};

TEST_F(QueryWindow, RegistersWithTheOpenerAndPublishesItsState) {
  registerQueryWindows();
  EXPECT_TRUE(data::Opener::instance().isRegistered(QStringLiteral("Frm票据打印_票据查询")));
  openWindow(QStringLiteral("票据查询 - 支票"));
  data::QueryWindowState *state = data::QueryWindowState::current();
  // The window publishes itself as the current state, so other parts can ask for its mode and
  // table without knowing its class.
  ASSERT_EQ(state, window.get());
  EXPECT_EQ(state->mode(), QStringLiteral("票据查询"));
  EXPECT_EQ(state->templateName(), QStringLiteral("支票"));
  EXPECT_EQ(state->tableName(), QStringLiteral("票据查询_支票"));
  EXPECT_TRUE(state->listsRecordsOf(QStringLiteral("支票")));
  window.reset();
  // Destroying the window must withdraw it, or current() would hand out a dangling pointer.
  EXPECT_EQ(data::QueryWindowState::current(), nullptr);
}

TEST_F(QueryWindow, QueryModeListsTheRecordTableAndKeepsMyRow) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  EXPECT_EQ(window->lastSql(), QStringLiteral("SELECT * FROM [票据查询_支票] ORDER BY ID ASC"));
  EXPECT_EQ(window->recordCount(), 3);
  // ID leads although it is hidden; the element columns follow by queryOrder, so 金额 (1) comes
  // before 收款人 (2).
  EXPECT_EQ(window->columnHeaders().mid(0, 3), (QStringList{"ID", "金额", "收款人"}));
  EXPECT_TRUE(window->grid()->isColumnHidden(0));
  EXPECT_EQ(window->grid()->columnStyle(1)->numberFormat, QStringLiteral("#,##0.00"));
  EXPECT_EQ(window->grid()->columnStyle(4)->kind, SheetCellKind::Check);

  // myRow counts from 1: row 2 is bill 2, which the grid reports below as source row 1.
  window->setMyRow(2);
  // Rows the bill form adds in between show after the next refresh.
  addBill(QStringLiteral("丁公司"), 7, QStringLiteral("2024-05-01"), QStringLiteral("0004"), {});
  window->addTable();
  EXPECT_EQ(window->recordCount(), 4);
  EXPECT_EQ(window->myRow(), 2);
  // Still the same bill after the refresh, since the new one is sorted in at the end by its ID.
  EXPECT_EQ(window->currentValue("收款人").toString(), QStringLiteral("乙公司"));
  EXPECT_EQ(window->grid()->selectedSourceRows(), QList<int>{1});

  // A remembered row past the end of a narrower list stands on the last record.
  window->setFilter({{"AND", "收款人", "=", QStringLiteral("甲公司")}});
  // The filter leaves two bills, so the remembered row 4 is brought back to 2, the second bill of
  // 甲公司 with 88.
  window->setMyRow(4);
  window->addTable();
  EXPECT_EQ(window->lastSql(),
            QStringLiteral("SELECT * FROM [票据查询_支票] WHERE [收款人] = ? ORDER BY ID ASC"));
  EXPECT_EQ(window->myRow(), 2);
  EXPECT_EQ(window->currentValue("金额").toDouble(), 88);
  grab("query_mode");
}

TEST_F(QueryWindow, ClassificationTreeNarrowsTheListByABoundValue) {
  // Two elements are flagged, and 收款人 comes first by queryOrder.
  ASSERT_TRUE(db().exec("UPDATE 模板明细表 SET 分类=1 WHERE 控件名称 IN ('收款人','日期')"));
  openWindow(QStringLiteral("票据查询 - 支票"));
  ASSERT_TRUE(window->tree()->isVisible());
  QTreeWidgetItem *root = window->tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("收款人")); // only the first classification element
  // Two nodes for three bills: the tree lists distinct values.
  ASSERT_EQ(root->childCount(), 2);
  // The node's data carries a leading R before the value, while its text shows the value alone.
  EXPECT_EQ(root->child(1)->data(0, Qt::UserRole).toString(), QStringLiteral("R乙公司"));
  // Node 0 is the root, which lifts the narrowing again; 1 is its first child, 甲公司.
  window->chooseTreeNode(1);
  EXPECT_EQ(window->lastSql(),
            QStringLiteral("SELECT * FROM [票据查询_支票] WHERE [收款人] = ? ORDER BY ID ASC"));
  EXPECT_EQ(window->recordCount(), 2);
  EXPECT_EQ(window->tree()->currentItem()->text(0), QStringLiteral("甲公司"));
  grab("query_tree");
  window->chooseTreeNode(0);
  EXPECT_EQ(window->recordCount(), 3);
}

// 列属性 moving the classification to another column takes the chosen node
// away with the tree it belonged to: the list is no longer narrowed by it.
TEST_F(QueryWindow, ATreeNodeFiltersNoMoreOnceItsColumnNoLongerClassifies) {
  ASSERT_TRUE(db().exec("UPDATE 模板明细表 SET 分类=1 WHERE 控件名称='收款人'"));
  openWindow(QStringLiteral("票据查询 - 支票"));
  window->chooseTreeNode(1);
  ASSERT_EQ(window->recordCount(), 2);
  data::Opener opener;
  // The command asks the shared opener, so a local one takes its place and the old one is kept for
  // restoring.
  data::Opener *previous = data::Opener::setInstance(&opener);
  opener.registerWindow(QStringLiteral("Frm公共_列属性"), [&](const data::OpenRequest &) -> data::OpenAnswer {
    // Plays the part of the column dialog. In SQLite a comparison yields 1 or 0, so one statement
    // flags 日期 and clears the flag of the other elements.
    EXPECT_TRUE(db().exec("UPDATE 模板明细表 SET 分类=(控件名称='日期')"));
    return QVariant(true);
  });
  ASSERT_TRUE(window->execute(QStringLiteral("列属性")));
  // Put back before the local opener goes out of scope.
  data::Opener::setInstance(previous);
  EXPECT_EQ(window->tree()->topLevelItem(0)->text(0), QStringLiteral("日期"));
  EXPECT_EQ(window->recordCount(), 3);
  // No WHERE is left: the chosen payee must not survive as a hidden condition of the new tree.
  EXPECT_EQ(window->lastSql(), QStringLiteral("SELECT * FROM [票据查询_支票] ORDER BY ID ASC"));
}

// An amount column narrower than its widest amount widens to show it whole,
// a negative one too; one whose amounts fit keeps its width, and the
// template's width stays as stored.
TEST_F(QueryWindow, AmountsShowWholeInANarrowAmountColumn) {
  ASSERT_TRUE(db().exec("UPDATE 模板明细表 SET 列宽=100 WHERE 控件名称='金额'"));
  struct Case {
    double amount;
    const char *widest; // as the column shows it; empty: the stored width fits
  };
  // The last case adds no bill, so 1200.5 is the widest amount and fits into 100 pixels.
  for (const Case &c : {Case{987654321.12, "987,654,321.12"}, Case{-987654321.12, "-987,654,321.12"},
                        Case{-7654321.5, "-7,654,321.50"}, Case{0, ""}}) {
    SCOPED_TRACE(c.amount);
    // Removes the previous round's bill, whose amount would otherwise set the width.
    ASSERT_TRUE(db().exec("DELETE FROM [票据查询_支票] WHERE 票据号码='0009'"));
    if (c.amount != 0)
      addBill(QStringLiteral("戊公司"), c.amount, QStringLiteral("2024-05-01"), QStringLiteral("0009"), {});
    openWindow(QStringLiteral("票据查询 - 支票"));
    SheetView *grid = window->grid();
    ASSERT_EQ(window->columnHeaders().at(1), QStringLiteral("金额"));
    const int width = grid->columnWidth(1);
    if (*c.widest) {
      // The width must lie between text + 6 and text + 20 pixels: enough to show the amount whole,
      // but not stretched beyond need.
      EXPECT_GT(width - 6, grid->fontMetrics().horizontalAdvance(QString::fromUtf8(c.widest)));
      EXPECT_LT(width, grid->fontMetrics().horizontalAdvance(QString::fromUtf8(c.widest)) + 20);
    } else {
      EXPECT_EQ(width, 100);
    }
    // The widening concerns the view alone and is not written back to the template.
    EXPECT_EQ(db().select("SELECT 列宽 FROM 模板明细表 WHERE 控件名称='金额'")->value(0, 0).toInt(), 100);
    if (c.amount == -987654321.12)
      grab("query_whole_amounts");
  }
}

TEST_F(QueryWindow, ClassificationTreeShowsStoredNumbersInFull) {
  // With the usual six significant digits this amount would read 1e+08.
  addBill(QStringLiteral("丁公司"), 100000000, QStringLiteral("2024-05-01"), QStringLiteral("0004"), {});
  ASSERT_TRUE(db().exec("UPDATE 模板明细表 SET 分类=1 WHERE 控件名称='金额'"));
  openWindow(QStringLiteral("票据查询 - 支票"));
  QTreeWidgetItem *root = window->tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  QStringList shown;
  for (int i = 0; i < root->childCount(); ++i)
    shown << root->child(i)->text(0);
  EXPECT_TRUE(shown.contains(QStringLiteral("100000000"))) << shown.join(' ').toStdString();
}

TEST_F(QueryWindow, EachListingSeesTheTemplateAndItsTableAsTheyAreNow) {
  // A listing's reads of its template are kept from one listing to the
  // next: a change by this program or by another, to rows or to the
  // schema, shows in the very next listing.
  openWindow(QStringLiteral("票据查询 - 支票"));
  // The same grid serves all the listings of this window, so the pointer stays usable through the
  // reloads below.
  SheetView *grid = window->grid();
  ASSERT_EQ(window->gridModel()->columnOf("金额"), 1);
  EXPECT_EQ(grid->columnWidth(1), 90);
  EXPECT_FALSE(window->tree()->isVisible());
  EXPECT_TRUE(window->lastSql().endsWith(QStringLiteral(" ORDER BY ID ASC")));

  // First come changes over the window's own connection: width, classification and sorting, each
  // checked after a single addTable().
  ASSERT_TRUE(db().exec("UPDATE 模板明细表 SET 列宽=150 WHERE 控件名称='金额'"));
  ASSERT_TRUE(db().exec("UPDATE 模板明细表 SET 分类=1 WHERE 控件名称='收款人'"));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 查询排序 (票据模板名称,控件名称ID,排序) VALUES (?,?,?)"),
                        {QStringLiteral("支票"), ids.at(1), QStringLiteral("DESC")}));
  window->addTable();
  EXPECT_EQ(grid->columnWidth(1), 150);
  EXPECT_TRUE(window->tree()->isVisible());
  EXPECT_TRUE(window->lastSql().endsWith(QStringLiteral(" ORDER BY [金额] DESC")));

  // A second connection to the same file stands for another program. Its changes do not pass
  // through the window's connection, so the kept reads have to notice them in the file.
  db::Database other;
  ASSERT_TRUE(other.open(db().path(), test::accountSetPassword()));
  ASSERT_TRUE(other.exec("UPDATE 票据模板表 SET 行高=30 WHERE 票据模板名称='支票'"));
  // A new column changes the schema and not just rows. The filter on 备注 can work only if the
  // listing sees that column.
  ASSERT_TRUE(other.exec("ALTER TABLE [票据查询_支票] ADD COLUMN [备注] TEXT"));
  ASSERT_TRUE(other.exec("UPDATE [票据查询_支票] SET [备注]='留' WHERE 票据号码='0002'"));
  window->setFilter({{"AND", QStringLiteral("备注"), "=", QStringLiteral("留")}});
  window->addTable();
  EXPECT_EQ(window->recordCount(), 1);
  EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 30);
  // A listing that fails would show a message. The text after << is evaluated only when the check
  // fails, so front() is not called on an empty list.
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text.toStdString();
}

TEST_F(QueryWindow, ToolbarAndMenusPerMode) {
  struct Case {
    QString caption;
    QStringList buttons;
    QStringList menus;
  };
  const QStringList tail{"保存", "取消", "替换",   "票据汇总", "连续套打", "打印",
                         "预览", "页面", "新增行", "删除行",   "复制行",   "粘贴行",
                         "导入", "导出", "排序",   "过滤",     "列属性",   "退出"};
  // The five bill commands come before the 18 general ones, and 页面 is dropped, which makes 22.
  QStringList manage = QStringList{"号码登记", "出票", "报销", "核销", "作废"} + tail;
  manage.removeOne("页面");
  const QStringList sums{"打印", "预览", "复制行", "过滤", "列属性", "退出"};
  const QList<Case> cases{
      {"票据查询 - 支票", tail, {"文件(&F)", "编辑(&E)", "操作(&O)"}},
      {"批量套打 - 支票", tail, {"文件(&F)", "编辑(&E)", "操作(&O)"}},
      {"票据管理 - 支票", manage, {"文件(&F)", "编辑(&E)", "操作(&O)", "管理(&M)"}},
      {"多票联查", sums, {"文件(&F)"}},
      {"单票汇总 - 支票", sums, {"文件(&F)"}},
      {"多票汇总", sums, {"文件(&F)"}},
  };
  for (const Case &c : cases) {
    openWindow(c.caption);
    QueryCommandBars *bars = window->commandBars();
    EXPECT_EQ(bars->visibleButtons(), c.buttons) << c.caption.toStdString();
    EXPECT_EQ(bars->visibleMenus(), c.menus) << c.caption.toStdString();
  }
  openWindow("多票联查");
  EXPECT_EQ(window->commandBars()->visibleItems(1), (QStringList{"打印", "预览", "页面", "导出", "退出"}));
  // Positions count over all 23 buttons, hidden ones too: 5 bill commands and then 11 more reach
  // 复制行 at 16, and 打印 is 11.
  EXPECT_TRUE(window->commandBars()->separatorBeforeButton(16));
  EXPECT_FALSE(window->commandBars()->separatorBeforeButton(11)); // first shown button
  openWindow("批量套打 - 支票");
  // A window on the batch table does not offer to transfer into that same table, but it does offer
  // the other direction.
  EXPECT_FALSE(window->commandBars()->visibleItems(3).contains("数据转入套打表"));
  EXPECT_TRUE(window->commandBars()->visibleItems(3).contains("数据转入查询表"));
  openWindow("其它 - 支票");
  // A caption of an unknown mode hides nothing: 5 + 18 buttons.
  EXPECT_EQ(window->commandBars()->visibleButtons().size(), 23);
  EXPECT_EQ(window->commandBars()->enabledButtons().size(), 19);
}

TEST_F(QueryWindow, ManagementStatusCommandsFollowTheAllowedPath) {
  const QList<QColor> colours = setStatusColours();
  setTemplate("冻结列", 2);
  openWindow(QStringLiteral("票据管理 - 支票"));
  EXPECT_TRUE(window->lastSql().startsWith(QStringLiteral(
      "SELECT ID,票据号码,出票,报销,核销,作废,[金额],[收款人],[日期],[已审] FROM [票据查询_支票]")));
  // The two frozen columns of the template come on top of the six leading ones from ID to 作废: 6 +
  // 2 = 8.
  EXPECT_EQ(window->grid()->frozenColumns(), 8);
  QueryGridModel *m = window->gridModel();
  // The rows take their colours by status: none is position 0, issued is 1 and void is 4.
  EXPECT_EQ(m->rowColor(0), colours[0]);
  EXPECT_EQ(m->rowColor(1), colours[1]);
  EXPECT_EQ(m->rowColor(2), colours[4]);
  // Right after loading, the status buttons wait for a click on a bill.
  EXPECT_TRUE(statusButtonsEnabled().isEmpty());

  // clickCell counts rows from 1, so this is bill 2, which the model has in row 1.
  window->clickCell(2, 2); // issued bill
  // An issued bill may be settled or voided; 核销 has to wait for 报销, and 出票 is already done.
  EXPECT_EQ(statusButtonsEnabled(), (QStringList{"报销", "作废"}));
  EXPECT_EQ(window->commandBars()->enabledItems(4), (QStringList{"号码登记", "报销", "作废", "反出票"}));
  grab("manage_mode");

  // A command the bill's status does not allow changes nothing.
  window->execute(QStringLiteral("核销"));
  // 核销 was run on an issued bill, so it must have left the data untouched.
  EXPECT_FALSE(window->DataChanged());
  window->execute(QStringLiteral("作废"));
  EXPECT_TRUE(window->DataChanged());
  // Voiding replaces the status: the tick leaves column 2 (出票) and appears in column 5 (作废).
  EXPECT_EQ(m->cellText(1, 2), QString());
  EXPECT_EQ(m->cellText(1, 5), QStringLiteral("√"));
  EXPECT_TRUE(statusButtonsEnabled().isEmpty());
  // From a void bill the one status step left is to undo it.
  EXPECT_EQ(window->commandBars()->enabledItems(4), (QStringList{"号码登记", "反作废"}));
  EXPECT_EQ(m->rowColor(1), colours[4]);
  // Nothing reaches the account set before it is saved.
  EXPECT_EQ(db().scalar("SELECT 作废 FROM [票据查询_支票] WHERE 票据号码='0002'").toString(), QString());
  // Saving in bill management has the main page count its overview afresh.
  int overviews = 0;
  // The sink holds a reference to the local counter, so it is cleared right after saving, before
  // the counter goes away.
  data::Opener::setBillOverviewSink([&] { ++overviews; });
  // Saving ends with a message that needs an answer.
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("保存"));
  data::Opener::setBillOverviewSink({});
  EXPECT_EQ(db().scalar("SELECT 作废 FROM [票据查询_支票] WHERE 票据号码='0002'").toString(),
            QStringLiteral("√"));
  EXPECT_FALSE(window->DataChanged());
  EXPECT_EQ(overviews, 1);
}

TEST_F(QueryWindow, ClosingWithEditsAsksYesNoCancel) {
  struct Case {
    MsgAnswer answer;
    bool closes;
    QString stored;
  };
  // Yes stands last, because it changes the stored payee that the other two rounds expect to find.
  const QList<Case> cases{{MsgAnswer::Cancel, false, "甲公司"},
                          {MsgAnswer::No, true, "甲公司"},
                          {MsgAnswer::Yes, true, "戊公司"}};
  for (const Case &c : cases) {
    openWindow(QStringLiteral("票据查询 - 支票"));
    QueryGridModel *m = window->gridModel();
    ASSERT_TRUE(m->setData(m->index(0, m->columnOf("收款人")), QStringLiteral("戊公司")));
    ASSERT_TRUE(window->DataChanged());
    ui.answer(c.answer);
    // close() returns false when the window refuses, which is what Cancel must bring about.
    EXPECT_EQ(window->close(), c.closes);
    EXPECT_EQ(ui.lastMessage().text.toStdString(), "是否保存对数据的更改？");
    EXPECT_EQ(ui.lastMessage().buttons, MsgButtons::YesNoCancel);
    // After Cancel the edit is still pending; after the other two answers nothing is left unsaved.
    EXPECT_EQ(window->DataChanged(), !c.closes);
    EXPECT_EQ(db().scalar("SELECT 收款人 FROM [票据查询_支票] WHERE ID=1").toString(), c.stored);
  }
}

TEST_F(QueryWindow, BatchAndSummaryModes) {
  // The template formula computes 金额, so the batch grid must lock that column, and setData()
  // refuses the 5 below.
  setTemplate("模板公式", "[金额]=100");
  openWindow(QStringLiteral("批量套打 - 支票"));
  EXPECT_EQ(window->lastSql(), QStringLiteral("SELECT * FROM [批量套打_支票] ORDER BY ID ASC"));
  EXPECT_EQ(window->FormulaStr(), QStringLiteral("[金额]=100"));
  QueryGridModel *m = window->gridModel();
  EXPECT_TRUE(m->isLocked(m->columnOf("金额")));
  EXPECT_FALSE(m->setData(m->index(0, m->columnOf("金额")), 5));
  grab("batch_mode");

  // Built by hand: the statement and group must be set before the first addTable(), and
  // openWindow() would list too early.
  window.reset(new FrmBill_Query(QStringLiteral("单票汇总 - 支票"), db()));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->MySum =
      QStringLiteral("SELECT 收款人, SUM(金额) AS 金额_合计, CAST(COUNT(金额) AS TEXT) AS 金额_统计 FROM "
                     "[票据查询_支票] GROUP BY 收款人 UNION ALL SELECT '合计', SUM(金额), "
                     "CAST(COUNT(金额) AS TEXT) FROM [票据查询_支票]");
  window->MyGroup = QStringLiteral("收款人");
  window->resize(900, 360);
  window->show();
  window->addTable();
  EXPECT_EQ(window->lastSql(), window->MySum);
  // One row for each of the two payees, plus the 合计 row added by UNION ALL.
  EXPECT_EQ(window->recordCount(), 3);
  EXPECT_TRUE(window->gridModel()->isLocked(0));
  EXPECT_EQ(window->gridModel()->data(window->gridModel()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
            QColor(245, 245, 220));
  EXPECT_EQ(window->tree(), nullptr); // a summary lists no record table to classify
  grab("summary_mode");

  window.reset(new FrmBill_Query(QStringLiteral("多票联查"), db()));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->MySum = QStringLiteral("SELECT '支票' AS 票据模板名称, 收款人, 金额 FROM [票据查询_支票]");
  window->MyGroup = QStringLiteral("True");
  window->resize(900, 360);
  window->show();
  window->addTable();
  EXPECT_EQ(window->recordCount(), 3);
  // This caption has no part after a dash, so there is no template name.
  EXPECT_EQ(window->templateName(), QString());
  grab("linked_mode");
}

} // namespace
} // namespace tq::query

namespace tq::query {
namespace {

// Stored numbers of a linked query show in full and print as they show: by
// the element's format in a column that bears an element's name of the
// first template (金额 "#,##0.00"; 收款人 a text), in plain digits in a
// column that bears none, never cut to six digits ("1.234e+06").
TEST_F(QueryWindow, ALinkedQueryShowsAndPrintsStoredNumbersInFull) {
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 金额 = 1234000.56 WHERE ID = 1"));
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 金额 = 100000000 WHERE ID = 2"));
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 金额 = -0.0000125 WHERE ID = 3"));
  window.reset(new FrmBill_Query(QStringLiteral("多票联查"), db()));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  // Selects one stored amount under three names: 金额 has a number format, 数额 belongs to no element,
  // and 收款人 is a text element.
  window->MySum = QStringLiteral("SELECT '支票' AS 票据模板名称, 金额, 金额 AS 数额, 金额 AS 收款人 "
                                 "FROM [票据查询_支票] ORDER BY ID");
  window->MyGroup = QStringLiteral("True");
  window->resize(900, 360);
  window->show();
  window->addTable();
  ASSERT_EQ(window->recordCount(), 3);
  SheetView *grid = window->grid();
  const auto *cells = qobject_cast<const SheetCellDelegate *>(grid->itemDelegate());
  ASSERT_TRUE(cells);
  QueryGridModel *m = window->gridModel();
  ASSERT_EQ(grid->columnStyle(m->columnOf("数额")), nullptr); // Qt's own display would cut it
  const QStringList columns{"金额", "数额", "收款人"};
  // One inner list per bill, in the order of the columns above. -0.0000125 rounds to 0.00 under
  // the two-decimal format, without a minus sign, and keeps its digits in the two plain columns.
  const QList<QStringList> expected{{"1,234,000.56", "1234000.56", "1234000.56"},
                                    {"100,000,000.00", "100000000", "100000000"},
                                    {"0.00", "-0.0000125", "-0.0000125"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < columns.size(); ++c)
      EXPECT_EQ(
          cells->shownText(grid->model()->index(grid->shownRow(r), m->columnOf(columns[c]))).toStdString(),
          expected[r][c].toStdString())
          << r << " " << columns[c].toStdString();

  data::Opener opener;
  data::Opener *previous = data::Opener::setInstance(&opener);
  // Takes the preview request without opening a window; the pages are read from the engine
  // afterwards.
  opener.registerWindow(QStringLiteral("FrmPreview"),
                        [](const data::OpenRequest &) -> data::OpenAnswer { return QVariant(); });
  window->execute(QStringLiteral("预览"));
  data::Opener::setInstance(previous);
  const PreviewEngine &engine = PreviewEngine::instance();
  QHash<QString, QStringList> printed;
  // Groups the printed texts by column header, so the check does not depend on where a column
  // stands on the page.
  for (const CellRecord &cell : engine.cells())
    printed[engine.colHeaders().value(cell.CellCol).Text] << cell.Text;
  for (int c = 0; c < columns.size(); ++c) {
    QStringList column;
    for (const QStringList &row : expected)
      column << row[c];
    EXPECT_EQ(printed.value(columns[c]).join('|').toStdString(), column.join('|').toStdString())
        << columns[c].toStdString();
  }
  grab("linked_numbers");
}

TEST_F(QueryWindow, PictureColumnsReadTheirPicturesInMemory) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  // The first picture is one a bill refers to by path, the second the one in the program folder
  // that table elements show.
  folder.write("pics/a.png", png);
  folder.write("Bin/表格.png", png);
  // The program folder is shared by the process; the last line of the test resets it.
  ProgramFolder::setPath(folder.path());

  addElement("支票", "照片", "图片", {0, 0, 50, 50}, [](data::TemplateElement &e) {
    e.queryOrder = 6;
    e.mt[4] = "0"; // a path in the record
    e.mt[5] = "1";
    e.mt[6] = "1"; // shown live
  });
  addElement("支票", "明细", "表格", {0, 0, 50, 50}, [](data::TemplateElement &e) { e.queryOrder = 7; });
  ASSERT_TRUE(db().exec("ALTER TABLE [票据查询_支票] ADD COLUMN [照片] TEXT(255)"));
  ASSERT_TRUE(db().exec("ALTER TABLE [票据查询_支票] ADD COLUMN [明细] TEXT"));
  // Bill 1 names an existing file and bill 2 a missing one, to compare both in one listing.
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 照片=? WHERE ID=1", {folder.file("pics/a.png")}));
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 照片=? WHERE ID=2", {folder.file("pics/none.png")}));

  openWindow(QStringLiteral("票据查询 - 支票"));
  QueryGridModel *m = window->gridModel();
  const int photo = m->columnOf("照片");
  EXPECT_EQ(window->grid()->columnStyle(photo)->kind, SheetCellKind::Picture);
  // The model hands out the bytes of the file. For the missing file below it hands out the stored
  // path, so that text is not lost.
  EXPECT_EQ(m->data(m->index(0, photo), Qt::EditRole).toByteArray(), png);
  // A path that names no file shows no picture and breaks nothing.
  EXPECT_EQ(m->data(m->index(1, photo), Qt::EditRole).toString(), folder.file("pics/none.png"));
  EXPECT_FALSE(window->grid()->columnStyle(m->columnOf("明细"))->picture.isNull());
  // The pictures must be read without leaving a temporary folder in the working directory.
  EXPECT_FALSE(QFile::exists(QStringLiteral("Tmp")));
  grab("picture_columns");
  ProgramFolder::setPath(QString());
}

} // namespace
} // namespace tq::query

namespace tq::query {
namespace {

// The main window with its workspace, shown, and the query windows its
// opener makes.
QMdiArea *showMainWindow(QMainWindow &main) {
  registerQueryWindows();
  // A child of the main window, which therefore deletes it; callers just borrow the pointer.
  auto *area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(1000, 600);
  main.show();
  return area;
}

TEST_F(QueryWindow, OpenedInTheMainWindowItQueriesAgainOnEachActivation) {
  QMainWindow main;
  QMdiArea *area = showMainWindow(main);
  data::OpenRequest r = data::OpenRequest::forTemplate(FrmBill_Query::windowName(), "票据查询", "支票");
  // The opener needs the main window as parent to place the new window in its workspace.
  r.parent = &main;
  ASSERT_TRUE(data::Opener::instance().open(r));
  auto *q = dynamic_cast<FrmBill_Query *>(data::QueryWindowState::current());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->windowTitle(), QStringLiteral("票据查询 - 支票"));
  EXPECT_EQ(q->recordCount(), 3);
  QMdiSubWindow *querySub = area->activeSubWindow();
  // A plain second window, needed because the query window has to lose the activation before it
  // can get it back.
  QMdiSubWindow *other = area->addSubWindow(new QWidget);
  other->show();
  area->setActiveSubWindow(other);
  addBill(QStringLiteral("丁公司"), 7, QStringLiteral("2024-05-01"), QStringLiteral("0004"), {});
  // No addTable() is called here: activation alone must bring in the bill added meanwhile, so 3
  // becomes 4.
  area->setActiveSubWindow(querySub);
  EXPECT_EQ(q->recordCount(), 4);

  // A summary window is a further instance and leaves the shared one current.
  data::OpenRequest s = data::OpenRequest::byCaption(FrmBill_Query::windowName(), "单票汇总 - 支票");
  s.parent = &main;
  s.arguments = {{"newInstance", true},
                 {"MySum", "SELECT 收款人 FROM [票据查询_支票] GROUP BY 收款人"},
                 {"MyGroup", "收款人"}};
  ASSERT_TRUE(data::Opener::instance().open(s));
  EXPECT_EQ(data::QueryWindowState::current(), q);
  // The query window, the plain one and the summary.
  EXPECT_EQ(area->subWindowList().size(), 3);
  area->closeAllSubWindows();
}

// Opening the window lists its records once: the activation that showing it
// brings does not read them too, first or brought up again.
TEST_F(QueryWindow, OpeningItListsTheRecordsOnce) {
  // Enough rows for a second reading to stand out clearly in the page count. With the three bills
  // of the fixture this makes 20003.
  db().exec(QStringLiteral("INSERT INTO [票据查询_支票] (收款人,金额,日期,票据号码) WITH RECURSIVE n(i) AS "
                           "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT '公司' || i, i, "
                           "'2024-03-01', printf('%08d', i) FROM n"));
  QMainWindow main;
  QMdiArea *area = showMainWindow(main);
  int before = test::pagesFetched(db());
  db::Recordset once;
  ASSERT_TRUE(once.open(db(), QStringLiteral("SELECT * FROM [票据查询_支票]")));
  // One plain read of the table gives the yardstick, in pages fetched from the file.
  const int listing = test::pagesFetched(db()) - before;
  ASSERT_GT(listing, 200);
  data::OpenRequest r = data::OpenRequest::forTemplate(FrmBill_Query::windowName(), "票据查询", "支票");
  r.parent = &main;
  // The first round creates the window and the second brings up the existing one; they take
  // different paths to the same single listing.
  for (const char *round : {"first", "again"}) {
    before = test::pagesFetched(db());
    ASSERT_TRUE(data::Opener::instance().open(r));
    // One listing costs about the yardstick and two would cost twice as much, so 1.5 times
    // separates them and leaves room for the template reads.
    EXPECT_LT(test::pagesFetched(db()) - before, listing * 3 / 2) << round;
  }
  EXPECT_EQ(area->subWindowList().size(), 1);
  EXPECT_EQ(qobject_cast<FrmBill_Query *>(area->activeSubWindow()->widget())->recordCount(), 20003);
  area->closeAllSubWindows();
}

// Asked for again while another maximised window is in front, the open
// query window comes back to the front the way it first opened: active and
// maximised, not as a small frame over the other window.
TEST_F(QueryWindow, OpenedAgainItComesBackActiveAndMaximised) {
  QMainWindow main;
  QMdiArea *area = showMainWindow(main);
  QMdiSubWindow *page = area->addSubWindow(new QWidget);
  page->showMaximized();
  data::OpenRequest r = data::OpenRequest::forTemplate(FrmBill_Query::windowName(), "票据查询", "支票");
  r.parent = &main;
  ASSERT_TRUE(data::Opener::instance().open(r));
  QMdiSubWindow *querySub = area->activeSubWindow();
  ASSERT_NE(querySub, page);
  area->setActiveSubWindow(page);
  // Makes sure the starting point is right: the query window has lost its maximised state to the
  // other page.
  ASSERT_FALSE(querySub->isMaximized());

  ASSERT_TRUE(data::Opener::instance().open(r));
  // Still two windows: the request reused the open one instead of adding another.
  EXPECT_EQ(area->subWindowList().size(), 2);
  EXPECT_EQ(area->activeSubWindow(), querySub);
  EXPECT_TRUE(querySub->isMaximized());
  area->closeAllSubWindows();
}

TEST_F(QueryWindow, ASummaryWindowComesToTheFrontAndItsExitClosesItsFrame) {
  QMainWindow main;
  QMdiArea *area = showMainWindow(main);
  QApplication::setActiveWindow(&main);
  data::OpenRequest r = data::OpenRequest::forTemplate(FrmBill_Query::windowName(), "票据查询", "支票");
  r.parent = &main;
  ASSERT_TRUE(data::Opener::instance().open(r));
  auto *q = dynamic_cast<FrmBill_Query *>(data::QueryWindowState::current());
  ASSERT_NE(q, nullptr);
  // Gives the main window a focus to remember. This is the focus that could pull the query window
  // in front of the summary later.
  q->grid()->setFocus();

  // The summary dialog is up while the summary window opens; when it goes
  // the main window is active again and hands the focus back.
  QDialog dialog(&main);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  data::OpenRequest s = data::OpenRequest::byCaption(FrmBill_Query::windowName(), "单票汇总 - 支票");
  s.parent = &main;
  s.arguments = {{"newInstance", true},
                 {"MySum", "SELECT 收款人 FROM [票据查询_支票] GROUP BY 收款人"},
                 {"MyGroup", "收款人"}};
  ASSERT_TRUE(data::Opener::instance().open(s));
  dialog.hide();
  // Done by hand after hiding the dialog, so that the main window gets its activation back and
  // hands the focus on before the check.
  QApplication::setActiveWindow(&main);
  QApplication::processEvents();
  ASSERT_NE(area->activeSubWindow(), nullptr);
  EXPECT_EQ(area->activeSubWindow()->windowTitle(), QStringLiteral("单票汇总 - 支票"));

  // 退出 closes the window's frame too, and leaves the other window be.
  auto *summary = qobject_cast<FrmBill_Query *>(area->activeSubWindow()->widget());
  ASSERT_NE(summary, nullptr);
  summary->execute(QStringLiteral("退出"));
  // A window closed through deleteLater() goes away only when its deferred delete is delivered;
  // sending it here lets the frame count below be final.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(area->subWindowList().size(), 1);
  // The frame that is left must be the query window's own, not an emptied one of the summary.
  EXPECT_EQ(area->subWindowList().first()->widget(), q);
  area->closeAllSubWindows();
}

} // namespace
} // namespace tq::query
