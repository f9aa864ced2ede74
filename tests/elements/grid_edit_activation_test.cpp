// Cell activation of the grid by the mouse.
#include "grid_edit_fixture.h"
#include "support/grab.h"
#include "support/wait.h"

#include <QPlainTextEdit>

namespace tq {
namespace {

using grid::ColStyle;

// An edit box, a drop-down and an amount detail (百万 to 分, 10 digit
// cells), each 100 pixels wide, in a grid 320 pixels wide; three rows 30
// pixels high.
class GridActivation : public test::GridEditFixture {
protected:
  void SetUp() override {
    GridEditFixture::SetUp();
    style = ColStyle(ColStyle::forColumns(301, 3));
    style.setValue(3, "1", "100");
    style.changeType(2, grid::kTypeDropDown);
    style.changeType(3, grid::kTypeAmount);
    style.setValue(3, "33", "2");
    show(style.text(), 320, 91, 3, 3);
  }
  void restyle() {
    grid->setColStyle(style.text());
    grid->Refresh();
  }
  QRect editorRect() const { return grid->editor()->geometry(); }
  ColStyle style;
};

TEST_F(GridActivation, PressesOutsideFillInModeOnlyRaiseMouseDown) {
  struct Case {
    const char *what;
    int status;
    bool enabled;
    bool readOnly;
  };
  for (const Case &c : {Case{"design mode", 0, true, false}, Case{"disabled", 1, false, false},
                        Case{"read only", 1, true, true}}) {
    grid->setStatus(c.status);
    grid->setElementEnabled(c.enabled);
    grid->setReadOnly(c.readOnly);
    events.clear();
    press(50, 15);
    EXPECT_EQ(events, QStringList{"MouseDown"}) << c.what;
    EXPECT_EQ(grid->currentRow(), 0) << c.what;
    EXPECT_FALSE(grid->editor()->isVisible()) << c.what;
    EXPECT_FALSE(grid->dropButton()->isVisible()) << c.what;
  }
}

TEST_F(GridActivation, AnEditBoxCellOpensTheEditorInsideItsFrame) {
  grid->setCellValue(2, 1, "现金");
  press(50, 45);
  EXPECT_EQ(events, (QStringList{"MouseDown", "SelChange"}));
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_EQ(grid->currentCol(), 1);
  EXPECT_TRUE(grid->editor()->isVisible());
  EXPECT_TRUE(grid->editor()->hasFocus());
  EXPECT_EQ(grid->editor()->toPlainText(), "现金");
  // (CellLeft + 30, CellTop + 30), CellWidth - 45 by CellHeight - 45 twips.
  EXPECT_EQ(editorRect(), QRect(2, 32, 97, 27));
  // The editor of the last row is 15 twips shorter.
  press(50, 75);
  EXPECT_EQ(editorRect(), QRect(2, 62, 97, 26));

  // A second press on the current cell places the editor again, without
  // SelChange; the pressed cell keeps the rectangle the press gave it.
  events.clear();
  press(5, 89);
  EXPECT_EQ(events, QStringList{"MouseDown"});
  EXPECT_EQ(grid->CellLeft(3, 1), -1);
  EXPECT_EQ(grid->CellWidth(3, 1), 1500);
}

TEST_F(GridActivation, ColumnsMeetOnTheirBoundaryAndTheLastColumnsEditorIsNarrower) {
  style = ColStyle(ColStyle::forColumns(200, 3));
  style.setValue(1, "1", "50");
  style.setValue(2, "1", "60");
  style.setValue(3, "1", "70");
  restyle();
  press(49, 15); // X = 735, inside column 1, which ends at 749
  EXPECT_EQ(grid->currentCol(), 1);
  press(50, 15); // X = 750
  EXPECT_EQ(grid->currentCol(), 2);
  press(51, 15);
  EXPECT_EQ(grid->CellLeft(1, 2), 749);
  EXPECT_EQ(grid->CellWidth(1, 2), 900);
  EXPECT_EQ(editorRect().width(), 57); // (900 - 45) twips
  press(150, 15);
  EXPECT_EQ(editorRect().width(), 66); // (1050 - 60) twips in the last column
}

TEST_F(GridActivation, PressesOutsideTheCellsAreIgnored) {
  press(50, 15);
  events.clear();
  press(310, 15); // right of the last column
  press(50, 90);  // the strip under the last row
  EXPECT_EQ(events, (QStringList{"MouseDown", "MouseDown"}));
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(grid->currentCol(), 1);
  EXPECT_TRUE(grid->editor()->isVisible());
}

TEST_F(GridActivation, ADropDownCellShowsItsButtonAndItsEditorWhenItTakesTyping) {
  // Code 28 "0" (the default): editor 240 twips narrower, and the button.
  press(150, 15);
  EXPECT_TRUE(grid->editor()->isVisible());
  EXPECT_EQ(editorRect(), QRect(102, 2, 81, 27));
  QWidget *button = grid->dropButton();
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->geometry(), QRect(180, 1, 20, 28));
  EXPECT_FALSE(grid->dropButtonPressed());

  // Code 28 "1": the button alone; the editor of the last cell goes.
  style.setValue(2, "28", "1");
  restyle();
  press(50, 15);
  EXPECT_TRUE(grid->editor()->isVisible());
  press(150, 45);
  EXPECT_FALSE(grid->editor()->isVisible());
  EXPECT_EQ(button->geometry(), QRect(180, 31, 20, 28));
  EXPECT_TRUE(grid->hasFocus());

  // The grid's own picture only when code 26 asks for it and there is one.
  const QImage icon = static_cast<grid::GridDropButton *>(button)->picture();
  EXPECT_FALSE(icon.isNull());
  style.setValue(2, "26", "1");
  restyle();
  press(150, 15);
  EXPECT_EQ(static_cast<grid::GridDropButton *>(button)->picture(), icon);
  QImage own(16, 16, QImage::Format_ARGB32);
  own.fill(QColor(0, 128, 0));
  grid->setDropDownPic(own);
  press(150, 45);
  EXPECT_EQ(static_cast<grid::GridDropButton *>(button)->picture(), own);
  // A move over the button reports its position inside the button.
  float moveX = -1, moveY = -1;
  QObject::connect(grid, &Element::MouseMove, [&](short &, short &, float &x, float &y) {
    moveX = x;
    moveY = y;
  });
  QMouseEvent move(QEvent::MouseMove, QPointF(4, 6), button->mapToGlobal(QPointF(4, 6)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &move);
  EXPECT_EQ(moveX, 60.0f);
  EXPECT_EQ(moveY, 90.0f);
  // Another column hides the button.
  press(50, 15);
  EXPECT_FALSE(button->isVisible());
}

TEST_F(GridActivation, AnAmountCellPutsTheBlinkingCaretUnderThePressedDigitCell) {
  press(225, 15); // 10 digit cells of 150 twips; pixel 25 of the column is in cell 3
  EXPECT_EQ(grid->caretCell(), 3);
  EXPECT_TRUE(grid->caretBlinking());
  EXPECT_FALSE(grid->caretShown()); // it shows at the first tick
  EXPECT_FALSE(grid->editor()->isVisible());
  EXPECT_TRUE(grid->hasFocus());
  const QRect caret = grid->caretRect();
  EXPECT_EQ(caret.size(), QSize(240, 240));
  EXPECT_EQ(caret.left() + 120, 3000 + 375); // centred in digit cell 3
  EXPECT_EQ(caret.top(), 450 - 210);
  EXPECT_TRUE(test::waitUntil([&] { return grid->caretShown(); }));
  // A press near the right edge lands in the last digit cell.
  press(299, 45);
  EXPECT_EQ(grid->caretCell(), 10);
  // Another column stops the caret.
  press(50, 15);
  EXPECT_FALSE(grid->caretBlinking());
  EXPECT_FALSE(grid->caretShown());
}

TEST_F(GridActivation, PictureOfTheEditorInACellWithAShrunkFont) {
  style.setValue(1, "14", "1"); // shrink the font to one line
  restyle();
  grid->setCellValue(1, 1, "北京市海淀区中关村大街");
  grid->setCellValue(2, 1, "短");
  grid->setCellValue(1, 3, "1234.5");
  grid->Refresh();
  press(50, 15);
  const QFont shrunk = grid->editor()->font();
  EXPECT_LT(shrunk.pointSizeF(), grid->screenFont().pointSizeF());
  EXPECT_EQ(static_cast<grid::GridEditor *>(grid->editor())->lineCount(), 1);
  QApplication::processEvents();
  const QImage picture = host->grab(QRect(0, 0, 340, 110)).toImage();
  test::grabWidget(host.get(), "grid_edit_editor");
  // The editor covers the cell with its own white face.
  EXPECT_EQ(picture.pixelColor(10 + 50, 10 + 28), QColor(Qt::white));
}

} // namespace
} // namespace tq
