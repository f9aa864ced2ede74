// The linked-query dialog: the grid commands, its schemes and the UNION ALL
// it builds over several templates' record tables.
#include "data/opener.h"
#include "platform/controls/skin.h"
#include "query/frm_bill_linked_query.h"
#include "query/frm_bill_query.h"
#include "query/query_windows.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace tq::query {
namespace {

// Templates A (金额, 开票日期) and B (合计金额, 日期) with one record each.
class LinkedQuery : public test::TemplateRowsFixture {
protected:
  // The two templates name their amount and date differently, so a union of them has to rename
  // columns. The record tables are created by hand with columns named like the elements, since the
  // built SQL uses element names as column names.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate("A");
    addTemplate("B");
    addElement("A", "金额", "编辑框", {0, 0, 80, 20});
    addElement("A", "开票日期", "日期", {0, 30, 80, 20});
    addElement("B", "合计金额", "编辑框", {0, 0, 80, 20});
    addElement("B", "日期", "日期", {0, 30, 80, 20});
    ASSERT_TRUE(db().exec(
        "CREATE TABLE [票据查询_A] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 金额 DOUBLE, 开票日期 TEXT)"));
    ASSERT_TRUE(db().exec(
        "CREATE TABLE [票据查询_B] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 合计金额 DOUBLE, 日期 TEXT)"));
    ASSERT_TRUE(db().exec("INSERT INTO [票据查询_A] (金额, 开票日期) VALUES (10, '2024-01-01')"));
    ASSERT_TRUE(db().exec("INSERT INTO [票据查询_B] (合计金额, 日期) VALUES (20, '2024-02-02')"));
  }
  // The example grid: rows A and B, titles 金额 and 日期.
  static void fillExample(LinkedQueryLogic &l) {
    // Rows come first, because addColumn() refuses while there is no template row.
    l.addRow();
    l.addRow();
    l.addColumn();
    l.addColumn();
    // pick() acts on the current cell, so the row and column have to be set before it.
    const auto put = [&](int r, int c, const QString &t) {
      l.currentRow = r;
      l.currentColumn = c;
      l.pick(t);
    };
    put(1, 0, "A");
    put(2, 0, "B");
    put(1, 1, "金额"); // fills the empty title
    // Row 0 holds the titles. This one has to be in place before row 1 picks 开票日期; with an empty
    // title that pick would fill it with 开票日期, and the expected alias 日期 would be lost.
    put(0, 2, "日期");
    l.setCell(0, 2, "日期");
    put(1, 2, "开票日期"); // the title is set already and stays
    put(2, 1, "合计金额");
    put(2, 2, "日期");
  }
};

TEST_F(LinkedQuery, ExampleBuildsTheUnionOfBothTemplates) {
  LinkedQueryLogic l(db());
  fillExample(l);
  EXPECT_EQ(l.cell(0, 1), "金额");
  EXPECT_EQ(l.cell(0, 2), "日期");
  ASSERT_TRUE(l.BuildLinkedSql());
  // An element named like its column's title is selected as it is, the others get an alias: 开票日期
  // becomes 日期 for A, 合计金额 becomes 金额 for B. The template name leads each part as a constant, so
  // every row tells where it came from.
  EXPECT_EQ(l.MySum, "SELECT 'A' AS [票据模板名称],[金额],[开票日期] AS [日期] FROM [票据查询_A] UNION ALL "
                     "SELECT 'B' AS [票据模板名称],[合计金额] AS [金额],[日期] FROM [票据查询_B]");
  EXPECT_EQ(l.MyGroup, "True");
  EXPECT_TRUE(l.DialogResult);
  // Running the text shows that SQLite accepts it and that the parts line up; the column names of
  // a union come from its first SELECT.
  const auto rows = db().select(l.MySum);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->columns, (QStringList{"票据模板名称", "金额", "日期"}));
  EXPECT_EQ(rows->values, (QList<QVariantList>{{"A", 10.0, "2024-01-01"}, {"B", 20.0, "2024-02-02"}}));
}

TEST_F(LinkedQuery, RefusalsNameTheRowAndLeaveNoQuery) {
  struct Case {
    const char *what;
    // Spoils the finished example grid in one way just before the build.
    std::function<void(LinkedQueryLogic &)> change;
    QString message;
  };
  const QList<Case> cases = {
      {"no template", [](LinkedQueryLogic &l) { l.setCell(2, 0, ""); }, "第2行未设置票据模板名称！"},
      {"the header's name", [](LinkedQueryLogic &l) { l.setCell(1, 0, "票据模板名称"); },
       "第1行票据名称不能为[票据模板名称]！"},
      {"title row moved below the first row",
       [](LinkedQueryLogic &l) {
         // Moving the title row down puts its text 票据模板名称 into row 1, where the build takes it for
         // a template name and refuses it.
         l.currentRow = 0;
         l.moveDown();
       },
       "第1行票据名称不能为[票据模板名称]！"},
      {"no query column",
       [](LinkedQueryLogic &l) {
         // Both query columns have to go, since the message is about having none left; the
         // template column itself cannot be deleted.
         l.currentColumn = 1;
         l.deleteColumn();
         l.deleteColumn();
       },
       "需设置查询列！"},
      {"empty element", [](LinkedQueryLogic &l) { l.setCell(2, 2, ""); }, "列元素不能为空！"},
      {"empty title", [](LinkedQueryLogic &l) { l.setCell(0, 1, ""); }, "列元素不能为空！"},
      {"a name that would end its brackets", [](LinkedQueryLogic &l) { l.setCell(2, 1, "x] FROM y --"); },
       "第2行的名称\"x] FROM y --\"不能含有\"]\"！"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedUi ui;
    // The answer is queued before the build, which shows its message while it runs. A new
    // ScriptedUi for each case keeps lastMessage() from returning an earlier case's text.
    ui.answer(MsgAnswer::Ok);
    LinkedQueryLogic l(db());
    fillExample(l);
    // A marker value: a refused build must leave MyGroup as it was, while MySum has to end up
    // empty.
    l.MyGroup = "kept";
    c.change(l);
    EXPECT_FALSE(l.BuildLinkedSql());
    EXPECT_EQ(ui.lastMessage().text, c.message);
    EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(l.DialogResult);
    EXPECT_TRUE(l.MySum.isEmpty());
    EXPECT_EQ(l.MyGroup, "kept");
  }
  // The title row alone: nothing is said, nothing is built.
  LinkedQueryLogic empty(db());
  EXPECT_FALSE(empty.BuildLinkedSql());
}

TEST_F(LinkedQuery, TemplateNamesAreTextConstants) {
  addTemplate("O'Brien");
  LinkedQueryLogic l(db());
  l.addRow();
  l.addColumn();
  l.setCell(1, 0, "O'Brien");
  l.setCell(1, 1, "金额");
  l.setCell(0, 1, "金额");
  ASSERT_TRUE(l.BuildLinkedSql());
  // The name is quoted in two ways. In the text constant its quote is doubled, O''Brien; between
  // brackets it stays single, as a quote has no special meaning there. The text is only compared,
  // not run.
  EXPECT_EQ(l.MySum, "SELECT 'O''Brien' AS [票据模板名称],[金额] FROM [票据查询_O'Brien]");
}

TEST_F(LinkedQuery, GridCommandsKeepTheirConditions) {
  LinkedQueryLogic l(db());
  EXPECT_FALSE(l.addColumn()); // no template row yet
  l.addRow();
  EXPECT_TRUE(l.addColumn());
  l.currentRow = 0;
  EXPECT_FALSE(l.deleteRow()); // the title row stays
  l.currentColumn = 0;
  EXPECT_FALSE(l.deleteColumn()); // so does the template column
  // Row 1 is the sole template row: moving up would displace the title row, and below it there is
  // nothing to change places with.
  l.currentRow = 1;
  EXPECT_FALSE(l.moveUp());
  EXPECT_FALSE(l.moveDown());
  EXPECT_EQ(l.choices(1, 0), (QStringList{"A", "B"}));
  EXPECT_TRUE(l.choices(1, 1).isEmpty()); // no template in the row
  // The choices of a query column are the elements of the template named in the first cell of the
  // same row, so they appear once that cell is set.
  l.setCell(1, 0, "B");
  EXPECT_EQ(l.choices(1, 1), (QStringList{"合计金额", "日期"}));
  l.clearAll();
  EXPECT_EQ(l.rowCount(), 1);
  EXPECT_EQ(l.columnCount(), 1);
  EXPECT_EQ(l.cell(0, 0), "票据模板名称");
}

TEST_F(LinkedQuery, SchemesRoundTripAndFollowRenamedElements) {
  test::ScriptedUi ui;
  LinkedQueryLogic l(db());
  fillExample(l);
  // An empty scheme name makes saveScheme() ask for one. The answers are queued in the order they
  // are used: the name, then Ok for the success message.
  ui.answerInput(QStringLiteral("两票")).answer(MsgAnswer::Ok);
  ASSERT_TRUE(l.saveScheme(QString()));
  EXPECT_EQ(ui.lastMessage().text, "保存成功！");
  // One record is stored for each template row and query column: 2 x 2 = 4.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 多票联查 WHERE 方案名称='两票'").toInt(), 4);

  // Only the element is renamed, not the saved scheme. Loading it must then show 开票日 in the cell,
  // while the title 日期 stays as it was saved.
  ASSERT_TRUE(
      db().exec("UPDATE 模板明细表 SET 控件名称='开票日' WHERE 票据模板名称='A' AND 控件名称='开票日期'"));
  LinkedQueryLogic again(db());
  EXPECT_EQ(again.schemeNames(), QStringList{"两票"});
  ASSERT_TRUE(again.loadScheme("两票"));
  EXPECT_EQ(again.rowCount(), 3);
  EXPECT_EQ(again.columnCount(), 3);
  EXPECT_EQ(again.cell(0, 1), "金额");
  EXPECT_EQ(again.cell(0, 2), "日期");
  EXPECT_EQ(again.cell(1, 0), "A");
  EXPECT_EQ(again.cell(1, 2), "开票日");
  EXPECT_EQ(again.cell(2, 1), "合计金额");
  // An unknown scheme is refused and also empties the grid down to its title row.
  EXPECT_FALSE(again.loadScheme("没有"));
  EXPECT_EQ(again.rowCount(), 1);

  // Overwriting asks; a refused row keeps the stored scheme whole.
  ASSERT_TRUE(db().exec("CREATE TRIGGER refuse BEFORE INSERT ON 多票联查 WHEN NEW.票据模板名称='B' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  ui.answerInput(QStringLiteral("两票")).answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  // The trigger refuses only B's records. The count stays at 4 only if whatever the save had
  // already removed or inserted, such as A's two records, is undone with it.
  EXPECT_FALSE(l.saveScheme("两票"));
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 多票联查 WHERE 方案名称='两票'").toInt(), 4);

  ui.answer(MsgAnswer::Ok);
  // Deleting asks first, and Ok is the answer that goes ahead. Afterwards the grid of this logic
  // is back to its title row as well.
  ASSERT_TRUE(l.deleteScheme("两票"));
  EXPECT_EQ(ui.lastMessage().text, "确定删除方案\"两票\"吗？");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 多票联查").toInt(), 0);
  EXPECT_EQ(l.rowCount(), 1);
}

TEST_F(LinkedQuery, DialogShowsTheGridAndBuildsOnOk) {
  FrmBill_LinkedQuery dialog(db());
  fillExample(dialog.logic());
  // The grid was filled through the logic and not the widget, so the table has to be refreshed
  // before its items are read.
  dialog.refresh();
  dialog.show();
  QApplication::processEvents();
  dialog.clickCell(2, 1);
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), "多票联查");
  EXPECT_EQ(dialog.grid()->item(0, 0)->text(), "票据模板名称");
  EXPECT_EQ(dialog.grid()->item(2, 1)->text(), "合计金额");
  test::grabWidget(&dialog, "linked_query_dialog");
}

TEST_F(LinkedQuery, TheRowAndColumnButtonsShowTheirWholeCaptionInTheProgramsSkin) {
  const QString before = qApp->styleSheet();
  // The style sheet belongs to the whole application. It is set before the dialog is built, and
  // the inner block destroys the dialog before the old sheet returns.
  qApp->setStyleSheet(Skin::styleSheet());
  {
    FrmBill_LinkedQuery dialog(db());
    dialog.show();
    QApplication::processEvents();
    for (const char *name : {"BtnAddRow", "BtnDelRow", "BtnAddCol", "BtnDelCol", "BtnUp", "BtnDown"}) {
      auto *b = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
      ASSERT_NE(b, nullptr) << name;
      // sizeHint() is the room the caption needs in the current style; a narrower button would cut
      // its text off.
      EXPECT_GE(b->width(), b->sizeHint().width()) << name << " " << b->text().toStdString();
    }
    test::grabWidget(&dialog, "linked_query_dialog_skinned");
  }
  qApp->setStyleSheet(before);
}

TEST_F(LinkedQuery, OkHandsTheQueryToTheSharedQueryWindow) {
  // The opener is asked for windows by name, so they are registered before the first request.
  registerQueryWindows();
  data::Opener &opener = data::Opener::instance();
  // The main page's command: the dialog, then the shared window captioned 多票联查.
  QTimer::singleShot(0, [] {
    auto *d = qobject_cast<FrmBill_LinkedQuery *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    fillExample(d->logic());
    d->refresh();
    for (QPushButton *b : d->findChildren<QPushButton *>())
      if (b->text() == "确  定")
        b->click();
  });
  data::OpenRequest r;
  r.window = FrmBill_LinkedQuery::windowName();
  // This call stays in the dialog's own event loop until the dialog closes. The zero timer set
  // above fires inside that loop, fills the grid and clicks the button; set after this line, it
  // would come too late and the call would go on waiting.
  const data::OpenAnswer answer = opener.open(r);
  ASSERT_TRUE(answer && answer->toBool());
  ASSERT_TRUE(opener.open(data::OpenRequest::byCaption(FrmBill_Query::windowName(), "多票联查")));
  FrmBill_Query *w = nullptr;
  // The request names no parent, so the window is looked for among the top-level widgets, by type
  // and by caption.
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *q = qobject_cast<FrmBill_Query *>(top); q && q->windowTitle() == "多票联查")
      w = q;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->MyGroup, "True");
  EXPECT_TRUE(w->MySum.startsWith("SELECT 'A' AS [票据模板名称]"));
  // One record from each of the two templates.
  EXPECT_EQ(w->recordCount(), 2);
  w->resize(600, 240);
  QApplication::processEvents();
  test::grabWidget(w, "linked_query_window");
  w->close();
}

} // namespace
} // namespace tq::query
