// The summary dialog: its column grid, its schemes and the statement it
// composes, run against a small record table.
#include "query/frm_bill_query.h"
#include "query/frm_bill_summary.h"
#include "query/query_builder.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace tq::query {
namespace {

// Seven bills of two departments; one voided bill of 销售, one with an
// empty 作废 and one with a Null 作废.
class Summary : public test::TemplateRowsFixture {
protected:
  // Runs before each test. The base fixture goes first because db() is used straight after it, and
  // a failed ASSERT here keeps the test body from running.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    ASSERT_TRUE(
        db().exec("CREATE TABLE [票据查询_费用] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 票据号码 TEXT, "
                  "出票 TEXT, 报销 TEXT, 核销 TEXT, 作废 TEXT, 部门 TEXT, 金额 DOUBLE, 票号 TEXT)"));
    // AUTOINCREMENT gives these rows the IDs 1 to 6 in list order, which the picked-records test
    // relies on. The amounts add up to 1205, or to 200 without the two rows marked √ in 作废.
    const QList<QVariantList> bills = {{"销售", 100.0, "A1", QVariant()}, {"销售", 50.0, "A2", ""},
                                       {"销售", 1000.0, "A3", "√"},       {"财务", 20.0, "B1", QVariant()},
                                       {"财务", 30.0, QVariant(), ""},    {"行政", 5.0, "C1", "√"}};
    for (const QVariantList &b : bills)
      ASSERT_TRUE(db().exec("INSERT INTO [票据查询_费用] (部门, 金额, 票号, 作废) VALUES (?,?,?,?)", b));
  }

  // Describes the calling window's columns. Both variants put the same three usable columns last,
  // so in either mode the dialog's rows are 0 部门, 1 金额 and 2 票号. The tests index by those numbers.
  static QList<SummaryColumn> columns(bool management) {
    QList<SummaryColumn> out;
    if (management)
      for (const char *c : {"ID", "票据号码", "出票", "报销", "核销", "作废"})
        out << SummaryColumn{QString::fromUtf8(c), 202, qstrcmp(c, "ID") == 0};
    else
      out << SummaryColumn{"ID", 3, true};
    out << SummaryColumn{"部门", 202} << SummaryColumn{"金额", 5} << SummaryColumn{"票号", 202};
    return out;
  }
  // The statement parts of the calling window. Both variants end in a sort on ID, so the summary
  // is composed from a source that already carries an ORDER BY.
  static QueryParts source(bool management) {
    SqlText none;
    return management
               ? QueryBuilder::managementParts("费用", {"部门", "金额", "票号"}, none, " ORDER BY ID ASC")
               : QueryBuilder::tableParts(QueryMode::Query, "费用", none, none, " ORDER BY ID ASC");
  }
  QList<QVariantList> run(const SqlText &sql) {
    const auto rows = db().select(sql.sql, sql.params);
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. A failed statement
    // is reported with its SQL and gives an empty list.
    EXPECT_TRUE(rows) << db().lastError().toStdString() << " in " << sql.sql.toStdString();
    return rows ? rows->values : QList<QVariantList>{};
  }
  // 部门 grouped, 金额 summed, 票号 counted, in this order.
  static void markExample(SummaryLogic &l) {
    // Expects a freshly filled logic: toggleGroup would clear a mark already on row 0, and the
    // indexes hold only until a row is moved.
    l.toggleGroup(0);
    l.setType(1, "合计");
    l.setType(2, "统计");
  }
};

TEST_F(Summary, GroupedSumAndCountGiveOneRowPerGroupAndATotalRowLast) {
  struct Case {
    const char *caption;
    bool management;
    QList<QVariantList> expected; // 部门, 金额_合计, 票号_统计
  };
  // 销售 sums to 100 + 50 + 1000 = 1150, and to 150 once its voided bill is out; 行政 has only a
  // voided bill, so its group disappears in the second case. The bill of 财务 with a Null 票号 is
  // still counted, hence "2". Counts come back as text, sums as numbers.
  const QList<Case> cases = {
      {"票据查询 - 费用",
       false,
       {{"行政", 5.0, "1"}, {"财务", 50.0, "2"}, {"销售", 1150.0, "3"}, {"合计", 1205.0, "6"}}},
      // Voided bills are left out; empty and Null 作废 count.
      {"票据管理 - 费用", true, {{"财务", 50.0, "2"}, {"销售", 150.0, "2"}, {"合计", 200.0, "4"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.caption);
    SummaryLogic l(db(), c.caption);
    l.fill(columns(c.management), c.management);
    ASSERT_EQ(l.rows().size(), 3); // ID, the statuses and hidden columns are never listed
    markExample(l);
    // The empty list means no picked records, and the summary then covers the whole source.
    ASSERT_TRUE(l.ok(source(c.management), c.management, {}));
    EXPECT_TRUE(l.DialogResult);
    EXPECT_EQ(l.MyGroup, " GROUP BY [部门]");
    QList<QVariantList> rows = run({l.MySum, l.MySumParams});
    ASSERT_EQ(rows.size(), c.expected.size());
    // Groups come in the database's order; the total row is last.
    EXPECT_EQ(rows.last(), c.expected.last());
    rows.removeLast();
    // The total is checked and removed before sorting: with 1205 as the largest sum, sorting it
    // along would hide a total row in the wrong place. The group sums all differ, so the order is
    // definite.
    std::sort(rows.begin(), rows.end(), [](auto &a, auto &b) { return a[1].toDouble() < b[1].toDouble(); });
    EXPECT_EQ(rows, c.expected.mid(0, c.expected.size() - 1));
  }
}

TEST_F(Summary, TheTotalRowIsBuiltFromTheItemsWhateverIsMarked) {
  struct Case {
    const char *what;
    std::function<void(SummaryLogic &)> mark;
    QList<QVariantList> expected;
  };
  // Each case starts from newly filled rows. In the last one moveUp(2) swaps 票号 above 金额, so the
  // count is expected before the sum while 部门 still leads.
  const QList<Case> cases = {
      {"totals only: one row, no 合计 row", [](SummaryLogic &l) { l.setType(1, "合计"); }, {{1205.0}}},
      {"grouping column alone",
       [](SummaryLogic &l) { l.toggleGroup(0); },
       {{"行政"}, {"财务"}, {"销售"}, {"合计"}}},
      {"grouping column counted too: listed again in its row's place",
       [](SummaryLogic &l) {
         l.setType(0, "统计");
         l.setType(1, "合计");
         l.toggleGroup(0);
       },
       {{"行政", "1", 5.0}, {"财务", "2", 50.0}, {"销售", "3", 1150.0}, {"合计", "6", 1205.0}}},
      {"moved rows change the column order, the group stays first",
       [](SummaryLogic &l) {
         l.setType(1, "合计");
         l.setType(2, "统计");
         l.moveUp(2);
         l.setGroup(0, true);
       },
       {{"行政", "1", 5.0}, {"财务", "2", 50.0}, {"销售", "3", 1150.0}, {"合计", "6", 1205.0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SummaryLogic l(db(), "票据查询 - 费用");
    l.fill(columns(false), false);
    c.mark(l);
    // Calls the composing step directly, without ok(), so neither DialogResult nor a message is
    // involved.
    const auto s = l.BuildSummarySql(source(false), false, {});
    ASSERT_TRUE(s);
    QList<QVariantList> rows = run(s->sum);
    ASSERT_EQ(rows.size(), c.expected.size());
    // Sorts by the group name and leaves the total row out, because 合计 would otherwise sort ahead
    // of the three departments. A single row is the totals-only case, with nothing to hold back.
    std::sort(rows.begin(), rows.end() - (rows.size() > 1 ? 1 : 0),
              [](auto &a, auto &b) { return a.first().toString() < b.first().toString(); });
    EXPECT_EQ(rows, c.expected);
  }
}

TEST_F(Summary, FilterSortAndPickedRecordsStayBoundConditions) {
  // A filter with a bound value and a stored sort on the calling window,
  // and two picked records (keys 1 and 2): the sort goes, the conditions
  // are joined with AND and every value stays bound.
  const SqlText filter{"[金额] < ?", {500.0}};
  // The filter value goes in as a parameter. The sort names 部门 rather than ID, so a sort on
  // another column has to be dropped as well.
  const QueryParts src =
      QueryBuilder::tableParts(QueryMode::Query, "费用", filter, {}, " ORDER BY [部门] DESC");
  SummaryLogic l(db(), "票据查询 - 费用");
  l.fill(columns(false), false);
  markExample(l);
  // Keys 1 and 4 are 销售 100 and 财务 20, both under 500. That gives two groups and a total row of
  // 120 with a count of 2; the filter alone would have left five bills and 205.
  const auto s = l.BuildSummarySql(src, false, {1, 4});
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->sum.sql.contains("ORDER BY"));
  EXPECT_FALSE(s->sum.sql.contains("500"));
  QList<QVariantList> rows = run(s->sum);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows.last(), (QVariantList{"合计", 120.0, "2"}));
}

// The answer is queued before ok() runs, because the refusal message is shown inside that call.
TEST_F(Summary, NothingMarkedIsRefusedAndLeavesNoSummary) {
  test::ScriptedUi ui;
  ui.answer(MsgAnswer::Ok);
  SummaryLogic l(db(), "票据查询 - 费用");
  l.fill(columns(false), false);
  l.setType(1, "<无>"); // shown and stored, but no summary
  EXPECT_FALSE(l.ok(source(false), false, {}));
  EXPECT_EQ(ui.lastMessage().text, "汇总条件为空！");
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_FALSE(l.DialogResult);
  EXPECT_TRUE(l.MySum.isEmpty());
  EXPECT_TRUE(l.MyGroup.isEmpty());
}

// At most one row carries the group mark: toggling another row moves it, toggling the same row
// clears it. 合计 is offered for 金额 but not for 部门, going by the column's type.
TEST_F(Summary, MarkingAndTypeChoices) {
  SummaryLogic l(db(), "票据查询 - 费用");
  l.fill(columns(false), false);
  EXPECT_EQ(l.typeChoices(0), (QStringList{"<无>", "统计"}));
  EXPECT_EQ(l.typeChoices(1), (QStringList{"<无>", "统计", "合计"})); // a column of numbers
  l.toggleGroup(0);
  l.toggleGroup(2); // the mark moves
  EXPECT_FALSE(l.rows().at(0).group);
  EXPECT_TRUE(l.rows().at(2).group);
  l.toggleGroup(2); // and goes
  EXPECT_FALSE(l.rows().at(2).group);
  EXPECT_FALSE(l.canMoveUp(0));
  EXPECT_FALSE(l.canMoveDown(2));
}

// The scheme is saved from the 票据查询 caption and found again under 票据管理, so it belongs to the
// template name after the dash and not to the window. The inner scope ends the first logic, so
// what is loaded later comes from the database.
TEST_F(Summary, SchemesAreStoredPerTemplateAndReplacedWhole) {
  test::ScriptedUi ui;
  {
    SummaryLogic l(db(), "票据查询 - 费用");
    l.fill(columns(false), false);
    markExample(l);
    l.setType(0, "<无>");
    l.schemeNames();
    // Answers are used up in the order the prompts appear: first the scheme's name, then the
    // message that it was saved.
    ui.answerInput(QStringLiteral("按部门")).answer(MsgAnswer::Ok);
    ASSERT_TRUE(l.saveScheme(QString()));
    EXPECT_EQ(ui.lastMessage().text, "保存成功！");
  }
  SummaryLogic other(db(), "批量套打 - 其他");
  EXPECT_TRUE(other.schemeNames().isEmpty());

  SummaryLogic l(db(), "票据管理 - 费用");
  l.fill(columns(true), true);
  ASSERT_EQ(l.schemeNames(), QStringList{"按部门"});
  ASSERT_TRUE(l.loadScheme("按部门"));
  EXPECT_TRUE(l.rows().at(0).group);
  EXPECT_EQ(l.rows().at(0).type, "<无>");
  EXPECT_EQ(l.rows().at(1).type, "合计");
  EXPECT_EQ(l.rows().at(2).type, "统计");

  // Overwriting is one step: a row the account set refuses keeps the old scheme whole.
  ASSERT_TRUE(db().exec("CREATE TRIGGER refuse BEFORE INSERT ON 汇总方案 WHEN NEW.列名='票号' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // An emptied type on an ungrouped row leaves 金额 with nothing to store. A successful overwrite
  // therefore has two rows instead of three, which tells the old scheme from the new one.
  l.setType(1, QString());
  ui.answerInput(QStringLiteral("按部门")).answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  EXPECT_FALSE(l.saveScheme("按部门"));
  // The overwrite question is the last message but one, as the failed save is reported after it.
  EXPECT_EQ(ui.messages().at(ui.messages().size() - 2).text, "方案\"按部门\"已存在，是否覆盖？");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 汇总方案 WHERE 方案名称='按部门'").toInt(), 3);
  ASSERT_TRUE(db().exec("DROP TRIGGER refuse"));

  ui.answerInput(QStringLiteral("按部门")).answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  ASSERT_TRUE(l.saveScheme("按部门"));
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 汇总方案 WHERE 方案名称='按部门'").toInt(), 2);

  ui.answer(MsgAnswer::Yes);
  ASSERT_TRUE(l.deleteScheme("按部门"));
  EXPECT_EQ(ui.lastMessage().text, "确定删除方案\"按部门\"吗？");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 汇总方案").toInt(), 0);
  // Deleting the scheme also clears the marks it had put on the rows.
  EXPECT_FALSE(l.rows().at(0).group);
}

TEST_F(Summary, DialogMarksByDoubleClickAndComposesOnOk) {
  SummaryInput in;
  in.callerCaption = "票据查询 - 费用";
  in.columns = columns(false);
  in.source = source(false);
  FrmBill_Summary dialog(db(), in);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), "单票汇总");
  ASSERT_EQ(dialog.grid()->rowCount(), 3);
  EXPECT_EQ(dialog.grid()->item(1, 1)->text(), "金额");
  // Column 2 holds the group mark and toggles on a double-click; column 3 holds the type and opens
  // the combo box on that cell, where chooseType then writes.
  dialog.doubleClickCell(0, 2);
  EXPECT_EQ(dialog.grid()->item(0, 2)->text(), "√");
  dialog.doubleClickCell(1, 3);
  QComboBox *box = dialog.findChild<QComboBox *>("SComboBox1");
  ASSERT_TRUE(box && box->isVisible());
  EXPECT_EQ(box->count(), 3);
  dialog.chooseType("合计");
  EXPECT_EQ(dialog.grid()->item(1, 3)->text(), "合计");
  test::grabWidget(&dialog, "summary_dialog");
  dialog.ok();
  EXPECT_TRUE(dialog.logic().DialogResult);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(run({dialog.logic().MySum, dialog.logic().MySumParams}).last(), (QVariantList{"合计", 1205.0}));

  // The summary window lists it, the grouping column shaded.
  FrmBill_Query w("单票汇总 - 费用", db());
  // The statement, its grouping and its bound values belong together and are handed over before
  // addTable runs the query. Three departments and the total row make four records.
  w.MySum = dialog.logic().MySum;
  w.MyGroup = dialog.logic().MyGroup;
  w.MySumParams = dialog.logic().MySumParams;
  w.resize(600, 240);
  w.show();
  w.addTable();
  QApplication::processEvents();
  EXPECT_EQ(w.recordCount(), 4);
  test::grabWidget(&w, "summary_window");
}

} // namespace
} // namespace tq::query
