// The query window's row commands and grid services: the per-row formula,
// row height, find, copy and paste, rights mapping, export and batch save.
#include "data/opener.h"
#include "data/session.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/schema.h"
#include "print/preview/preview_engine.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "query_fixture.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tq::query {
namespace {

// Runs the query window's commands against a fixture database and compares what the grid shows,
// what the recordset holds and what the tables store. A test prepares tables and template settings
// first, then calls openWindow, queues answers for the dialogs it expects in ui, and runs commands
// by name through execute. Cell edits and row changes stay in the recordset, with DataChanged set,
// until 保存 writes them, whereas row height, frozen columns and column widths are stored without a
// save. The caption passed to openWindow selects the mode, such as 票据查询, 票据管理 or 批量套打, together
// with the template name.
class RowCommands : public test::QueryFixture {
protected:
  // The session is state shared beyond this fixture, so the user is set anew for each test. The
  // rights warning and the operator mark in formulas are both checked against this exact name.
  void SetUp() override {
    QueryFixture::SetUp();
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  }
  // Replaces and destroys any window opened earlier in the test, so model, grid and recordset
  // pointers taken before a second call must be fetched again. Table and template changes a test
  // needs come before this call, because the rows are listed here.
  FrmBill_Query *openWindow(const QString &caption) {
    window.reset(new FrmBill_Query(caption, db()));
    // The unique_ptr owns the window. If closing it also deleted it, the pointer would delete it a
    // second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // A fixed, low height matters to the scrolling test, where thirty extra rows must not fit into
    // the viewport.
    window->resize(900, 360);
    window->show();
    window->addTable();
    // Lets pending show and layout events run, so that row positions and visible rectangles are
    // settled before a test reads them.
    QApplication::processEvents();
    return window.get();
  }
  // Read from the window on each call rather than kept, since opening or listing again can change
  // the model. It is null after a listing has failed.
  QueryGridModel *model() { return window->gridModel(); }
  // Gives the cell's text, not its stored value. Tests that care about the type or the unformatted
  // number read the recordset instead. Rows count from zero.
  QString cell(int row, const QString &field) { return model()->cellText(row, model()->columnOf(field)); }
  // 数量, 单价 and 合计 in the batch table, with the formula given.
  void batchWithAmounts(const QString &formula) {
    for (const char *f : {"数量", "单价", "合计"}) {
      addElement(QStringLiteral("支票"), QString::fromUtf8(f), QStringLiteral("编辑框"), {10, 130, 60, 20});
      // The fixture's batch table lacks the amount columns, so each template element gets a
      // matching DOUBLE column. The ASSERT macros leave by a plain return, which is why this
      // helper returns void.
      ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE [批量套打_支票] ADD COLUMN [%1] DOUBLE").arg(f)));
    }
    // The total starts at 0, so a recomputed total can be told from an untouched one. The payee
    // holds a quote, a line break and text shaped like a formula line, which would break or alter
    // a formula if values were pasted into its source.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE [批量套打_支票] SET 数量=2, 单价=3.5, 合计=0, 收款人=?"),
                          {QStringLiteral("丙\"公司\r\n[合计]=999")}));
    setTemplate(QStringLiteral("模板公式"), formula);
    openWindow(QStringLiteral("批量套打 - 支票"));
  }
  std::unique_ptr<FrmBill_Query> window;
};

TEST_F(RowCommands, EditingQuantityRecomputesTheTotalAndKeepsTextValuesIntact) {
  batchWithAmounts(QStringLiteral("[合计]=[数量]*[单价]"));
  QueryGridModel *m = model();
  // The edit goes through the model, as typing in the grid would, and this is what sets the
  // formula off.
  ASSERT_TRUE(m->setData(m->index(0, m->columnOf("数量")), 4));
  // The new quantity 4 times the price 3.5 gives 14. The old quantity 2 would have given 7, so the
  // formula must see the value just entered.
  EXPECT_EQ(cell(0, "合计"), QStringLiteral("14"));
  // A quote, a line break and script text in a value stay data.
  EXPECT_EQ(cell(0, "收款人"), QStringLiteral("丙\"公司\r\n[合计]=999"));
  EXPECT_TRUE(window->DataChanged());
  EXPECT_TRUE(ui.messages().empty());
  test::grabWidget(window.get(), QStringLiteral("batch_formula_recomputed"));
}

TEST_F(RowCommands, WithoutAFormulaAnEditLeavesTheRowsOtherValuesAsTheyWere) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  const db::Recordset &rs = window->recordset();
  // Taken as a QVariant before the edit, so the later comparison covers the stored value itself
  // and not just its display text.
  const QVariant date = rs.value(0, rs.fieldIndex("日期"));
  ASSERT_TRUE(model()->setData(model()->index(0, model()->columnOf("收款人")), QStringLiteral("改过")));
  EXPECT_EQ(rs.value(0, rs.fieldIndex("日期")), date);
  EXPECT_EQ(rs.value(0, rs.fieldIndex("金额")).toDouble(), 1200.5);
  EXPECT_EQ(cell(0, "收款人"), QStringLiteral("改过"));
  EXPECT_TRUE(window->DataChanged());
}

TEST_F(RowCommands, FormulaErrorsNameTheLineWithinTheFormula) {
  batchWithAmounts(QStringLiteral("[合计]=1\n[合计]=(\n"));
  // Answers are queued before the action that raises the message, because the box is shown and
  // answered while setData is still running.
  ui.answer(MsgAnswer::Ok);
  model()->setData(model()->index(0, model()->columnOf("数量")), 4);
  // Checked with ASSERT because lastMessage below needs at least one recorded message.
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_TRUE(ui.lastMessage().text.startsWith(QStringLiteral("模板公式第2行语法错误，错误类型为：")))
      << ui.lastMessage().text.toStdString();
  EXPECT_TRUE(ui.lastMessage().text.endsWith(QStringLiteral(",请检查！")));
}

TEST_F(RowCommands, FormulaPutsTheSessionUserIntoItsOperatorMark) {
  batchWithAmounts(QStringLiteral("[收款人]=\"&[操作员]\""));
  // The formula does not use the quantity. The edit only serves to make it run.
  model()->setData(model()->index(0, model()->columnOf("数量")), 4);
  EXPECT_EQ(cell(0, "收款人"), QStringLiteral("系统管理员"));
}

TEST_F(RowCommands, RowHeightStoresNumbersOnly) {
  openWindow(QStringLiteral("批量套打 - 支票"));
  const int before = window->grid()->rowHeightTwips(0);
  // Three inputs leave the height alone: text that is no number, an empty entry, and nullopt,
  // which stands for a cancelled dialog. The command itself still counts as handled, so execute
  // returns true.
  for (const std::optional<QString> &refused :
       {std::optional<QString>(QStringLiteral("abc")), std::optional<QString>(QString()),
        std::optional<QString>()}) {
    ui.answerInput(refused);
    ASSERT_TRUE(window->execute(QStringLiteral("行高")));
    EXPECT_EQ(window->grid()->rowHeightTwips(0), before);
  }
  // The user types the height in units of 15 twips, so 24 becomes 24 * 15 = 360 twips in the grid,
  // while the template table keeps the 24 as typed.
  ui.answerInput(QStringLiteral("24"));
  window->execute(QStringLiteral("行高"));
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_EQ(ui.shown().back().text, QStringLiteral("行高："));
  EXPECT_EQ(window->grid()->rowHeightTwips(0), 360);
  EXPECT_EQ(db().scalar("SELECT 行高 FROM 票据模板表 WHERE 票据模板名称='支票'").toInt(), 24);
}

TEST_F(RowCommands, FindMarksContainingOrEqualCellsThroughTheDialog) {
  // All three payees contain "12" but only the last equals it, which separates the two match modes
  // below.
  for (const char *payee : {"112", "a12b", "12"})
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO [批量套打_支票] (收款人) VALUES (?)"),
                          {QString::fromUtf8(payee)}));
  openWindow(QStringLiteral("批量套打 - 支票"));
  data::Opener opener;
  // Swaps in a local opener so that the test answers the dialog itself. setInstance hands back the
  // previous one, which must be restored before the local opener goes out of scope, or the shared
  // pointer would dangle.
  data::Opener *previous = data::Opener::setInstance(&opener);
  // The handler captures this map by reference, so changing MatchStr later changes the dialog's
  // next reply without registering it again.
  QVariantMap answer{{"DialogResult", true}, {"FindTxt", "12"}, {"MatchStr", false}};
  opener.registerWindow(QStringLiteral("Frm公共_替换"), [&](const data::OpenRequest &r) -> data::OpenAnswer {
    EXPECT_EQ(r.caption, QStringLiteral("查找"));
    return QVariant(answer);
  });
  const int payee = model()->columnOf("收款人");
  // Finds the marked rows by their red text colour and lists their payees in row order, so each
  // expectation checks both which cells are marked and their order.
  const auto marked = [&] {
    QStringList out;
    for (int r = 0; r < model()->rowCount(); ++r)
      if (model()->cellForeColor(r, payee) == QColor(255, 0, 0))
        out << model()->cellText(r, payee);
    return out;
  };
  window->execute(QStringLiteral("查找"));
  EXPECT_EQ(marked(), QStringList({"112", "a12b", "12"}));
  answer["MatchStr"] = true;
  window->execute(QStringLiteral("查找"));
  // The equal match leaves only "12" marked, so the marks of the earlier containing match were
  // removed first.
  EXPECT_EQ(marked(), QStringList({"12"}));
  // A cancelled find still clears the marks.
  opener.registerWindow(QStringLiteral("Frm公共_替换"),
                        [](const data::OpenRequest &) -> data::OpenAnswer { return std::nullopt; });
  // The handler registered last under a name is the one in force, so this find is answered by the
  // cancelling one.
  window->execute(QStringLiteral("查找"));
  EXPECT_TRUE(marked().isEmpty());
  data::Opener::setInstance(previous);
}

TEST_F(RowCommands, ReplaceWritesTypedValuesAndRefusesTextAFieldCannotHold) {
  // Three bills are listed, and naming a column in the first replacement changes all three payees,
  // although none contains the text searched for.
  openWindow(QStringLiteral("票据查询 - 支票"));
  // Whole-column replacement reaches rows whose cells lack the find text.
  EXPECT_EQ(window->replaceCells(QStringLiteral("无此文字"), false, QStringLiteral("丁公司"),
                                 QStringLiteral("收款人")),
            3);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(cell(r, "收款人"), QStringLiteral("丁公司"));
  EXPECT_TRUE(window->DataChanged());
  // A number field takes a number, not the text.
  EXPECT_EQ(window->replaceCells(QStringLiteral("300"), true, QStringLiteral("301.5"), QString()), 1);
  const db::Recordset &rs = window->recordset();
  // The value must be stored as a double. Left as the text "301.5" it would look the same in the
  // grid but have the wrong type in the recordset.
  EXPECT_EQ(rs.value(1, rs.fieldIndex("金额")).typeId(), QMetaType::Double);
  // Text it cannot hold changes nothing at all.
  ui.answer(MsgAnswer::Ok);
  // The find text "8" occurs within the amount 88, and the result would no longer be a number. The
  // whole replacement is then given up, so the returned count is 0 and the amount stays 88.
  EXPECT_EQ(window->replaceCells(QStringLiteral("8"), false, QStringLiteral("八"), QString()), 0);
  EXPECT_EQ(rs.value(2, rs.fieldIndex("金额")).toDouble(), 88.0);
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("替换未执行")));
}

TEST_F(RowCommands, ImportHandsTheShownColumnsToTheDialogAndMarksTheChange) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  data::Opener opener;
  data::Opener *previous = data::Opener::setInstance(&opener);
  QStringList columns;
  opener.registerWindow(QStringLiteral("Frm公共_导入"), [&](const data::OpenRequest &r) -> data::OpenAnswer {
    columns = r.arguments.value("Columns").toStringList();
    auto *rs = reinterpret_cast<db::Recordset *>(r.arguments.value("Recordset").value<quintptr>());
    const int row = rs->addRow();
    rs->setValue(row, rs->fieldIndex("收款人"), QStringLiteral("导入公司"));
    // The answer carries no counts of taken or refused rows, and the window then reports plain
    // success.
    return QVariant(QVariantMap{{"ResultDlg", true}});
  });
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(window->execute(QStringLiteral("导入")));
  data::Opener::setInstance(previous);
  // The hidden ID column is not offered to the dialog, so an import cannot be mapped onto the key.
  EXPECT_FALSE(columns.contains(QStringLiteral("ID")));
  EXPECT_TRUE(columns.contains(QStringLiteral("收款人")));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("导入数据成功！"));
  EXPECT_TRUE(window->DataChanged());
  // The three listed bills plus the imported one. The model must pick up a row added behind its
  // back, directly in the recordset.
  ASSERT_EQ(model()->rowCount(), 4);
  EXPECT_EQ(cell(3, "收款人"), QStringLiteral("导入公司"));
}

// After the dialog the window says what came in: success only when every
// row did, the counts when some were refused, nothing when none came.
TEST_F(RowCommands, ImportTellsHowManyRowsCameInAndHowManyWereRefused) {
  // One dialog answer and the message it should lead to. The handler returns these counts without
  // adding any rows, so the message is checked against the counts alone.
  struct Case {
    bool resultDlg;
    int taken, refused;
    QString said; // empty: no message
  };
  // With 2 taken and 1 refused the message names both numbers. With nothing taken the window stays
  // silent however many rows were refused, here 20003.
  const Case cases[] = {{true, 3, 0, QStringLiteral("导入数据成功！")},
                        {true, 2, 1, QStringLiteral("导入了2行数据，另有1行未能导入！")},
                        {false, 0, 20003, QString()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.taken);
    // A new window per case, so that DataChanged set by one case does not carry over into the
    // next.
    openWindow(QStringLiteral("票据查询 - 支票"));
    data::Opener opener;
    data::Opener *previous = data::Opener::setInstance(&opener);
    opener.registerWindow(QStringLiteral("Frm公共_导入"), [&](const data::OpenRequest &) -> data::OpenAnswer {
      return QVariant(QVariantMap{{"ResultDlg", c.resultDlg}, {"Taken", c.taken}, {"Refused", c.refused}});
    });
    ui.clearRecords();
    // An answer is queued only where a message is expected, so none is left over from the silent
    // case.
    if (!c.said.isEmpty())
      ui.answer(MsgAnswer::Ok);
    ASSERT_TRUE(window->execute(QStringLiteral("导入")));
    data::Opener::setInstance(previous);
    if (c.said.isEmpty()) {
      EXPECT_TRUE(ui.messages().empty());
    } else {
      EXPECT_EQ(ui.lastMessage().text, c.said);
    }
    // The change flag follows ResultDlg: a partial import counts as a change, an import that took
    // nothing does not.
    EXPECT_EQ(window->DataChanged(), c.resultDlg);
  }
}

TEST_F(RowCommands, PastingOnTheLastRowAppendsTheRestWithValuesTakenAtCopyTime) {
  // Two more bills make five rows, so the copy below can cover the last three.
  addBill(QStringLiteral("丁公司"), 40, QStringLiteral("2024-03-04"), QStringLiteral("0004"), {});
  addBill(QStringLiteral("戊公司"), 50, QStringLiteral("2024-03-05"), QStringLiteral("0005"), {});
  openWindow(QStringLiteral("票据查询 - 支票"));
  ASSERT_EQ(window->recordCount(), 5);
  // Row selection is switched on before the rows are picked. The three separate select calls add
  // up because none of them clears the selection.
  window->grid()->setRowSelection(true);
  window->grid()->clearSelection();
  for (int r = 2; r <= 4; ++r)
    window->grid()->selectionModel()->select(model()->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  window->execute(QStringLiteral("复制行"));
  // An edit after the copy does not change what is pasted.
  model()->setData(model()->index(2, model()->columnOf("收款人")), QStringLiteral("改过"));
  // The ID of the row about to be overwritten, kept to show that pasting replaces its contents but
  // not its key.
  const QString lastId = cell(4, "ID");
  // The row argument counts from one, so 5 is the last row, index 4. The first of the three copied
  // rows overwrites it and the other two are appended, which gives 5 + 2 = 7 rows.
  window->pasteRows(5);
  ASSERT_EQ(window->recordCount(), 7);
  EXPECT_EQ(cell(4, "ID"), lastId);
  // This row was copied from index 2 before its payee was edited to 改过, so the older name is
  // pasted.
  EXPECT_EQ(cell(4, "收款人"), QStringLiteral("甲公司"));
  EXPECT_EQ(cell(5, "收款人"), QStringLiteral("丁公司"));
  EXPECT_EQ(cell(6, "收款人"), QStringLiteral("戊公司"));
  // Amounts are pasted as numbers, not as their shown text.
  EXPECT_EQ(window->recordset().value(4, window->recordset().fieldIndex("金额")).toDouble(), 88.0);
  EXPECT_TRUE(window->DataChanged());
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("保存"));
  // The two appended rows are inserted as new bills, which requires that they did not carry over
  // the IDs of the rows they were copied from.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM [票据查询_支票]").toInt(), 7);
}

TEST_F(RowCommands, RightNamesMapOntoTheirColumnsButTheWarningNamesTheAskedRight) {
  // Each entry holds the right asked for, the column that decides it and the name shown to the
  // user. Several rights share one column: the export of 单票汇总 is decided by 票据查询_汇总, yet the
  // warning still names 单票汇总_导出.
  const QList<QStringList> cases{{"票据查询_删除", "票据查询_删除", "票据查询_删除"},
                                 {"票据管理_导出", "票据查询_导出", "票据查询_导出"},
                                 {"多票联查_导出", "多票联查", "多票联查"},
                                 {"单票汇总_导出", "票据查询_汇总", "单票汇总_导出"}};
  for (const QStringList &c : cases) {
    EXPECT_EQ(FrmBill_Query::rightColumn(c[0]), c[1]);
    EXPECT_EQ(FrmBill_Query::rightShown(c[0]), c[2]);
  }
  // Withdraws the deciding column, not the right by its asked name, for the user set in SetUp.
  ASSERT_TRUE(db().exec("UPDATE 系统登录表 SET 票据查询_汇总=0 WHERE 用户名称='系统管理员'"));
  openWindow(QStringLiteral("批量套打 - 支票"));
  ui.answer(MsgAnswer::Ok);
  // CheckLimit returns true when the right is refused, so true here means that the command must
  // stop.
  EXPECT_TRUE(window->CheckLimit(QStringLiteral("单票汇总_导出")));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"单票汇总_导出\"权限！"));
  // A right no column stands for is refused, not granted.
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(window->CheckLimit(QStringLiteral("多票汇总_导出")));
}

TEST_F(RowCommands, ExportWritesVisibleColumnsWithTheirWidthsReadableByXlrd) {
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 已审='1', 金额=1234.5 WHERE ID=1"));
  // Values that read as no date and no finite number: exported as the list shows them.
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 日期='2024/05/17 25:00', 金额=9e999 WHERE ID=2"));
  openWindow(QStringLiteral("票据查询 - 支票"));
  // The name typed has a dot but not the extension: it gets ".xls".
  const QString path = folder.file(QStringLiteral("导出.5.xls"));
  // The typed name ends in ".5", which could be taken for an extension. The export must append
  // ".xls" to the whole name instead of replacing that part.
  ui.answerSaveFile(folder.file(QStringLiteral("导出.5")));
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("导出"));
  EXPECT_EQ(ui.shown().front().initialPath, window->windowTitle());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("导出\"") + path + QStringLiteral("\"成功！"));
  // The workbook is read back by an independent library, so a writer and reader sharing one
  // mistake would not go unnoticed. formatting_info is needed because xlrd fills colinfo_map, the
  // source of the widths, only when it is set.
  const QString script = folder.write(QStringLiteral("dump.py"), R"PY(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
print(json.dumps({"header": [sh.cell_value(0, c) for c in range(sh.ncols)], "rows": sh.nrows,
                  "first": [sh.cell_value(1, c) for c in range(sh.ncols)],
                  "second": [sh.cell_value(2, c) for c in range(sh.ncols)],
                  "widths": [sh.colinfo_map[c].width if c in sh.colinfo_map else -1 for c in range(sh.ncols)]}))
)PY");
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {script, path});
  ASSERT_TRUE(p.waitForFinished(60000));
  // Standard error is printed on failure, so a missing module or an unreadable workbook shows its
  // Python traceback in the test output.
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  QStringList expected;
  QList<int> widths;
  QStringList first, second;
  // The delegate turns a stored value into the text painted in the cell. The second record's
  // expected values come from it, so the export is compared with the grid's own display.
  const auto *cells = qobject_cast<const SheetCellDelegate *>(window->grid()->itemDelegate());
  ASSERT_TRUE(cells);
  for (int c = 0; c < model()->columnCount(); ++c)
    if (!window->grid()->isColumnHidden(c)) {
      expected << model()->fieldOf(c);
      // The .xls format counts column widths in 1/256 of a character, and 126 twips are taken as
      // one character. A column of 1260 twips gives 1260 / 126 * 256 = 2560.
      widths << window->grid()->columnWidthTwips(c) / 126 * 256;
      first << model()->cellText(0, c);
      // shownRow translates the record's row into the grid's row before the delegate is asked.
      // Cell text from the query model needs no such step.
      second << cells->shownText(window->grid()->model()->index(window->grid()->shownRow(1), c));
    }
  EXPECT_EQ(second[int(expected.indexOf(QStringLiteral("日期")))], QStringLiteral("2024/05/17 25:00"));
  // SQLite reads 9e999 as infinity because it exceeds the range of a double. The cell must still
  // export as text.
  EXPECT_EQ(second[int(expected.indexOf(QStringLiteral("金额")))], QStringLiteral("inf"));
  // Each cell as the grid shows it: the amount in its format, the tick as a tick.
  first[int(expected.indexOf(QStringLiteral("金额")))] = QStringLiteral("1,234.50");
  first[int(expected.indexOf(QStringLiteral("已审")))] = QStringLiteral("√");
  ASSERT_FALSE(expected.contains(QStringLiteral("ID")));
  QStringList header, firstRow;
  // QJsonValue::toString gives an empty string for a number, so these comparisons also require
  // that amounts are written as text cells, in the format shown.
  for (const auto &v : out["header"].toArray())
    header << v.toString();
  for (const auto &v : out["first"].toArray())
    firstRow << v.toString();
  EXPECT_EQ(header, expected);
  EXPECT_EQ(firstRow, first);
  QStringList secondRow;
  for (const auto &v : out["second"].toArray())
    secondRow << v.toString();
  EXPECT_EQ(secondRow, second);
  // One header row and three bills.
  EXPECT_EQ(out["rows"].toInt(), 4);
  const QJsonArray w = out["widths"].toArray();
  ASSERT_EQ(w.size(), widths.size());
  for (int i = 0; i < widths.size(); ++i)
    EXPECT_EQ(w[i].toInt(), widths[i]) << i;
}

// Another user changed a cell being edited: saving again would fail every
// time, so the save offers to read the rows again; their cell then shows
// their value, and the other pending edits survive and save.
TEST_F(RowCommands, ASaveInConflictOffersToReadAgainKeepingTheOtherEdits) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  model()->setData(model()->index(0, model()->columnOf("收款人")), QStringLiteral("窗口"));
  model()->setData(model()->index(1, model()->columnOf("金额")), 77);
  // Written directly to the table, as another user's save would be. The window still holds the
  // payee it read earlier, and that difference is what makes its own save conflict.
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 收款人='别人' WHERE ID=1"));
  // Only the row with the changed payee is counted. The pending amount in the second row is not in
  // conflict, but it is held back together with the first.
  const QString asked = QStringLiteral("保存失败：有1行数据已被其他用户修改或删除，本次修改未保存。\n"
                                       "是否重新读取数据？其他未保存的修改将保留。");
  // Declining must leave both sides as they were: the window keeps its own edit and the table
  // keeps the other user's value.
  ui.answer(MsgAnswer::No);
  window->execute(QStringLiteral("保存"));
  ASSERT_EQ(ui.messageTexts(), QStringList{asked});
  EXPECT_EQ(ui.lastMessage().buttons, MsgButtons::YesNo);
  EXPECT_TRUE(window->DataChanged());
  EXPECT_EQ(cell(0, "收款人"), QStringLiteral("窗口"));
  EXPECT_EQ(db().scalar("SELECT 收款人 FROM [票据查询_支票] WHERE ID=1").toString(), QStringLiteral("别人"));

  ui.clearRecords();
  // Accepting does not save anything yet. The rows are read again, the conflicting edit gives way
  // to the stored payee, and the amount 77 stays pending for the next save.
  ui.answer(MsgAnswer::Yes);
  window->execute(QStringLiteral("保存"));
  ASSERT_EQ(ui.messageTexts(), QStringList{asked});
  EXPECT_EQ(cell(0, "收款人"), QStringLiteral("别人"));
  EXPECT_EQ(cell(1, "金额"), QStringLiteral("77"));
  EXPECT_TRUE(window->DataChanged());
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  // With the conflict gone the same command succeeds, and it writes the amount without touching
  // the other user's payee.
  window->execute(QStringLiteral("保存"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(db().scalar("SELECT 收款人 FROM [票据查询_支票] WHERE ID=1").toString(), QStringLiteral("别人"));
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 金额 FROM [票据查询_支票] WHERE ID=2").toDouble(), 77);
}

// The designer renamed 收款人 while the window had pending edits: the save
// says the template changed and offers to read the rows again; the edits of
// columns that still exist survive the reading and save.
TEST_F(RowCommands, ASaveAfterTheDesignerRenamedAColumnOffersToReadAgainKeepingTheOtherEdits) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  model()->setData(model()->index(0, model()->columnOf("收款人")), QStringLiteral("改名前"));
  model()->setData(model()->index(1, model()->columnOf("金额")), 77);
  // A second connection to the same database file plays the designer, so the rename happens
  // without the window's connection taking part.
  db::Database designer;
  ASSERT_TRUE(designer.open(db().path(), test::accountSetPassword()));
  ASSERT_TRUE(db::renameColumn(designer, QStringLiteral("票据查询_支票"), QStringLiteral("收款人"),
                               QStringLiteral("付款人")));
  // Answers are used in order: Yes for the offer to read again, Ok for the message after it.
  ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("保存"));
  ASSERT_GE(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages().front().text, QStringLiteral("保存失败：模板已被其他用户修改，列\"收款人\"已不存在"
                                                       "。\n是否重新读取数据？其他未保存的修改将保留。"));
  EXPECT_TRUE(window->DataChanged());
  EXPECT_EQ(cell(1, "金额"), QStringLiteral("77"));
  ui.clearRecords();
  window->execute(QStringLiteral("保存"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  // Row 1 of the list is the second bill by ID, so OFFSET 1 picks the row whose amount was edited.
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 金额 FROM [票据查询_支票] ORDER BY ID LIMIT 1 OFFSET 1").toDouble(),
                   77);
  // The edit made under the old column name is dropped. It must not slip into the renamed column,
  // since the window cannot know that the two are the same.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM [票据查询_支票] WHERE 付款人 = '改名前'").toInt(), 0);
}

TEST_F(RowCommands, DeleteAndAddRowsStayPendingUntilSaved) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  // Two separate blocks select the first and third rows. Deleting one must not shift the other's
  // target, so 乙公司 in the middle has to be the row that remains.
  window->grid()->addSelectionBlock(0, 0, 0, 0);
  window->grid()->addSelectionBlock(2, 0, 2, 0);
  window->execute(QStringLiteral("删除行"));
  EXPECT_EQ(window->recordCount(), 1);
  EXPECT_EQ(cell(0, "收款人"), QStringLiteral("乙公司"));
  window->execute(QStringLiteral("新增行"));
  EXPECT_EQ(window->recordCount(), 2);
  // The table still has its three bills, although the window has already removed two and added
  // one.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM [票据查询_支票]").toInt(), 3);
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("保存"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  // 3 bills - 2 deleted + 1 added = 2.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM [票据查询_支票]").toInt(), 2);
}

// In bill management each row shows its bill's status colour: after a
// delete the rows that move up keep their own colours. Overlapping blocks
// delete each row once.
TEST_F(RowCommands, RowsMovingUpAfterADeleteKeepTheirStatusColours) {
  // The colours are set before the window opens, so they are in place when the rows are listed.
  const QList<QColor> colours = setStatusColours();
  openWindow(QStringLiteral("票据管理 - 支票"));
  QueryGridModel *m = model();
  ASSERT_EQ(m->rowColor(1), colours[1]); // issued
  ASSERT_EQ(m->rowColor(2), colours[4]); // cancelled
  // A block is given as first row, first column, last row, last column. This one spans three
  // columns of row 0 and must delete a single row.
  window->grid()->addSelectionBlock(0, 0, 0, 2);
  window->execute(QStringLiteral("删除行"));
  EXPECT_EQ(window->recordCount(), 2);
  EXPECT_EQ(m->rowColor(0), colours[1]);
  EXPECT_EQ(m->rowColor(1), colours[4]);
  // Selected blocks are cleared explicitly, so the next deletion depends only on the two blocks
  // added below.
  window->grid()->clearSelectionBlocks();
  // Both blocks lie in row 0. Counting it twice would also delete the row that moves up into its
  // place and leave no record.
  window->grid()->addSelectionBlock(0, 0, 0, 0);
  window->grid()->addSelectionBlock(0, 1, 0, 3);
  window->execute(QStringLiteral("删除行"));
  ASSERT_EQ(window->recordCount(), 1);
  EXPECT_EQ(cell(0, "票据号码"), QStringLiteral("0003"));
  EXPECT_EQ(m->rowColor(0), colours[4]);
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("保存"));
  EXPECT_EQ(db().scalar("SELECT group_concat(票据号码) FROM [票据查询_支票]").toString(), QStringLiteral("0003"));
}

// With more rows than the grid shows, the added row is below them: it must
// become the current row and scroll into view, or the user sees no change.
TEST_F(RowCommands, AnAddedRowBecomesCurrentAndScrollsIntoView) {
  // Both tables are filled because the loop below opens one window on each.
  for (const char *table : {"票据查询_支票", "批量套打_支票"})
    for (int i = 0; i < 30; ++i)
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO [%1] (收款人) VALUES (?)").arg(table), {i}));
  // Frozen columns do not scroll: the added row must still come into view.
  for (const auto &[caption, frozen] : {std::pair{"票据查询 - 支票", 0}, std::pair{"批量套打 - 支票", 2}}) {
    SCOPED_TRACE(caption);
    // Stored before the window opens: 0 for no frozen columns, then 2 for the case with a frozen
    // part.
    setTemplate(QStringLiteral("冻结列"), frozen);
    openWindow(caption);
    SheetView *grid = window->grid();
    const int before = window->recordCount();
    window->execute(QStringLiteral("新增行"));
    QApplication::processEvents();
    EXPECT_EQ(window->recordCount(), before + 1);
    ASSERT_EQ(grid->shownRowCount(), before + 1);
    const QModelIndex current = grid->currentIndex();
    // Rows count from zero, so the old record count is the index of the appended row.
    EXPECT_EQ(current.row(), before);
    // The current cell must not lie in a hidden column such as ID, where the user could not see
    // it.
    EXPECT_FALSE(grid->isColumnHidden(current.column()));
    // The whole cell has to lie inside the viewport. A row cut off at the lower edge does not
    // pass.
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(current)));
    // The frozen columns show the same rows as the others.
    if (auto *frozenView = grid->findChild<QTableView *>(QStringLiteral("frozenColumns"))) {
      EXPECT_EQ(frozenView->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    }
    // The recordset's position moves along with the grid, so commands that work on the current
    // record act on the added row.
    EXPECT_EQ(window->recordset().position(), before);
    EXPECT_TRUE(window->DataChanged());
    test::grabWidget(window.get(), QStringLiteral("added_row_in_view"));
  }
}

// Keys typed right after 新增行 go into the new row: the grid has the
// focus, on a cell the clerk may type into.
TEST_F(RowCommands, KeysTypedRightAfterAddRowReachTheNewRow) {
  for (const char *caption : {"票据查询 - 支票", "批量套打 - 支票"}) {
    SCOPED_TRACE(caption);
    openWindow(QString::fromUtf8(caption));
    window->activateWindow();
    QApplication::processEvents();
    // The focus is elsewhere in the window, as after a click on the toolbar.
    auto *elsewhere = new QLineEdit(window.get());
    elsewhere->show();
    elsewhere->setFocus();
    QApplication::processEvents();
    const int before = window->recordCount();
    window->execute(QStringLiteral("新增行"));
    QApplication::processEvents();
    ASSERT_EQ(window->recordCount(), before + 1);
    SheetView *grid = window->grid();
    const QModelIndex current = grid->currentIndex();
    ASSERT_EQ(current.row(), grid->shownRow(before));
    EXPECT_TRUE(current.flags().testFlag(Qt::ItemIsEditable));
    // keyClick needs a widget to send the key to, so the test stops here if nothing has the focus.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The first column a clerk may type into is 金额.
    for (char c : std::string("125")) {
      // The focused widget is looked up for each key, because the first key may open an editor
      // that then takes the focus. Sending the rest to a widget remembered from before could lose
      // digits.
      QTest::keyClick(QApplication::focusWidget(), c);
      QApplication::processEvents();
    }
    // Return commits the editor, so the value can be read from the model below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->model()->index(current.row(), current.column()).data(Qt::EditRole).toDouble(), 125);
    test::grabWidget(window.get(), QStringLiteral("typed_into_added_row"));
    delete elsewhere;
  }
}

TEST_F(RowCommands, PreviewListsTheShownColumnsAndTicksCheckBoxes) {
  // The first bill is ticked, the second explicitly not, and the third keeps what the fixture gave
  // it, so a stored '0' is covered as well as an unset box.
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 已审='1' WHERE ID=1"));
  ASSERT_TRUE(db().exec("UPDATE [票据查询_支票] SET 已审='0' WHERE ID=2"));
  openWindow(QStringLiteral("票据查询 - 支票"));
  data::Opener opener;
  data::Opener *previous = data::Opener::setInstance(&opener);
  QString caption;
  // Replaces the preview window and only records the caption. The contents are checked in the
  // shared engine, which the window fills before or while opening the preview.
  opener.registerWindow(QStringLiteral("FrmPreview"), [&](const data::OpenRequest &r) -> data::OpenAnswer {
    caption = r.caption;
    return QVariant();
  });
  window->execute(QStringLiteral("预览"));
  data::Opener::setInstance(previous);
  EXPECT_EQ(caption, QStringLiteral("打印预览 - 票据查询 - 支票"));
  const PreviewEngine &engine = PreviewEngine::instance();
  ASSERT_FALSE(engine.colHeaders().isEmpty());
  EXPECT_EQ(engine.colHeaders().first().Text, model()->fieldOf(1)); // the hidden ID is left out
  EXPECT_EQ(engine.RowCount, 3);
  // The hidden ID is not passed to the engine, so its columns lie one to the left of the model's.
  const int ticked = model()->columnOf("已审") - 1;
  QStringList ticks;
  for (const CellRecord &c : engine.cells())
    if (c.CellCol == ticked)
      ticks << c.Text;
  EXPECT_EQ(ticks, QStringList({"√", "", ""}));

  // An empty list is not printed.
  ASSERT_TRUE(db().exec("DELETE FROM [票据查询_支票]"));
  // The bills were deleted behind the window's back, so they must be listed again before the list
  // is seen to be empty.
  window->addTable();
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("打印"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("没发现可打印的内容！"));
}

TEST_F(RowCommands, FrozenColumnsAddTheHiddenAndManagementColumns) {
  // The user types 2 in both modes. The query list adds its hidden ID column, 2 + 1 = 3, while
  // bill management adds six columns in front, 2 + 6 = 8. The template stores the typed 2, which
  // can therefore serve both modes.
  const QList<QPair<QString, int>> cases{{"票据管理 - 支票", 8}, {"票据查询 - 支票", 3}};
  for (const auto &c : cases) {
    openWindow(c.first);
    ui.answerInput(QStringLiteral("2"));
    window->execute(QStringLiteral("冻结列"));
    EXPECT_EQ(window->grid()->frozenColumns(), c.second) << c.first.toStdString();
    EXPECT_EQ(db().scalar("SELECT 冻结列 FROM 票据模板表 WHERE 票据模板名称='支票'").toInt(), 2);
  }
}

TEST_F(RowCommands, ColumnWidthsTheUserSetsAreStoredByMode) {
  openWindow(QStringLiteral("票据管理 - 支票"));
  const QString column3 = model()->fieldOf(2);
  // Confirms that index 2 is a management column, because its width is stored in a table of its
  // own.
  ASSERT_EQ(column3, QStringLiteral("出票"));
  // Widths are stored in units of 15 twips: 1500 / 15 = 100, and 1815 / 15 = 121 further down.
  window->grid()->setColumnWidthTwips(2, 1500);
  EXPECT_EQ(db().scalar("SELECT 列宽 FROM 票据管理属性 WHERE 控件名称='出票'").toDouble(), 100.0);
  // Column 7 comes from the template. Resizing it in bill management must leave the template's
  // stored width as it was, since that width belongs to the query list.
  const QVariant before = db().scalar("SELECT 列宽 FROM 模板明细表 WHERE 控件名称=?", {model()->fieldOf(7)});
  window->grid()->setColumnWidthTwips(7, 1500);
  EXPECT_EQ(db().scalar("SELECT 列宽 FROM 模板明细表 WHERE 控件名称=?", {model()->fieldOf(7)}), before);

  openWindow(QStringLiteral("票据查询 - 支票"));
  window->grid()->setColumnWidthTwips(model()->columnOf("收款人"), 1815);
  EXPECT_EQ(db().scalar("SELECT 列宽 FROM 模板明细表 WHERE 控件名称='收款人'").toDouble(), 121.0);
  // Laying out the grid again stores nothing of its own.
  window->addTable();
  EXPECT_EQ(db().scalar("SELECT 列宽 FROM 模板明细表 WHERE 控件名称='收款人'").toDouble(), 121.0);
}

TEST_F(RowCommands, TheRowUnderTheMouseIsHighlightedAlone) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  SheetView *g = window->grid();
  // Reads the highlight from the model's background role in one column. An invalid colour means
  // that the row has none.
  const auto back = [&](int row) {
    return model()->data(model()->index(row, 1), Qt::BackgroundRole).value<QColor>();
  };
  // hoverAt takes a vertical viewport position and returns the row counted from one, with 0 for no
  // row. The extra 2 pixels put the point inside the row and not on its border.
  EXPECT_EQ(window->hoverAt(g->rowViewportPosition(1) + 2), 2);
  EXPECT_EQ(back(1), FrmBill_Query::hoverColor());
  EXPECT_EQ(window->hoverAt(g->rowViewportPosition(2) + 2), 3);
  EXPECT_FALSE(back(1).isValid());
  EXPECT_EQ(back(2), FrmBill_Query::hoverColor());
  // Below the last row nothing is highlighted.
  EXPECT_EQ(window->hoverAt(g->rowViewportPosition(2) + g->rowHeight(2) + 40), 0);
  EXPECT_FALSE(back(2).isValid());
  test::grabWidget(window.get(), QStringLiteral("query_hover_none"));
  window->hoverAt(g->rowViewportPosition(0) + 2);
  test::grabWidget(window.get(), QStringLiteral("query_hover_first"));
}

TEST_F(RowCommands, AListingAgainKeepsNoMarkOfTheLastAndAFailedOneLeavesNoGrid) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  const int payee = model()->columnOf("收款人");
  // Leaves two kinds of mark, a cell colour as set by a find and the mouse highlight, because
  // listing again has to drop both.
  model()->setCellForeColor(0, payee, Qt::red);
  EXPECT_EQ(window->hoverAt(window->grid()->rowViewportPosition(1) + 2), 2);
  window->addTable();
  ASSERT_EQ(model()->rowCount(), 3);
  EXPECT_FALSE(model()->cellForeColor(0, payee).isValid());
  EXPECT_FALSE(model()->data(model()->index(1, payee), Qt::BackgroundRole).isValid());
  // The same position must highlight again. If the window still remembered row 2 as highlighted,
  // it could skip the work and leave the row plain.
  EXPECT_EQ(window->hoverAt(window->grid()->rowViewportPosition(1) + 2), 2); // highlighted anew

  // Renaming the table makes the listing fail while the window stays open.
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE [票据查询_支票] RENAME TO gone")));
  ui.answer(MsgAnswer::Ok);
  window->addTable();
  EXPECT_TRUE(ui.lastMessage().text.startsWith(QStringLiteral("记录未能列出：")))
      << ui.lastMessage().text.toStdString();
  // After the failure model() is null and must not be used. The grid still has a model to ask, an
  // empty one, so no old rows remain on screen.
  EXPECT_EQ(window->gridModel(), nullptr);
  EXPECT_EQ(window->grid()->model()->rowCount(), 0);
  EXPECT_TRUE(window->columnHeaders().isEmpty());
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE gone RENAME TO [票据查询_支票]")));
  // A failed listing is not final: once the table is back, the same window lists its three rows
  // again.
  window->addTable();
  EXPECT_EQ(model()->rowCount(), 3);
}

TEST_F(RowCommands, DoubleClickIsRefusedWhileABillFormIsOpen) {
  openWindow(QStringLiteral("票据查询 - 支票"));
  QWidget billForm;
  // The open bill form is recognised by its object name, so a plain widget with that name is
  // enough to stand for it.
  billForm.setObjectName(QStringLiteral("Frm票据打印_票据打印"));
  billForm.show();
  window->recordset().setPosition(0);
  ui.answer(MsgAnswer::Ok);
  // The position was set to 0 beforehand. A refused double click on another row must not move it,
  // or the current record would change although nothing was opened.
  window->doubleClickCell(3, 2);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("已存在票据打印,请从主界面直接进入票据查询后操作!"));
  EXPECT_EQ(window->recordset().position(), 0);
}

} // namespace
} // namespace tq::query
