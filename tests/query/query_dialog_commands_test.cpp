// The query window's commands that open other windows (through a fake
// opener) and the transfer into the template's other record table.
#include "bill/continuous/continuous_records.h"
#include "data/session.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/settings.h"
#include "print/preview/preview_engine.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "query_fixture.h"
#include "support/fake_opener.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace tq::query {
namespace {

// The tests drive a real query window through execute() and check the requests that land in a fake
// opener instead of opening windows. A test that makes its own FakeOpener or ScriptedUi reads the
// answers and messages from that one.
class DialogCommands : public test::QueryFixture {
protected:
  void SetUp() override {
    QueryFixture::SetUp();
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  }
  // Builds the new window before reset() destroys the previous one, so the two exist together for
  // a moment. The filter has to be set before addTable(), which builds and runs the statement from
  // it.
  FrmBill_Query *openWindow(const QString &caption, const QList<FilterCondition> &filter = {}) {
    window.reset(new FrmBill_Query(caption, db()));
    // The unique_ptr owns the window; if closing deleted it as well, the pointer would be left
    // dangling.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(900, 360);
    window->show();
    window->setFilter(filter);
    window->addTable();
    QApplication::processEvents();
    return window.get();
  }
  // Marks one block per row over columns 1 to 2, in the order given, so a test can select rows in
  // another order than the grid's. Rows count from 0 here.
  void selectBlocks(const QList<int> &rows) {
    window->grid()->clearSelectionBlocks();
    for (int r : rows)
      window->grid()->addSelectionBlock(r, 1, r, 2);
  }
  test::FakeOpener opener;
  // Declared after the opener, so it is destroyed first.
  std::unique_ptr<FrmBill_Query> window;
};

TEST_F(DialogCommands, ContinuousPrintingGetsTheRecordsTheSelectionAndTheCurrentRow) {
  openWindow("票据查询 - 支票", {{"AND", "金额", ">", 50.0}});
  // The current row is deliberately one that is not selected: the request must carry it apart from
  // the selected rows.
  window->grid()->setActiveCell(1, 1);
  selectBlocks({2, 0}); // reported in this order, handed over in grid order
  window->execute("连续套打");
  ASSERT_EQ(opener.requests().size(), 1);
  const data::OpenRequest &r = opener.requests().first();
  EXPECT_EQ(r.kind, data::OpenRequest::Kind::Template);
  EXPECT_EQ(r.window, "Frm票据打印_连续套打");
  EXPECT_EQ(r.name, "支票");
  EXPECT_EQ(r.mode, "票据查询");
  EXPECT_EQ(r.caption, "连续套打 - 支票");
  EXPECT_FALSE(r.setsLoadCaption);
  EXPECT_EQ(r.arguments.value("recordSql").toString(), window->lastSql());
  // All three bills exceed 50, so grid rows 0 to 2 exist. The limit itself travels in
  // recordBindings and the text holds just the placeholder.
  EXPECT_EQ(r.arguments.value("recordSql").toString(),
            "SELECT * FROM [票据查询_支票] WHERE [金额] > ? ORDER BY ID ASC");
  EXPECT_EQ(r.arguments.value("recordBindings").toList(), QVariantList{50.0});
  EXPECT_EQ(r.arguments.value("selectedRows").toList(), (QVariantList{0, 2}));
  // Two selected rows ask for a preselection; the single row selected further down does not,
  // although it is still listed in selectedRows.
  EXPECT_TRUE(r.arguments.value("preselectSelected").toBool());
  EXPECT_EQ(r.arguments.value("currentRow").toInt(), 1);

  selectBlocks({1});
  window->execute("连续套打");
  ASSERT_EQ(opener.requests().size(), 2);
  EXPECT_FALSE(opener.requests().last().arguments.value("preselectSelected").toBool());
  EXPECT_EQ(opener.requests().last().arguments.value("selectedRows").toList(), QVariantList{1});
}

TEST_F(DialogCommands, ContinuousPrintingHandsOverTheWorkingSetAsTheGridShowsIt) {
  openWindow("票据查询 - 支票");
  // The first bill deleted and the (now first) second one edited, neither saved.
  window->grid()->addSelectionBlock(0, 0, 0, 0);
  // One marked cell is enough to delete its row. The grid then holds bills 2 and 3, so model row 0
  // below is bill 2.
  window->execute("删除行");
  QueryGridModel *m = window->gridModel();
  ASSERT_TRUE(m->setData(m->index(0, m->columnOf("收款人")), QStringLiteral("改过公司")));
  selectBlocks({1, 0});
  window->execute("连续套打");
  ASSERT_EQ(opener.requests().size(), 1);
  const QVariantMap &a = opener.requests().first().arguments;
  // The request carries the records themselves, since SQL run against the table would still find
  // three unedited bills.
  const auto records = a.value("records").value<std::shared_ptr<bill::ContinuousRecords>>();
  ASSERT_TRUE(records);
  ASSERT_EQ(records->recordCount(), 2);
  // value() reads at the position set by move(), so each lookup moves first; positions count from
  // 0, like the selected rows.
  const auto payee = [&](int position) {
    records->move(position);
    return records->value("收款人").toString();
  };
  const QVariantList picked = a.value("selectedRows").toList();
  ASSERT_EQ(picked, (QVariantList{0, 1}));
  // Position 0 is the edited bill 2 and position 1 the untouched bill 3, so the selected rows
  // index the handed-over records and not the stored table.
  EXPECT_EQ(payee(picked.at(0).toInt()), QStringLiteral("改过公司"));
  EXPECT_EQ(payee(picked.at(1).toInt()), QStringLiteral("甲公司"));
}

TEST_F(DialogCommands, ContinuousPrintingOpensNothingWhenRefusedOrEmpty) {
  test::ScriptedUi ui;
  // No amount exceeds 1e9, so the list is empty. No answer is queued for this step because no
  // message is expected.
  openWindow("批量套打 - 支票", {{"AND", "金额", ">", 1e9}});
  window->execute("连续套打"); // no rows: nothing, no message
  // The right is a column of the login table named after mode and command; 0 withdraws it. The
  // window opened next is the one that is refused.
  ASSERT_TRUE(db().exec("UPDATE 系统登录表 SET 批量套打_连续套打=0"));
  ui.answer(MsgAnswer::Ok);
  openWindow("批量套打 - 支票");
  window->execute("连续套打");
  EXPECT_EQ(ui.lastMessage().text, "用户\"系统管理员\"没有\"批量套打_连续套打\"权限！");
  // The opener has been the same since SetUp, so this covers the empty list and the refusal
  // together.
  EXPECT_TRUE(opener.requests().isEmpty());
}

TEST_F(DialogCommands, SummaryPassesThePickedRecordsAndOpensASummaryWindow) {
  // The flag tells whether the statement already has a condition: the ID list then continues it
  // with AND instead of starting a WHERE. No IDs give an empty string whichever window asks.
  EXPECT_EQ(FrmBill_Query::itemSel({12, 15}, false), " WHERE (ID=12 OR ID=15)");
  EXPECT_EQ(FrmBill_Query::itemSel({12, 15}, true), " AND (ID=12 OR ID=15)");
  EXPECT_EQ(FrmBill_Query::itemSel({}, false), "");

  struct Case {
    QList<FilterCondition> filter;
    QList<int> blocks;
    QString itemSel;
  };
  // Rows 0 and 2 are IDs 1 and 3. The second case filters, hence AND, and keeps the order of
  // selection (rows 2, 1 give IDs 3, 2), unlike continuous printing. A single selected row does
  // not narrow the summary at all.
  const QList<Case> cases = {{{}, {0, 2}, " WHERE (ID=1 OR ID=3)"},
                             {{{"AND", "金额", ">", 50.0}}, {2, 1}, " AND (ID=3 OR ID=2)"},
                             {{}, {1}, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.itemSel.toStdString());
    // A fresh opener per round makes its request count start at 0.
    test::FakeOpener fake;
    openWindow("票据管理 - 支票", c.filter);
    selectBlocks(c.blocks);
    // Stands for the confirmed summary dialog. Its statement, group and parameters are what the
    // command must pass on to the second request, the summary window.
    fake.queueAnswer(QVariant(QVariantMap{{"DialogResult", true},
                                          {"MySum", "SELECT COUNT(*) AS [n] FROM [票据查询_支票] WHERE ID>?"},
                                          {"MyGroup", ""},
                                          {"MySumParams", QVariantList{1}}}));
    window->execute("票据汇总");
    ASSERT_EQ(fake.requests().size(), 2);
    const data::OpenRequest &d = fake.requests().first();
    EXPECT_EQ(d.window, "Frm票据打印_票据汇总");
    EXPECT_EQ(d.caption, "单票汇总");
    EXPECT_EQ(d.arguments.value("ItemSel").toString(), c.itemSel);
    EXPECT_TRUE(d.arguments.value("BillManagement").toBool());
    // The records come as parts, so the summary adds its conditions as parts too.
    const SqlText source = d.arguments.value("Source").value<QueryParts>().toSql();
    // Text and parameters are compared separately, because the filtered case binds 50 and its SQL
    // alone would not show a lost value.
    EXPECT_EQ(source.sql, window->lastSql());
    EXPECT_EQ(source.params, window->lastParams());
    const data::OpenRequest &w = fake.requests().last();
    EXPECT_EQ(w.window, "Frm票据打印_票据查询");
    EXPECT_EQ(w.caption, "单票汇总 - 支票");
    // Without this flag the summary could take over the window it was started from.
    EXPECT_TRUE(w.arguments.value("newInstance").toBool());
    EXPECT_EQ(w.arguments.value("MySumParams").toList(), QVariantList{1});
    EXPECT_EQ(window->windowTitle(), "票据管理 - 支票"); // the source window stays as it was
  }
  // The summary window lists MySum with its bound values.
  FrmBill_Query summary("单票汇总 - 支票", db());
  summary.MySum = "SELECT COUNT(*) AS [n] FROM [票据查询_支票] WHERE ID>?";
  summary.MySumParams = {1};
  summary.addTable();
  ASSERT_EQ(summary.recordCount(), 1);
  // ID>1 leaves bills 2 and 3, so the single summary row counts 2.
  EXPECT_EQ(summary.recordset().value(0, 0).toInt(), 2);
}

TEST_F(DialogCommands, RegistrationAsksToSaveFirstAndReloadsAfterwards) {
  struct Case {
    MsgAnswer answer;
    QString stored; // 收款人 of the first bill afterwards
  };
  // No drops the edit, so the stored payee comes back; Yes writes it before the registration
  // window opens. No stands first because Yes changes bill 1 for good.
  for (const Case &c : {Case{MsgAnswer::No, "甲公司"}, Case{MsgAnswer::Yes, "改过"}}) {
    test::ScriptedUi ui;
    test::FakeOpener fake;
    openWindow("票据管理 - 支票");
    QueryGridModel *m = window->gridModel();
    ASSERT_TRUE(m->setData(m->index(0, m->columnOf("收款人")), "改过"));
    ASSERT_TRUE(window->DataChanged());
    ui.answer(c.answer);
    // The registration window reports success, and the list is read again afterwards.
    fake.queueAnswer(QVariant(true));
    window->execute("号码登记");
    EXPECT_EQ(ui.lastMessage().text, "号码登记前需保存已修改的数据,是否保存?");
    EXPECT_EQ(ui.lastMessage().buttons, MsgButtons::YesNo);
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests().first().window, "Frm票据管理_票据登记");
    EXPECT_EQ(fake.requests().first().caption, "票据登记 - 支票");
    // Read straight from the table, so an edit that merely stayed in the grid would not pass as
    // saved.
    EXPECT_EQ(db().scalar("SELECT 收款人 FROM [票据查询_支票] WHERE ID=1").toString(), c.stored);
    // The reload shows what is stored.
    m = window->gridModel();
    EXPECT_EQ(m->cellText(0, m->columnOf("收款人")), c.stored);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Destroys the window while this round's ui and opener still exist; as a fixture member it
    // would otherwise outlive them.
    window.reset();
  }
}

TEST_F(DialogCommands, SortFilterAndColumnPropertiesReloadOnlyWhenConfirmed) {
  openWindow("票据管理 - 支票");
  opener.queueAnswer(QVariant(false));
  window->execute("排序");
  // A copy, not a reference: the commands that follow add requests to the same list.
  const data::OpenRequest sort = opener.requests().last();
  EXPECT_EQ(sort.window, "Frm公共_排序");
  EXPECT_EQ(sort.caption, "票据管理 - 支票");
  EXPECT_TRUE(sort.setsLoadCaption);
  // Only the element columns are offered in bill management.
  EXPECT_EQ(sort.arguments.value("Columns").toStringList(), (QStringList{"金额", "收款人", "日期", "已审"}));

  const QString before = window->lastSql();
  // The filter dialog answers with a map, so its refusal is a false DialogResult and not a plain
  // false as for sorting.
  opener.queueAnswer(QVariant(QVariantMap{{"DialogResult", false}}));
  window->execute("过滤");
  EXPECT_EQ(window->lastSql(), before);
  const QVariantList types = opener.requests().last().arguments.value("ColumnTypes").toList();
  const QStringList columns = opener.requests().last().arguments.value("Columns").toStringList();
  // The two lists run in parallel: a column's type stands at the index of its name.
  EXPECT_EQ(types.at(columns.indexOf("金额")).toInt(), 5);
  EXPECT_EQ(types.at(columns.indexOf("日期")).toInt(), 7);

  opener.queueAnswer(QVariant(QVariantMap{
      {"DialogResult", true},
      {"Conditions",
       QVariantList{QVariantMap{{"join", "AND"}, {"column", "收款人"}, {"op", "="}, {"value", "甲公司'--"}},
                    QVariantMap{{"join", "OR"}, {"column", "金额"}, {"op", "<"}, {"value", 100.0}}}}}));
  window->execute("过滤");
  // The join word of the first condition is dropped, as nothing precedes it; that of the second
  // one links the two.
  EXPECT_EQ(window->lastSql(),
            "SELECT ID,票据号码,出票,报销,核销,作废,[金额],[收款人],[日期],[已审] FROM [票据查询_支票] WHERE "
            "[收款人] = ? OR [金额] < ? ORDER BY ID ASC");
  // The quote and dashes arrive unchanged as a bound value and never become part of the statement.
  EXPECT_EQ(window->lastParams(), (QVariantList{"甲公司'--", 100.0}));
  // No payee has that odd name, so the hit comes from the amount alone: 88 is the one below 100.
  EXPECT_EQ(window->recordCount(), 1);

  opener.queueAnswer(QVariant(true));
  window->execute("列属性");
  EXPECT_EQ(opener.requests().last().window, "Frm公共_列属性");
  EXPECT_EQ(opener.requests().last().caption, "票据管理 - 支票");
}

TEST_F(DialogCommands, TransferCopiesTheListedRecordsByColumnName) {
  test::ScriptedUi ui;
  // The query table has the bill-management columns first: copied by
  // position they would land in the wrong columns.
  openWindow("票据查询 - 支票", {{"AND", "收款人", "=", "甲公司"}});
  ui.answer(MsgAnswer::Ok);
  window->execute("数据转入套打表");
  EXPECT_EQ(ui.lastMessage().text, "数据转入套打表成功！");
  // The batch table began with one row, 丙公司. The two bills of 甲公司 are appended after it, and 乙公司
  // is left out because the filter did not list it.
  const auto rows = db().select("SELECT 收款人, 金额, 日期 FROM [批量套打_支票] ORDER BY ID");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->values, (QList<QVariantList>{{"丙公司", 5.0, "2024-04-01"},
                                               {"甲公司", 1200.5, "2024-03-01"},
                                               {"甲公司", 88.0, "2024-03-03"}}));
  // The transfer copies: the source table keeps its three bills.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM [票据查询_支票]").toInt(), 3);

  // From bill management only the columns both tables have are copied.
  openWindow("票据管理 - 支票", {{"AND", "收款人", "=", "乙公司"}});
  ui.answer(MsgAnswer::Ok);
  window->execute("数据转入套打表");
  EXPECT_EQ(ui.lastMessage().text, "数据转入套打表成功！");
  EXPECT_EQ(db().scalar("SELECT 金额 FROM [批量套打_支票] WHERE 收款人='乙公司'").toDouble(), 300);

  openWindow("批量套打 - 支票", {{"AND", "收款人", "=", "丙公司"}});
  ui.answer(MsgAnswer::Ok);
  window->execute("数据转入查询表");
  EXPECT_EQ(ui.lastMessage().text, "数据转入查询表成功！");
  const auto back = db().select("SELECT 收款人, 金额, 票据号码 FROM [票据查询_支票] WHERE 收款人='丙公司'");
  ASSERT_TRUE(back && back->size() == 1);
  EXPECT_EQ(back->value(0, 1).toDouble(), 5);
  // The batch table has no number column, so the new bill's number stays null.
  EXPECT_TRUE(back->value(0, 2).isNull());
}

TEST_F(DialogCommands, PageSetUpKeepsARowPerWindowCaption) {
  test::ScriptedUi ui;
  ui.addPdfPrinter("PDF", "/dev/null");
  openWindow("票据查询 - 支票");
  // Changes the setup the dialog offers and confirms it. QMarginsF takes left, top, right, bottom,
  // so 左 must become 15 and 上 12.
  ui.confirmPageSetup([](printing::PrintSetup &s) { s.marginsMm = QMarginsF(15, 12, 15, 12); });
  window->execute("页面");
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].setup.marginsMm, QMarginsF(10, 10, 10, 10)); // a new caption: 10 mm
  const auto row = db().select("SELECT 左, 上 FROM 页面设置 WHERE 所属窗体='票据查询 - 支票'");
  ASSERT_TRUE(row && row->size() == 1);
  EXPECT_EQ(row->value(0, 0).toDouble(), 15);
  EXPECT_EQ(row->value(0, 1).toDouble(), 12);
  // The second dialog is dismissed without a setup; it is opened just to see which margins it
  // offers.
  ui.answerPageSetup(std::nullopt);
  window->execute("页面");
  EXPECT_EQ(ui.shown().back().setup.marginsMm, QMarginsF(15, 12, 15, 12)); // offers what was stored
}

// The list preview prints each cell as the grid shows it: amounts with
// their format, not as stored.
TEST_F(DialogCommands, TheListPreviewPrintsTheShownText) {
  openWindow("票据查询 - 支票");
  window->execute("预览");
  ASSERT_EQ(opener.requests().size(), 1);
  QStringList texts;
  for (const CellRecord &c : PreviewEngine::instance().cells())
    texts << c.Text;
  EXPECT_TRUE(texts.contains("1,200.50")) << texts.join('|').toStdString();
  // QStringList::contains compares whole entries, so this fails only if a cell holds the bare
  // stored number.
  EXPECT_FALSE(texts.contains("1200.5"));
}

// A calculator that cannot be started is reported with the program's name.
TEST_F(DialogCommands, ACalculatorThatCannotStartIsNamed) {
  openWindow("票据查询 - 支票");
  Settings settings = Settings::current();
  // The settings are shared by the whole process, so the previous ones are kept for putting back.
  const Settings saved = settings;
  settings.calculator = QStringLiteral("no-such-calc --x");
  Settings::setCurrent(settings);
  ui.setStartResult(false);
  ui.answer(MsgAnswer::Ok);
  window->execute("计算器");
  // Restored before the checks, because a failing ASSERT returns from the test at once.
  Settings::setCurrent(saved);
  ASSERT_FALSE(ui.messageTexts().isEmpty());
  // The message names the program without its argument: "--x" is cut off.
  EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("无法启动计算器程序\"no-such-calc\"！"));
}

} // namespace
} // namespace tq::query
