// The formula and code editor: the texts it opens on, the element list,
// what its buttons and list insert, the normalisation and save on OK, the
// closing question and the RTF import and export.
#include "designer/frame/dialogs/formula_editor.h"
#include "designer/frame/dialogs/frm_template_formula.h"
#include "designer/frame/dialogs/rtf_text.h"
#include "designer_fixture.h"
#include "support/grab.h"

#include "data/opener.h"
#include "designer/designer_windows.h"
#include "designer/frame/designer_commands.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tq::designer {
namespace {

// Checks the editor from its text rules up to the windows that open it. FormulaEditor supplies the
// element list, the text to insert and the normalisation; FrmTemplateFormula puts them behind a
// text box, buttons and a closing question. The caption decides where the text lives: 模板公式 and
// 模板代码 name columns of the template's row and are stored on OK, while a caption starting with 运行代码
// takes its text from the caller and hands it back. Message answers are queued before the call
// that asks, and modal windows are driven by a timer set before they open.
class FormulaEditorTest : public test::DesignerFixture {
protected:
  void SetUp() override {
    DesignerFixture::SetUp();
    addBlankTemplate(T);
  }
  // A column name cannot be bound as a parameter, so it is put into the statement in quotes; the
  // template name is bound.
  QVariant header(const QString &column) {
    return db().scalar(QStringLiteral("SELECT \"%1\" FROM 票据模板表 WHERE 票据模板名称 = ?").arg(column),
                       {T});
  }
  // The first two settings of a grid are its row and column counts, and they determine how many
  // cells the element list shows.
  qint64 addGrid(const QString &name, int rows, int cols) {
    auto e = element(T, name, QStringLiteral("表格"), 10, 10, 200, 80);
    e.mt[0] = QString::number(rows);
    e.mt[1] = QString::number(cols);
    return add(e);
  }
  const QString T = QStringLiteral("发票A");
};

TEST_F(FormulaEditorTest, ElementListNamesGridCellsAndEveryOtherElement) {
  FormulaEditor empty;
  empty.open(QStringLiteral("模板公式"), T);
  EXPECT_TRUE(empty.items().isEmpty());

  // Two rows by three columns give six entries, row by row. The grid does not appear under its
  // bare name; the label does.
  addGrid(QStringLiteral("G"), 2, 3);
  add(element(T, QStringLiteral("金额"), QStringLiteral("标签"), 10, 100, 80, 20));
  FormulaEditor f;
  f.open(QStringLiteral("模板公式"), T);
  const QStringList expected{QStringLiteral("G.(1,1)"), QStringLiteral("G.(1,2)"), QStringLiteral("G.(1,3)"),
                             QStringLiteral("G.(2,1)"), QStringLiteral("G.(2,2)"), QStringLiteral("G.(2,3)"),
                             QStringLiteral("金额")};
  EXPECT_EQ(f.items(), expected);
  // The form of the insertion depends on the caption the editor was opened with: brackets for a
  // formula, a My.Controls lookup for code.
  EXPECT_EQ(f.insertionFor(QStringLiteral("G.(1,2)")), QStringLiteral("[G.(1,2)]"));

  FormulaEditor code;
  code.open(QStringLiteral("模板代码"), T);
  EXPECT_EQ(code.insertionFor(QStringLiteral("G.(1,2)")), QStringLiteral("My.Controls(\"G.(1,2)_Name\")."));
}

TEST_F(FormulaEditorTest, NamesThatWouldBreakOutOfTheirBracketsOrQuotesAreNotInserted) {
  FormulaEditor f;
  f.open(QStringLiteral("模板公式"), T);
  // In a formula the name would read [a]b], closed after the a, so an empty text is returned
  // instead.
  EXPECT_EQ(f.insertionFor(QStringLiteral("a]b")), QString());
  FormulaEditor c;
  // Any name may follow the dash; the caption still counts as code.
  c.open(QStringLiteral("运行代码 - x"), T);
  EXPECT_EQ(c.insertionFor(QStringLiteral("a\"b")), QString());
  // Each form refuses only the character that ends it: a bracket does no harm between quotes.
  EXPECT_EQ(c.insertionFor(QStringLiteral("a]b")), QStringLiteral("My.Controls(\"a]b_Name\")."));
}

TEST_F(FormulaEditorTest, NormalisationTouchesOnlyWholeWordsOfTheScript) {
  // Only the lower-case words end and sub are changed, so END IF stays and "end if" becomes "End
  // if". Strings, comments after ' or rem, and bracketed names are left alone. In "a""end" the
  // doubled quote does not close the string, so only the end after the colon changes.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("end sub"), QStringLiteral("End Sub")},
      {QStringLiteral("Sub A()\nx = 1\nend sub"), QStringLiteral("Sub A()\nx = 1\nEnd Sub")},
      {QStringLiteral("append"), QStringLiteral("append")}, // a longer word stays
      {QStringLiteral("END IF"), QStringLiteral("END IF")},
      {QStringLiteral("end if: subtotal = 1"), QStringLiteral("End if: subtotal = 1")},
      {QStringLiteral("x = \"end sub\" & \"a\"\"end\" : end"),
       QStringLiteral("x = \"end sub\" & \"a\"\"end\" : End")},
      {QStringLiteral("' end sub is a comment\nend"), QStringLiteral("' end sub is a comment\nEnd")},
      {QStringLiteral("rem end\nsub"), QStringLiteral("rem end\nSub")},
      {QStringLiteral("[end] = [sub.(1,1)]"), QStringLiteral("[end] = [sub.(1,1)]")},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(FormulaEditor::normalise(in), out) << in.toStdString();
}

TEST_F(FormulaEditorTest, OkSavesTheNormalisedTextIntoItsColumn) {
  // A Null formula opens empty.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 票据模板表 SET 模板公式 = NULL")));
  FrmTemplateFormula w(QStringLiteral("模板公式"), T);
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QString());
  // The apostrophe in the comment line also has to survive the save; pasted unescaped into an SQL
  // string it would end that string.
  w.richTextBox1()->setPlainText(QStringLiteral("sub x\n' it's kept\nend sub"));
  w.ok();
  EXPECT_TRUE(w.DialogResult());
  // The text box takes the normalised text too, so what is on screen equals what was stored.
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("Sub x\n' it's kept\nEnd Sub"));
  EXPECT_EQ(header(QStringLiteral("模板公式")).toString(), QStringLiteral("Sub x\n' it's kept\nEnd Sub"));
  EXPECT_EQ(w.ResultDlg(), header(QStringLiteral("模板公式")).toString());
  // Only the column named by the caption is written; the other one stays empty.
  EXPECT_EQ(header(QStringLiteral("模板代码")).toString(), QString());

  FrmTemplateFormula code(QStringLiteral("模板代码"), T);
  code.richTextBox1()->setPlainText(QStringLiteral("end"));
  code.ok();
  EXPECT_EQ(header(QStringLiteral("模板代码")).toString(), QStringLiteral("End"));
}

// A formula that cannot run is saved as written all the same, with a warning
// that names its line, so that the designer hears of it once rather than
// every bill of the template.
TEST_F(FormulaEditorTest, ABrokenFormulaIsSavedWithAWarning) {
  FrmTemplateFormula w(QStringLiteral("模板公式"), T);
  w.richTextBox1()->setPlainText(QStringLiteral("[合计]=1\n[合计]=(2"));
  ui->answer(MsgAnswer::Ok);
  w.ok();
  // The warning does not undo the OK: the result is true and the text is stored.
  EXPECT_TRUE(w.DialogResult());
  EXPECT_EQ(header(QStringLiteral("模板公式")).toString(), QStringLiteral("[合计]=1\n[合计]=(2"));
  ASSERT_EQ(ui->messageTexts().size(), 1);
  EXPECT_TRUE(ui->lastMessage().text.startsWith(QStringLiteral("模板公式第2行语法错误，错误类型为：")))
      << ui->lastMessage().text.toStdString();
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);

  FrmTemplateFormula sound(QStringLiteral("模板公式"), T);
  sound.richTextBox1()->setPlainText(QStringLiteral("[合计]=1"));
  sound.ok();
  // Still the one message of the first window, so the sound formula raised none.
  EXPECT_EQ(ui->messageTexts().size(), 1);
}

TEST_F(FormulaEditorTest, ElementCodeIsHandedBackAndNotWrittenToTheAccountSet) {
  // The designer keeps element code in its batch: answering No to saving the
  // template must leave the stored code as it was.
  add(element(T, QStringLiteral("金额"), QStringLiteral("标签"), 10, 100, 80, 20));
  // This caption names no column, so the text to start from is passed in as the third argument.
  FrmTemplateFormula w(QStringLiteral("运行代码 - 金额"), T, QStringLiteral("old"));
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("old"));
  w.richTextBox1()->setPlainText(QStringLiteral("x = 1\nend sub"));
  w.ok();
  EXPECT_TRUE(w.DialogResult());
  // The normalised text goes back through ResultDlg, and it is up to the caller to keep it.
  EXPECT_EQ(w.ResultDlg(), QStringLiteral("x = 1\nEnd Sub"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 运行代码 FROM 模板明细表")).toString(), QString());
}

TEST_F(FormulaEditorTest, ButtonsAndListInsertAtTheCaret) {
  addGrid(QStringLiteral("G"), 2, 3);
  FrmTemplateFormula w(QStringLiteral("模板公式"), T);
  w.show();
  w.richTextBox1()->setPlainText(QStringLiteral("ab"));
  QTextCursor c = w.richTextBox1()->textCursor();
  // Between the a and the b, so the text on both sides must survive the insertion.
  c.setPosition(1);
  w.richTextBox1()->setTextCursor(c);
  w.pushButton1(21)->click();
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("a\nIF  THEN\n\nEND IFb"));
  // The caret lands between the two blanks after IF, ready for the condition: a, the line break,
  // I, F and one blank make 5.
  EXPECT_EQ(w.richTextBox1()->textCursor().position(), 5);

  w.insertItem(QStringLiteral("G.(1,2)"));
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("a\nIF [G.(1,2)] THEN\n\nEND IFb"));
  // The inserted [G.(1,2)] is 9 characters long, and 5 + 9 = 14. The caret stands behind it, so
  // the next button carries on from there.
  EXPECT_EQ(w.richTextBox1()->textCursor().position(), 14);
  w.pushButton1(15)->click();
  // The button adds AND with a blank on either side, 5 characters, so 14 becomes 19.
  EXPECT_EQ(w.richTextBox1()->textCursor().position(), 19);
  EXPECT_TRUE(w.richTextBox1()->toPlainText().startsWith(QStringLiteral("a\nIF [G.(1,2)] AND  THEN")));

  w.richTextBox1()->setPlainText(QString());
  w.pushButton1(12)->click();
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("\nIF  THEN\n\nELSE\n\nEND IF"));
  // Without the leading a the same place is one less: a line break, I, F and a blank.
  EXPECT_EQ(w.richTextBox1()->textCursor().position(), 4);
  // One entry for each cell of the 2 by 3 grid.
  EXPECT_EQ(w.listBox1()->count(), 6);
  test::grabWidget(&w, QStringLiteral("template_formula"));
}

TEST_F(FormulaEditorTest, ClosingWithChangesAsks) {
  FrmTemplateFormula w(QStringLiteral("模板公式"), T);
  w.show();
  // Nothing changed: no question.
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(ui->messageTexts().isEmpty());

  w.show();
  w.richTextBox1()->setPlainText(QStringLiteral("typed"));
  // Cancel refuses the close: the window stays open and the typed text stays in it.
  ui->answer(MsgAnswer::Cancel);
  w.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("是否保存对数据更改？"));
  EXPECT_EQ(ui->lastMessage().buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("typed"));

  // No closes without saving, so the result stays false and the column keeps its empty text.
  ui->answer(MsgAnswer::No);
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.DialogResult());
  EXPECT_EQ(header(QStringLiteral("模板公式")).toString(), QString());

  // Closing only hides the window here, so the same object can be shown again for the third
  // answer.
  w.show();
  w.richTextBox1()->setPlainText(QStringLiteral("end"));
  // Answers are used in the order they were queued: Yes for the closing question, then Ok for the
  // warning that the save brings up. Yes saves as OK does, normalising included.
  ui->answer(MsgAnswer::Yes);
  ui->answer(MsgAnswer::Ok); // "End" alone cannot run: saved, and said so
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.DialogResult());
  EXPECT_EQ(header(QStringLiteral("模板公式")).toString(), QStringLiteral("End"));
  EXPECT_TRUE(ui->lastMessage().text.startsWith(QStringLiteral("模板公式第1行语法错误")));
}

TEST_F(FormulaEditorTest, RtfCarriesTheTextOnly) {
  const QString text = QStringLiteral("If a > 1 Then\n\tb = \"{x}\\y\" ' 金额\nEnd If 😀");
  EXPECT_EQ(rtfToText(textToRtf(text)), text);
  // A document from a word processor: font and colour tables, a \* group,
  // \'hh bytes in its code page, \uN with its fallback, formatting words.
  const QByteArray doc =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20;}"
      "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs21 x = \\'bd\\'f0\\b \\u39069?\\b0\\par\n"
      "{\\pict\\wmetafile8 0102}y\\par\n}";
  EXPECT_EQ(rtfToText(doc), QStringLiteral("x = 金\u989D\ny"));
}

TEST_F(FormulaEditorTest, ExportProposesTheCaptionAndImportReadsItBack) {
  FrmTemplateFormula w(QStringLiteral("模板公式"), T);
  w.richTextBox1()->setPlainText(QStringLiteral("[金额] = 1\n[大写] = \"壹\""));
  const QString file = folder.file(QStringLiteral("f.rtf"));
  // Two answers for one command: the file name first, then the message that reports success.
  ui->answerSaveFile(file).answer(MsgAnswer::Ok);
  w.popupCommand(QStringLiteral("导出"));
  // The window's caption is proposed as the file name.
  EXPECT_EQ(ui->shown().front().initialPath, QStringLiteral("模板公式"));
  EXPECT_EQ(ui->shown().front().filter, QStringLiteral("RTF 格式(*.rtf)|*.rtf"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导出\"%1\"成功！").arg(file));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Information);

  w.richTextBox1()->setPlainText(QStringLiteral("other"));
  // An empty path stands for a cancelled file dialog, which must leave the text alone.
  ui->answerOpenFile(QString()); // cancelled: nothing
  w.popupCommand(QStringLiteral("导入"));
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("other"));
  ui->answerOpenFile(file);
  w.popupCommand(QStringLiteral("导入"));
  // The import replaces the whole text; nothing of "other" remains.
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("[金额] = 1\n[大写] = \"壹\""));
  // Imported text counts as a change.
  EXPECT_TRUE(w.changed());
}

TEST_F(FormulaEditorTest, RightClickOnTheTextOffersItsFiveItems) {
  FrmTemplateFormula w(QStringLiteral("模板公式"), T);
  w.show();
  w.richTextBox1()->setPlainText(QStringLiteral("abc"));
  w.richTextBox1()->selectAll();
  QStringList captions;
  // The menu runs its own event loop until it is closed, so the timer must be set first; it fires
  // inside that loop and finds the menu as the active popup.
  QTimer::singleShot(0, [&captions] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions())
      captions << (a->isSeparator() ? QStringLiteral("|") : a->text());
    menu->setActiveAction(menu->actions().at(0)); // 剪切
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // Sending the signal directly stands in for the right click and does not return until the menu
  // has closed.
  emit w.richTextBox1()->customContextMenuRequested(QPoint(5, 5));
  EXPECT_EQ(captions, (QStringList{QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                                   QStringLiteral("|"), QStringLiteral("导入"), QStringLiteral("导出")}));
  // Cutting emptied the box and left abc on the clipboard, which the paste below brings back.
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QString());
  w.popupCommand(QStringLiteral("粘贴"));
  EXPECT_EQ(w.richTextBox1()->toPlainText(), QStringLiteral("abc"));
}

TEST_F(FormulaEditorTest, OpenerAnswersWhetherAndWhatWasSaved) {
  // The opener finds windows by their registered names, so registration has to come before the
  // first request.
  registerDesignerWindows();
  add(element(T, QStringLiteral("金额"), QStringLiteral("标签"), 10, 100, 80, 20));
  // Opening blocks until the modal window closes, so the work inside it is set up beforehand and
  // ends with ok, which lets open return.
  QTimer::singleShot(0, [] {
    auto *w = qobject_cast<FrmTemplateFormula *>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->richTextBox1()->toPlainText(), QStringLiteral("old"));
    w->richTextBox1()->setPlainText(QStringLiteral("end"));
    w->ok();
  });
  data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_模板公式"), QString(), T);
  r.caption = QStringLiteral("运行代码 - 金额");
  // Becomes the text the window starts on, as element code is not read from a column.
  r.arguments.insert(QStringLiteral("text"), QStringLiteral("old"));
  const auto answer = data::Opener::instance().open(r);
  ASSERT_TRUE(answer);
  // The caller learns both whether OK was chosen and which text resulted, here "end" after
  // normalisation.
  const QVariantMap m = answer->toMap();
  EXPECT_TRUE(m.value(QStringLiteral("DialogResult")).toBool());
  EXPECT_EQ(m.value(QStringLiteral("ResultDlg")).toString(), QStringLiteral("End"));
}

// The designer's own commands, through the registered windows: each opens on
// the stored text, inserts names in its own form, and OK stores the text.
TEST_F(FormulaEditorTest, DesignerCommandsEditTheStoredFormulaAndCode) {
  registerDesignerWindows();
  add(element(T, QStringLiteral("金额"), QStringLiteral("标签"), 10, 100, 80, 20));
  // Two different texts, so a command that opened the wrong column would show at once.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 票据模板表 SET 模板公式 = 'f', 模板代码 = 'c'")));
  const struct {
    const char16_t *command;
    const char16_t *stored;
    const char16_t *typed; // the stored text with the list's double-click inserted after it
  } cases[] = {
      {u"模板公式", u"f", u"f[金额]"},
      {u"模板代码", u"c", u"cMy.Controls(\"金额_Name\")."},
  };
  data::OpenRequest r =
      data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据设计"), QStringLiteral("票据设计"), T);
  // Unlike the editor, the designer does not block: the call comes back while its window is still
  // there.
  ASSERT_EQ(data::Opener::instance().open(r), QVariant(true));
  // A QPointer turns null if the window is destroyed, so the delete at the end cannot hit a dead
  // object.
  QPointer<FrmBill_Designer> designer = FrmBill_Designer::existing();
  ASSERT_NE(designer, nullptr);
  for (const auto &c : cases) {
    const QString command = QString::fromUtf16(c.command);
    // A failed ASSERT inside the lambda leaves only the lambda, so this flag tells the test itself
    // whether the window appeared.
    bool seen = false;
    // Capturing the loop's locals by reference works because the command returns only after the
    // window has closed, while they are still alive.
    QTimer::singleShot(0, [&] {
      auto *w = qobject_cast<FrmTemplateFormula *>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      seen = true;
      EXPECT_EQ(w->windowTitle(), command);
      EXPECT_EQ(w->richTextBox1()->toPlainText(), QString::fromUtf16(c.stored));
      QTextCursor cursor = w->richTextBox1()->textCursor();
      // Insertions go in at the caret, so it is moved behind the stored text to get f[金额] rather
      // than the name in front.
      cursor.movePosition(QTextCursor::End);
      w->richTextBox1()->setTextCursor(cursor);
      ASSERT_EQ(w->listBox1()->count(), 1);
      // The signal stands in for a real double-click on the single entry, the label 金额.
      emit w->listBox1()->itemDoubleClicked(w->listBox1()->item(0));
      w->ok();
    });
    designer->commands()->CommandBars_Execute(command);
    EXPECT_TRUE(seen) << command.toStdString();
    // The caption is also the column's name, so it can be used directly to read back what was
    // stored.
    EXPECT_EQ(header(command).toString(), QString::fromUtf16(c.typed)) << command.toStdString();
  }
  // Neither save brought up a question or a warning.
  EXPECT_TRUE(ui->messages().empty());
  delete designer.data();
}

} // namespace
} // namespace tq::designer
