// Amount keys of the grid: the digit string steps and typing into a cell.
#include "elements/grid/amount_detail.h"
#include "elements/grid/amount_keys.h"
#include "grid_edit_fixture.h"

namespace tq {
namespace {

using grid::ColStyle;

const QString kBlank11 = QString(11, ' ');

TEST(GridAmountKeys, DigitsPointAndDeleteFollowTheCaret) {
  // Column 亿 to 分 (max 1, min 11): 11 digit cells, 元 is cell 9.
  struct Step {
    QString start;
    int caret;
    QChar key; // QChar() for Delete
    QString digits;
    int caretAfter;
  };
  const QList<Step> steps = {
      {kBlank11, 9, '5', "        500", 9},        // zeros fill right of the caret
      {"        500", 9, '.', "        500", 10},  // "." goes to 角
      {"        500", 10, '3', "        530", 11}, // 角 overwritten, caret to 分
      {"        530", 11, '2', "        532", 11}, // 分 overwritten
      {kBlank11, 7, '1', "      10000", 7},
      {"      10000", 7, '2', "     120000", 7}, // the 1 moves one cell left
      {"        532", 10, QChar(), "        520", 10},
      {"        532", 11, QChar(), "        530", 11},
      {"       1532", 9, QChar(), "        132", 9},        // the 1 moves right into 元
      {"        500", 3, '7', "  7     500", 3},            // a digit far left of the number
      {"98765432100", 5, '1', "87651432100", 5},            // a full cell drops its highest digit
      {"        500", 9, QChar(0x3002), "        500", 10}, // the full-width point
  };
  for (const Step &s : steps) {
    QString t = s.start;
    int k = s.caret;
    if (s.key.isNull())
      grid::deleteAmountDigit(t, k, 11, 11);
    else
      grid::typeAmountChar(t, k, 11, 11, s.key);
    EXPECT_EQ(t, s.digits) << s.start.toStdString() << " key " << int(s.key.unicode());
    EXPECT_EQ(k, s.caretAfter) << s.start.toStdString();
  }
  // Blanks between digits count as zeros.
  EXPECT_EQ(grid::amountToValue("  7     500", 1, 11), "7000005.00");

  // The point needs a 角 cell: nothing with min 9, the last cell with min 10.
  QString t(9, ' ');
  int k = 3;
  EXPECT_EQ(grid::typeAmountChar(t, k, 9, 9, '.'), grid::AmountTyped::Nothing);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(grid::typeAmountChar(t, k, 9, 10, '.'), grid::AmountTyped::CaretMoved);
  EXPECT_EQ(k, 9);
  EXPECT_EQ(grid::typeAmountChar(t, k, 9, 10, 'x'), grid::AmountTyped::Nothing);
}

TEST(GridAmountKeys, ZeroAndForeignTextsAreEditedAsBlanksAndMinusNegates) {
  EXPECT_EQ(grid::editableDigits("", 4), "    ");
  EXPECT_EQ(grid::editableDigits("0.00", 4), "    "); // a zero value keeps its own text on screen
  EXPECT_EQ(grid::editableDigits("abc", 3), "   ");
  EXPECT_EQ(grid::editableDigits(" 120", 4), " 120");

  EXPECT_EQ(grid::negatedAmount("12.00"), "-12");
  EXPECT_EQ(grid::negatedAmount("1234.50"), "-1234.5");
  EXPECT_EQ(grid::negatedAmount("-12"), "12");
  EXPECT_EQ(grid::negatedAmount(""), std::nullopt);
  EXPECT_EQ(grid::negatedAmount("abc"), std::nullopt);
}

// One amount column 亿 to 分 of 220 pixels (digit cells 20 pixels wide) and
// an edit-box column, three rows 30 pixels high.
class GridAmountTyping : public test::GridEditFixture {
protected:
  void SetUp() override {
    GridEditFixture::SetUp();
    ColStyle s(ColStyle::forColumns(300, 2));
    s.setValue(1, "1", "220");
    s.changeType(1, grid::kTypeAmount);
    s.setValue(1, "33", "1");
    s.setValue(1, "34", "11");
    show(s.text(), 301, 91, 3, 2);
  }
  // Presses digit cell k of row r of the amount column.
  void pressDigit(int r, int k) { press((k - 1) * 20 + 10, (r - 1) * 30 + 15); }
};

TEST_F(GridAmountTyping, TypingFromYuanGivesTheAmountAndTheCaretFollows) {
  pressDigit(1, 9);
  EXPECT_EQ(grid->caretCell(), 9);
  EXPECT_TRUE(grid->caretBlinking());
  type("5");
  EXPECT_EQ(grid->CellValue(1, 1), "5.00");
  EXPECT_EQ(grid->CellText(1, 1), "        500");
  type(".");
  EXPECT_EQ(grid->caretCell(), 10);
  type("3");
  EXPECT_EQ(grid->CellValue(1, 1), "5.30");
  EXPECT_EQ(grid->caretCell(), 11);
  type("2");
  EXPECT_EQ(grid->CellValue(1, 1), "5.32");
  // The caret sits centred under digit cell 11, 210 twips above the row's
  // bottom.
  EXPECT_EQ(grid->caretRect(), QRect(10 * 300 + 150 - 120, 450 - 210, 240, 240));

  key(Qt::Key_Left);
  EXPECT_EQ(grid->caretCell(), 10);
  key(Qt::Key_Delete);
  EXPECT_EQ(grid->CellValue(1, 1), "5.20");

  // "-" negates the value; the next digit counts the digits alone again.
  type("-");
  EXPECT_EQ(grid->CellValue(1, 1), "-5.2");
  EXPECT_EQ(grid->CellText(1, 1), "        520");
  type("7");
  EXPECT_EQ(grid->CellValue(1, 1), "5.70");
  EXPECT_EQ(count("SelChange"), 1);
}

TEST_F(GridAmountTyping, ZeroValueAndBlanksBetweenDigitsAreTypedOver) {
  grid->setCellValue(1, 1, "0.00");
  grid->setCellValue(2, 1, "5.00");
  grid->Refresh();
  pressDigit(1, 9);
  type("1");
  EXPECT_EQ(grid->CellValue(1, 1), "1.00");
  pressDigit(2, 3);
  type("7");
  EXPECT_EQ(grid->CellValue(2, 1), "7000005.00");
  // Deleting the last digit leaves a zero amount.
  grid->setCellValue(3, 1, "0.05");
  grid->Refresh();
  pressDigit(3, 11);
  key(Qt::Key_Backspace);
  EXPECT_EQ(grid->CellValue(3, 1), "0.00");
}

TEST_F(GridAmountTyping, UpDownAndEnterMoveBetweenRowsWithinTheGrid) {
  pressDigit(1, 9);
  events.clear();
  key(Qt::Key_Down);
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_EQ(count("SelChange"), 1);
  EXPECT_EQ(grid->caretCell(), 9);
  EXPECT_EQ(grid->caretRect().top(), 2 * 450 - 210);
  key(Qt::Key_Return);
  EXPECT_EQ(grid->currentRow(), 3);
  EXPECT_EQ(count("SelChange"), 2);
  key(Qt::Key_Enter);
  key(Qt::Key_Down);
  EXPECT_EQ(grid->currentRow(), 3);
  EXPECT_EQ(count("SelChange"), 2);
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(count("SelChange"), 4);
  // Typing goes into the row the keys moved to.
  key(Qt::Key_Down);
  type("8");
  EXPECT_EQ(grid->CellValue(2, 1), "8.00");
  EXPECT_EQ(grid->CellValue(1, 1), "");
}

TEST_F(GridAmountTyping, KeysOutsideAnAmountCellOrInputStateDoNothing) {
  // No current cell yet.
  type("5");
  EXPECT_EQ(grid->CellValue(1, 1), "");
  // The edit-box column takes no amount keys on the surface.
  press(250, 15);
  QTest::keyClick(grid, '5');
  EXPECT_EQ(grid->CellValue(1, 2), "");
  // Read-only and disabled grids ignore the keys.
  pressDigit(1, 9);
  grid->setReadOnly(true);
  type("5");
  grid->setReadOnly(false);
  grid->setElementEnabled(false);
  type("5");
  EXPECT_EQ(grid->CellValue(1, 1), "");
  grid->setElementEnabled(true);
  type("5");
  EXPECT_EQ(grid->CellValue(1, 1), "5.00");
}

TEST_F(GridAmountTyping, FocusExitStopsTheCaretAndWritesTheValues) {
  grid->setFocus();
  pressDigit(2, 9);
  type("12");
  leave();
  EXPECT_FALSE(grid->caretBlinking());
  EXPECT_EQ(grid->currentRow(), -1);
  EXPECT_EQ(grid->GridValue(), "1;1:|1;2:|2;1:12.00|2;2:|3;1:|3;2:");
}

} // namespace
} // namespace tq
