// The grid's in-place editor: the value follows the text, the font and the
// text placement follow the column's settings.
#include "grid_edit_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace tq {
namespace {

using grid::ColStyle;

// Two edit-box columns of 100 pixels, two rows 60 pixels high (the editor
// of row 1 is 57 pixels high).
class GridEditor : public test::GridEditFixture {
protected:
  void SetUp() override {
    GridEditFixture::SetUp();
    style = ColStyle(ColStyle::forColumns(201, 2));
    show(style.text(), 201, 121, 2, 2);
  }
  void restyle() {
    grid->setColStyle(style.text());
    grid->Refresh();
  }
  // Types any text into the editor, key by key.
  void typeText(const QString &text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(editor(), &press);
    }
  }
  grid::GridEditor *editor() const { return static_cast<grid::GridEditor *>(grid->editor()); }
  int lineHeight() const { return QFontMetrics(editor()->font()).height(); }
  ColStyle style;
};

TEST_F(GridEditor, TheCellValueFollowsEveryChangeAndTakesNoSeparator) {
  press(50, 30);
  QTest::keyClicks(editor(), "12");
  EXPECT_EQ(grid->CellValue(1, 1), "12");
  QTest::keyClicks(editor(), "a|b");
  EXPECT_EQ(grid->CellValue(1, 1), "12ab");
  QTest::keyClick(editor(), Qt::Key_Return);
  QTest::keyClicks(editor(), "x");
  EXPECT_EQ(grid->CellValue(1, 1), "12ab\r\nx"); // line breaks as the system stores them
  // A pasted "|" is taken out with a word.
  test::ScriptedUi ui;
  ui.answer(MsgAnswer::Ok);
  QApplication::clipboard()->setText("p|q");
  editor()->paste();
  EXPECT_EQ(editor()->toPlainText(), "12ab\nxpq");
  EXPECT_EQ(ui.messageTexts(),
            QStringList{QStringLiteral("表格单元格的值不能含有\"|\"，\"p|q\"已存为\"pq\"。")});
  // The value shows in the cell when the editor goes; a new activation
  // shows the stored text.
  press(150, 30);
  EXPECT_EQ(editor()->toPlainText(), "");
  press(50, 30);
  EXPECT_EQ(editor()->toPlainText(), "12ab\nxpq");
  leave();
  EXPECT_FALSE(editor()->isVisible());
  EXPECT_EQ(grid->GridValue(), "1;1:12ab\r\nxpq|1;2:|2;1:|2;2:");

  // A read-only grid locks the editor.
  press(50, 30);
  grid->setReadOnly(true);
  QTest::keyClicks(editor(), "z");
  EXPECT_EQ(grid->CellValue(1, 1), "12ab\r\nxpq");
}

TEST_F(GridEditor, TabEndsTheEditAndMovesOnWithoutATabInTheCell) {
  press(50, 30);
  QTest::keyClicks(editor(), "D4");
  QTest::keyClick(editor(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), other);
  EXPECT_FALSE(editor()->isVisible());
  EXPECT_EQ(grid->GridValue(), "1;1:D4|1;2:|2;1:|2;2:");
}

TEST_F(GridEditor, TheTextSitsAtTheTopBottomOrMiddleOfTheCell) {
  for (const auto &[alignV, expected] : QList<QPair<QString, int>>{{"0", 0}, {"1", 1}, {"2", 2}}) {
    style.setValue(1, "13", alignV);
    restyle();
    grid->setCellValue(1, 1, "一行");
    press(150, 30);
    press(50, 30);
    const int h = lineHeight();
    const int top = expected == 0 ? 0 : expected == 1 ? 57 - h : (57 - h) / 2;
    EXPECT_EQ(editor()->formatTop(), top) << alignV.toStdString();
  }
  // Taller than the editor: the lines that fit are centred.
  editor()->insertPlainText("\n2\n3\n4\n5\n6\n7\n8");
  const int h = lineHeight();
  EXPECT_EQ(editor()->formatTop(), (57 - (57 / h) * h) / 2);
}

TEST_F(GridEditor, ShrinkingColumnsFitTheFontAndGrowItBackWhenTheTextShortens) {
  style.setValue(1, "14", "1");
  style.setValue(2, "14", "2");
  restyle();
  const double base = grid->screenFont().pointSizeF();
  press(50, 30);
  typeText("一二三四五");
  EXPECT_EQ(editor()->font().pointSizeF(), base);
  typeText("六七八九十一二三四五");
  const double shrunk = editor()->font().pointSizeF();
  EXPECT_LT(shrunk, base);
  EXPECT_EQ(editor()->lineCount(), 1);
  // In quarter points, the first size that fits.
  EXPECT_DOUBLE_EQ(std::fmod(base - shrunk, 0.25), 0.0);
  QFont bigger = editor()->font();
  bigger.setPointSizeF(shrunk + 0.25);
  editor()->setFont(bigger);
  EXPECT_GT(editor()->lineCount(), 1);
  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Delete);
  EXPECT_EQ(editor()->font().pointSizeF(), base);

  // Wrap and shrink: the lines fit the editor's height.
  press(150, 30);
  const QString longText = QString(60, QChar(0x4E2D));
  typeText(longText);
  EXPECT_LT(editor()->font().pointSizeF(), base);
  EXPECT_GT(editor()->lineCount(), 1);
  EXPECT_LE(lineHeight() * editor()->lineCount(), editor()->height());
  test::grabWidget(host.get(), "grid_edit_editor_wrapped");
}

} // namespace
} // namespace tq
