/*
 * Opens real bill windows on template rows stored in the fixture's database, then drives the two
 * ways a template can act on them: event code through MyCode and the template formula through
 * RunFormula. A test first saves the template and its elements, then opens the window, sets values
 * and runs the code, because the window is built from what is stored at that moment. Results are
 * read back from the elements' Value property, and messages from the fixture's ui, where an answer
 * is queued before any call expected to show one. Script variables and element changes last as
 * long as the window, so steps within one test build on each other.
 */
#include "bill/frm_bill_bill_form.h"
#include "bill/script/guarded_store.h"
#include "bill/script/script_host.h"
#include "bill/script/template_formula.h"
#include "elements/grid/sgrid.h"
#include "platform/printing/print_setup.h"
#include "print/preview/current_printer.h"
#include "support/template_rows_fixture.h"

#include <QPageSize>
#include <QScopeGuard>

using namespace tq;
using namespace tq::bill;

namespace {

// Holds the one template name the tests share and the helpers that write its rows. The helpers
// only fill the database, so they have to run before openBill.
class BillScriptTest : public test::TemplateRowsFixture {
protected:
  void TearDown() override {
    // No test deletes the window it opens. They go here, before the base class takes down the
    // fixture they were opened on.
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
  // A template with its code and formula.
  void addScriptedTemplate(const QString &code, const QString &formula = QString()) {
    data::TemplateHeader h = addTemplate(name);
    h.code = code;
    // Qt's SQL drivers bind a null QString as NULL, so an omitted formula is turned into an empty
    // text first.
    h.formula = formula.isNull() ? QLatin1String("") : formula;
    // A failed ASSERT leaves only this helper. The calling test goes on and would then stop at its
    // own check of the window.
    ASSERT_TRUE(h.save(db())) << db().lastError().toStdString();
  }
  // A text field of a category (MT1): 0 text, 11 number.
  void addField(const QString &field, int category = 0, const QString &preset = QString()) {
    // The running count stacks the fields without overlap: the first sits at y = 10, the second at
    // 40, the third at 70.
    addElement(name, field, QStringLiteral("编辑框"), QRect(10, 10 + 30 * count++, 120, 24),
               [&](data::TemplateElement &e) {
                 e.mt[0] = QString::number(category);
                 e.presetData = preset.isNull() ? QLatin1String("") : preset;
               });
  }
  FrmBill_BillForm *openBill() { return FrmBill_BillForm::open(name); }
  // The element must exist, as the pointer is used unchecked. A misspelt property would not fail
  // but give an empty text, which is what several tests expect of an untouched field.
  QString value(FrmBill_BillForm *w, const QString &element) {
    return w->element(element)->property("Value").toString();
  }
  void setValue(FrmBill_BillForm *w, const QString &element, const QString &v) {
    w->element(element)->setProperty("Value", v);
  }

  const QString name = QStringLiteral("进账单");
  // GoogleTest builds a new fixture object for each test, so the stacking starts from the top
  // again.
  int count = 0;
};

// MyCode answers whether the operation is to be cancelled: false lets it go on, true stops it.
TEST_F(BillScriptTest, MyCodeRunsOnlyTextsNamingTheProcedureAndClearsCancelCode) {
  addScriptedTemplate(QString());
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  // Set beforehand so that the check below proves the call resets a flag left over from earlier,
  // even when the text is empty.
  w->setProperty("CancelCode", true);
  EXPECT_FALSE(w->MyCode(QStringLiteral("BeforePrint"), QString()));
  EXPECT_FALSE(w->property("CancelCode").toBool());

  // The name does not occur: the text is not even added.
  EXPECT_FALSE(w->MyCode(QStringLiteral("BeforePrint"), QStringLiteral("Sub AfterSave()\nEnd Sub")));
  EXPECT_FALSE(w->scriptHost().engine().hasProcedure(QStringLiteral("AfterSave")));

  // Top-level statements run again before every event.
  const QString counting = QStringLiteral("Dim n\nn = 10\nSub BeforeSave()\n n = n + 5\nEnd Sub");
  EXPECT_FALSE(w->MyCode(QStringLiteral("BeforeSave"), counting));
  EXPECT_FALSE(w->MyCode(QStringLiteral("BeforeSave"), counting));
  // Each call sets n to 10 and then adds 5, giving 15. Had the second call run the procedure
  // alone, n would be 20.
  EXPECT_EQ(w->scriptHost().engine().evalText(QStringLiteral("n")), QStringLiteral("15"));
}

// Whatever the kind of failure, MyCode returns true, so a broken script cancels its operation.
TEST_F(BillScriptTest, FailingScriptsAreShownWithTheWholeTextAndTheirLine) {
  addScriptedTemplate(QString());
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  const struct {
    QString code;
    QString procedure;
    int line;
  } cases[] = {
      {QStringLiteral("Sub BeforeSave()\n x = (1\nEnd Sub"), QStringLiteral("BeforeSave"), 2}, // syntax
      {QStringLiteral("Sub BeforeSave()\n x = 1\n y = 1 / 0\nEnd Sub"), QStringLiteral("BeforeSave"),
       3}, // run time
      {QStringLiteral("' AfterPrint runs after printing\nx = 1"), QStringLiteral("AfterPrint"),
       0}, // no such procedure
  };
  for (const auto &c : cases) {
    // The message comes up inside MyCode, so its answer has to be waiting already.
    ui.answer(MsgAnswer::Ok);
    EXPECT_TRUE(w->MyCode(c.procedure, c.code)) << c.code.toStdString();
    const auto shown = ui.lastMessage();
    EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
    const QString head = c.code + QStringLiteral("代码第");
    ASSERT_TRUE(shown.text.startsWith(head)) << shown.text.toStdString();
    if (c.line > 0) {
      EXPECT_TRUE(
          shown.text.startsWith(head + QString::number(c.line) + QStringLiteral("行语法错误，错误类型为：")))
          << shown.text.toStdString();
    }
    EXPECT_TRUE(shown.text.endsWith(QStringLiteral(",请检查！")));
  }
}

TEST_F(BillScriptTest, TemplateCodeRunsInTheSandboxWithItsBudget) {
  addScriptedTemplate(QString());
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  // A small budget lets the endless loop end quickly.
  w->scriptHost().engine().setStepBudget(20000);
  // A reference, so each check below sees the error of the latest run.
  const vbscript::Engine &engine = w->scriptHost().engine();
  // A script that never ends is stopped by the budget and reported; it
  // cancels its operation.
  const QString endless = QStringLiteral("Sub BeforePrint()\nDo\nLoop\nEnd Sub");
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(w->MyCode(QStringLiteral("BeforePrint"), endless));
  EXPECT_EQ(engine.error().number, 32767);
  EXPECT_TRUE(engine.error().overBudget);
  EXPECT_EQ(ui.lastMessage().text, bill::ScriptHost::codeErrorText(endless, engine.error().line,
                                                                   QStringLiteral("脚本运行步数超出限制")));
  // The steps may run out on Do or on Loop, so the exact line is left open.
  EXPECT_GE(engine.error().line, 2);
  // Nothing of the system beyond My and the runtime: no shell objects.
  const QString shell = QStringLiteral("Sub BeforePrint()\nSet s = CreateObject(\"WScript.Shell\")\nEnd Sub");
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(w->MyCode(QStringLiteral("BeforePrint"), shell));
  // The run before ended over its budget, yet this one gets as far as CreateObject and reports its
  // own error: neither the spent steps nor the old error carry over.
  EXPECT_EQ(engine.error().number, 429);
  EXPECT_EQ(ui.lastMessage().text,
            bill::ScriptHost::codeErrorText(shell, 2, QStringLiteral("ActiveX 部件不能创建对象")));
}

// Scripts reach an element through My.Controls and by its control name as
// a member of My; its place and size read and write in canvas pixels, and a
// date element's NumToMonth writes its result back into an array element.
TEST_F(BillScriptTest, ElementsAreReachedByNameWithTheirPlaceAndSize) {
  addScriptedTemplate(QString());
  addField(QStringLiteral("金额")); // at (10, 10), 120 x 24
  addElement(name, QStringLiteral("日期"), QStringLiteral("日期"), QRect(10, 60, 200, 30));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  vbscript::Engine &e = w->scriptHost().engine();
  // The rows share one engine and one window, so their order matters: each starts from the places
  // and values the rows above left behind. Each script runs first, then its expression is
  // evaluated and compared as text.
  const struct {
    const char *script;
    const char *expr;
    const char *result;
  } cases[] = {
      {"Set c = My.Controls(\"金额_Name\")", "c.Left & \",\" & c.Top & \",\" & c.Width & \",\" & c.Height",
       "10,10,120,24"},
      {"My.Controls(\"金额_Name\").Left = 40 : My.Controls(\"金额_Name\").Width = 90",
       "My.金额_Name.Left & \",\" & My.金额_Name.Width", "40,90"},
      {"My.金额_Name.Top = 15 : My.金额_Name.Height = 30",
       "My.Controls(\"金额_Name\").Top & \",\" & My.Controls(\"金额_Name\").Height", "15,30"},
      {"My.金额_Name.Move 1, 2, 3, 4", "My.金额_Name.Left + My.金额_Name.Top + My.金额_Name.Width", "6"},
      {"My.金额_Name.Value = \"12\"", "My.Controls(\"金额_Name\").Value", "12"},
      // The name stays the element: assigning it goes to a default member, which elements lack.
      {"On Error Resume Next : My.金额_Name = \"34\" : n = Err.Number", "n & TypeName(My.金额_Name)",
       "438STextBox"},
      {"My.日期_Name.DateStyle = 1 : a = Array(\"1\", \"7\") : r = My.日期_Name.NumToMonth(a(1))",
       "(a(1) = r) & (r <> \"7\") & a(0)", "TrueTrue1"},
  };
  for (const auto &c : cases) {
    // These statements go straight to the engine, without MyCode and its messages. The row
    // assigning to the name itself also succeeds here, since On Error Resume Next turns the
    // failure into the 438 it reads from Err.Number.
    ASSERT_TRUE(e.executeStatement(QString::fromUtf8(c.script)))
        << c.script << " " << e.error().description.toStdString();
    // In the date row, TrueTrue1 says that a(1) now equals the returned text, that this text is no
    // longer "7", and that the neighbouring a(0) kept its "1".
    EXPECT_EQ(e.evalText(QString::fromUtf8(c.expr)).toStdString(), c.result) << c.script;
  }
  // Move was the last change of place. Its row added up only 1 + 2 + 3, so the height of 4 is
  // proved here, on the widget itself.
  const QRect g = w->element(QStringLiteral("金额"))->geometry();
  EXPECT_EQ(g, QRect(1, 2, 3, 4));
}

TEST_F(BillScriptTest, CancelCodeStopsTheStoreAndNothingIsShown) {
  addScriptedTemplate(
      QStringLiteral("Sub BeforeSave()\n If My.Controls(\"收款人_Name\").Value = \"\" Then "
                     "My.CancelCode = True\nEnd Sub\nSub AfterSave()\n My.Controls(\"收款人_Name\")"
                     ".Value = \"已存\"\nEnd Sub"));
  addField(QStringLiteral("收款人"));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  // Counts the calls of the store, to tell a store that was skipped from one that ran and failed.
  int stored = 0;
  const auto store = [&] {
    ++stored;
    return true;
  };
  // The field is still empty, so BeforeSave sets CancelCode. The store is then not called, the
  // result is false, and no message appears, unlike with a failing script.
  EXPECT_FALSE(guardedStore(*w, QStringLiteral("BeforeSave"), QStringLiteral("AfterSave"), store));
  EXPECT_EQ(stored, 0);
  EXPECT_TRUE(ui.shown().empty());

  setValue(w, QStringLiteral("收款人"), QStringLiteral("张三"));
  // The same window can store after a cancelled attempt, because MyCode clears CancelCode before
  // each event. AfterSave runs once the store has succeeded and overwrites the field, which shows
  // below.
  EXPECT_TRUE(guardedStore(*w, QStringLiteral("BeforeSave"), QStringLiteral("AfterSave"), store));
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(value(w, QStringLiteral("收款人")), QStringLiteral("已存"));
}

// From C++ the procedure name comes first and the text second; from a script it is the other way
// round. The inner call also runs while BeforeNew is still executing, so MyCode must bear being
// entered again.
TEST_F(BillScriptTest, ScriptsCallMyCodeWithTheTextFirst) {
  addScriptedTemplate(QString());
  addField(QStringLiteral("备注"));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  // This text ends up inside a VBScript string literal, which cannot hold a line break and needs
  // its quotes doubled. The written \n is therefore turned into vbLf by Replace only when the
  // script runs.
  const QString inner =
      QStringLiteral("Sub Mark()\\n My.Controls(\"\"备注_Name\"\").Value = \"\"内\"\"\\nEnd Sub");
  const QString code =
      QStringLiteral("Sub BeforeNew()\n r = My.MyCode(Replace(\"%1\", \"\\n\", vbLf), \"Mark\")\n"
                     "End Sub")
          .arg(inner);
  EXPECT_FALSE(w->MyCode(QStringLiteral("BeforeNew"), code));
  EXPECT_EQ(value(w, QStringLiteral("备注")), QStringLiteral("内"));
  // The window's caption is one of its members for scripts; its template stays.
  EXPECT_FALSE(w->MyCode(QStringLiteral("AfterNew"),
                         QStringLiteral("Sub AfterNew()\n My.Caption = My.Caption & \" *\"\nEnd Sub")));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("票据打印 - 进账单 *"));
  // The caption is only what the window shows; the name of its template is held apart and does not
  // follow it.
  EXPECT_EQ(w->templateName(), QStringLiteral("进账单"));
}

// --- the template formula ---

TEST_F(BillScriptTest, EmptyFormulaChangesNothing) {
  addScriptedTemplate(QString());
  addField(QStringLiteral("数量"), 11);
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  w->RunFormula();
  // An empty number field must not turn into 0 merely because RunFormula was called.
  EXPECT_EQ(value(w, QStringLiteral("数量")), QString());
}

// The formula writes back what it computed; the values it only carried stay
// as the elements hold them ("5.50", an empty number), so that a bill keeps
// every value the formula did not compute.
TEST_F(BillScriptTest, FormulaWritesBackWhatItComputedOnly) {
  addScriptedTemplate(QString(), QStringLiteral("[合计]=[单价]*[数量]\n[备注]=[备注]&\"!\""));
  // These are amount elements, not text fields, so they bypass addField but use the same count to
  // stay clear of the fields added next.
  for (const QString &n : {QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("合计")})
    addElement(name, n, QStringLiteral("金额明细"), QRect(10, 10 + 30 * count++, 200, 30));
  addField(QStringLiteral("折扣"), 11, QStringLiteral("5.50"));
  addField(QStringLiteral("税额"), 11);
  // The quotes in the value have to survive the way into the script text and back.
  addField(QStringLiteral("备注"), 0, QStringLiteral("说\"明\""));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  setValue(w, QStringLiteral("单价"), QStringLiteral("2.5"));
  setValue(w, QStringLiteral("数量"), QStringLiteral("4"));
  w->RunFormula();
  EXPECT_TRUE(ui.shown().empty());
  // 2.5 * 4 gives 10, and the amount element keeps it with two decimals.
  EXPECT_EQ(value(w, QStringLiteral("合计")), QStringLiteral("10.00")); // as the amount keeps it
  EXPECT_EQ(value(w, QStringLiteral("折扣")), QStringLiteral("5.50"));
  EXPECT_EQ(value(w, QStringLiteral("税额")), QString());
  EXPECT_EQ(value(w, QStringLiteral("备注")), QStringLiteral("说\"明\"!"));
}

// A number typed in full-width digits is the number the field shows, and
// stays as it was typed where the formula did not compute it.
TEST_F(BillScriptTest, FullWidthDigitsAreTheNumberTheyShow) {
  addScriptedTemplate(QString(), QStringLiteral("[合计]=[数量]*2+[单价]"));
  addField(QStringLiteral("数量"), 11);
  addField(QStringLiteral("单价"), 11);
  addField(QStringLiteral("合计"), 11);
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  setValue(w, QStringLiteral("数量"), QStringLiteral("１２"));
  setValue(w, QStringLiteral("单价"), QStringLiteral("－０．５"));
  w->RunFormula();
  EXPECT_TRUE(ui.shown().empty()) << ui.lastMessage().text.toStdString();
  // 12 * 2 + -0.5 = 23.5, so the full-width sign and point are understood as well as the digits.
  EXPECT_EQ(value(w, QStringLiteral("合计")), QStringLiteral("23.5"));
  EXPECT_EQ(value(w, QStringLiteral("数量")), QStringLiteral("１２"));
  // Value keeps the typed characters while Text gives the plain digits; the two may differ.
  EXPECT_EQ(w->element(QStringLiteral("数量"))->property("Text").toString(), QStringLiteral("12"));
}

// In VBScript, adding 1 to an empty string is a type mismatch, so an empty text field must reach
// the formula in a form that can be calculated with.
TEST_F(BillScriptTest, EmptyTextFieldReadsAsZeroButCanBeAssigned) {
  addScriptedTemplate(QString(), QStringLiteral("[结果]=[空]+1\nIf [编号]=\"\" Then [编号]=\"A1\""));
  addField(QStringLiteral("空"));
  addField(QStringLiteral("编号"), 10);
  addField(QStringLiteral("结果"), 11);
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  w->RunFormula();
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(value(w, QStringLiteral("结果")), QStringLiteral("1"));
  // An empty field still compares equal to "", so the If takes its branch.
  EXPECT_EQ(value(w, QStringLiteral("编号")), QStringLiteral("A1"));
  EXPECT_EQ(value(w, QStringLiteral("空")), QString());
}

TEST_F(BillScriptTest, LineBreaksAndQuotesPassThroughWithoutBreakingTheScript) {
  addScriptedTemplate(QString(), QStringLiteral("[副本]=[正文]\n[标记]=InStr([正文], \"&vbCrLf&\")"));
  addField(QStringLiteral("正文"));
  addField(QStringLiteral("副本"));
  addField(QStringLiteral("标记"), 11);
  addElement(name, QStringLiteral("间隔"), QStringLiteral("间隔框"), QRect(10, 200, 200, 30),
             [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("1"); });
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  // If the quote ended the literal early, the rest of the line would run as a statement and show a
  // message box, or fail with an error message. Either would appear in ui.shown().
  const QString twoLines = QStringLiteral("第一行\r\n第二\"行\"\n\":MsgBox 1:x=\"");
  setValue(w, QStringLiteral("正文"), twoLines);
  // The apostrophe would start a remark in VBScript and swallow the rest of its line if it got
  // outside the literal.
  const QString spaced = QStringLiteral("12\r\n\":y=1'");
  setValue(w, QStringLiteral("间隔"), spaced);
  w->RunFormula();
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(value(w, QStringLiteral("副本")), twoLines);
  EXPECT_EQ(value(w, QStringLiteral("正文")), twoLines);
  // InStr counts from 1 and 第一行 has three characters, so the marker standing for the line break
  // starts at 4. With a real line break in the value the result would be 0.
  EXPECT_EQ(value(w, QStringLiteral("标记")), QStringLiteral("4")); // the formula sees the marker
  EXPECT_EQ(value(w, QStringLiteral("间隔")),
            w->element(QStringLiteral("间隔"))->property("Value").toString());
  // Builds the script text without running it. The prefix stands before the formula, and its line
  // count must be exact for an error line to be given relative to the formula.
  const TemplateFormula::Text text = TemplateFormula::build(
      QStringLiteral("x=1"), w->elementRows(), [w](const QString &n) -> QObject * { return w->element(n); });
  EXPECT_EQ(text.prefix.count(QLatin1Char('\n')),
            text.prefixLines); // one line per variable, whatever the values
}

TEST_F(BillScriptTest, NamesHoldingABracketNeverReachTheFormula) {
  addScriptedTemplate(QString(), QStringLiteral("[甲]=\"ok\""));
  addField(QStringLiteral("甲"));
  // Put between brackets, this name would close them early and leave a MsgBox call as a statement
  // of its own. The element is left out, while the formula still works for 甲.
  addField(QStringLiteral("乙]=1:MsgBox(\"x\"):[丙"));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  w->RunFormula();
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(value(w, QStringLiteral("甲")), QStringLiteral("ok"));
}

TEST_F(BillScriptTest, FormulaErrorCountsLinesWithinTheFormula) {
  addScriptedTemplate(QString(), QStringLiteral("[合计]=1\n[合计]=(2\n"));
  addField(QStringLiteral("甲"));
  addField(QStringLiteral("乙"));
  addField(QStringLiteral("合计"), 11);
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  ui.answer(MsgAnswer::Ok);
  w->RunFormula();
  const auto shown = ui.lastMessage();
  EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
  // The open bracket is on the second line of the formula, and that is the number reported,
  // although the script that runs has variable lines in front of it.
  EXPECT_TRUE(shown.text.startsWith(QStringLiteral("模板公式第2行语法错误，错误类型为：")))
      << shown.text.toStdString();
  EXPECT_TRUE(shown.text.endsWith(QStringLiteral(",请检查！")));
  // The first line is valid and would give 1, but a formula that fails changes no element at all.
  EXPECT_EQ(value(w, QStringLiteral("合计")), QString()); // nothing read back
}

// A number cell an older row keeps with the Enter that ended it is that
// number to the formula, as the cell shows it.
TEST_F(BillScriptTest, ANumberCellWithALineBreakAroundItIsTheNumber) {
  addScriptedTemplate(QString(), QStringLiteral("[合计]=[明细.(1,1)]+[明细.(2,1)]"));
  addElement(name, QStringLiteral("明细"), QStringLiteral("表格"), QRect(10, 10, 300, 90));
  addField(QStringLiteral("合计"), 11);
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  auto *grid = qobject_cast<SGrid *>(w->element(QStringLiteral("明细")));
  ASSERT_TRUE(grid);
  // The class belongs to the column, so this one call covers both cells used below.
  grid->setCellClass(1, QStringLiteral("编辑框"));
  grid->setCellValue(1, 1, QStringLiteral("4\r\n"));
  grid->setCellValue(2, 1, QStringLiteral(" 2.5"));
  w->RunFormula();
  EXPECT_TRUE(ui.shown().empty()) << ui.lastMessage().text.toStdString();
  // 4 + 2.5 = 6.5: the line break after one number and the blank before the other are both
  // ignored.
  EXPECT_EQ(value(w, QStringLiteral("合计")), QStringLiteral("6.5"));
  EXPECT_EQ(grid->CellValue(1, 1), QStringLiteral("4\r\n")); // not computed: kept as it is
}

TEST_F(BillScriptTest, GridCellsComputedAsZeroKeepTheirValue) {
  addScriptedTemplate(QString(), QStringLiteral("[明细.(1,1)]=[明细.(1,1)]+1\n[明细.(2,1)]=0\n"
                                                "[明细.(1,2)]=[明细.(1,2)]&\"!\""));
  addElement(name, QStringLiteral("明细"), QStringLiteral("表格"), QRect(10, 10, 300, 90));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  auto *grid = qobject_cast<SGrid *>(w->element(QStringLiteral("明细")));
  ASSERT_TRUE(grid);
  // The formula and the checks use rows and columns 1 and 2, so the grid must start with at least
  // that many.
  ASSERT_GE(grid->Rows(), 2);
  ASSERT_GE(grid->Cols(), 2);
  grid->setCellClass(1, QStringLiteral("金额明细"));
  grid->setCellClass(2, QStringLiteral("下拉框"));
  grid->setCellValue(1, 1, QString()); // an empty amount cell is handed over as 0
  grid->setCellValue(2, 1, QStringLiteral("12.5"));
  grid->setCellValue(1, 2, QStringLiteral("项"));
  w->RunFormula();
  EXPECT_TRUE(ui.shown().empty());
  // 0 + 1 comes back as plain 1, without the two decimals an amount element would add.
  EXPECT_EQ(grid->CellValue(1, 1), QStringLiteral("1"));
  // A computed 0 is not written to a cell, so the 12.5 stays. A formula cannot set a cell to zero
  // this way.
  EXPECT_EQ(grid->CellValue(2, 1), QStringLiteral("12.5"));
  EXPECT_EQ(grid->CellValue(1, 2), QStringLiteral("项!"));
}

// A plain number is an optional minus, digits and at most one point, with at least one digit on
// either side of it. Blanks are not trimmed here: " 1" is refused.
TEST(TemplateFormulaNumbers, PlainDecimalsOnly) {
  for (const char *yes : {"0", "-5", "5.50", ".5", "12.", "-.5"})
    EXPECT_TRUE(TemplateFormula::isPlainNumber(QString::fromLatin1(yes))) << yes;
  // Some of these, such as 1e5 and &H10, are numbers to VBScript but are refused all the same. The
  // last one would carry a second statement into the script.
  for (const char *no :
       {"", "-", ".", "-.", "1.2.3", "1-2", "--1", "1e5", " 1", "1,000", "&H10", "1:MsgBox 1"})
    EXPECT_FALSE(TemplateFormula::isPlainNumber(QString::fromLatin1(no))) << no;
}

} // namespace

namespace {

TEST_F(BillScriptTest, ScriptsReachThePaperFormHelpers) {
  printing::PrinterInfo dotMatrix; // no A3 paper: the widest paper is 210 mm
  dotMatrix.name = QStringLiteral("LQ");
  dotMatrix.isDefault = true;
  dotMatrix.paperSizes = {QPageSize(QPageSize::A4)};
  dotMatrix.defaultPaper = QPageSize(QPageSize::A4);
  ui.addPrinter(dotMatrix);
  // The current printer is one object for the whole process, so a copy is kept and put back. The
  // guard does this even when an ASSERT leaves the test early, and later tests do not inherit the
  // LQ printer.
  const CurrentPrinter before = CurrentPrinter::instance();
  const auto restore = qScopeGuard([&] { CurrentPrinter::instance() = before; });
  ASSERT_TRUE(CurrentPrinter::instance().select(QStringLiteral("LQ")));
  // Saved directly, since addScriptedTemplate has no way to set the page fields. Both must be
  // stored before the window opens.
  data::TemplateHeader h = addTemplate(name);
  h.pageHeight = 100;
  h.feedPosition = QStringLiteral("居中");
  ASSERT_TRUE(h.save(db()));
  addField(QStringLiteral("备注"));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->MyCode(QStringLiteral("BeforePrint"),
                         QStringLiteral("Sub BeforePrint()\n My.Controls(\"备注_Name\").Value = "
                                        "My.MovePaperWidth(\"任意\") & \",\" & My.NumberPrt(\"没有的纸\")\n"
                                        "End Sub")));
  // Centred, the 100 of the template on the 210 mm paper leaves 110, half of it on each side: 55.
  // A paper name the printer does not have gives 0, without a message.
  EXPECT_EQ(value(w, QStringLiteral("备注")), QStringLiteral("55,0"));
  EXPECT_TRUE(ui.messages().empty());
}

} // namespace
