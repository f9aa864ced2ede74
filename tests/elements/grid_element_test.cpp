#include "elements/element_registry.h"
#include "elements/grid/sgrid.h"
#include "platform/ui/program_folder.h"
#include "print_qstring.h"
#include "support/grab.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tq {
namespace {

using grid::ColStyle;

// Three columns: an edit box, a drop-down and an amount detail (千万 to 分).
QString mixedStyle(int widthPx) {
  ColStyle s(ColStyle::forColumns(widthPx, 3));
  s.changeType(2, grid::kTypeDropDown);
  s.changeType(3, grid::kTypeAmount);
  return s.text();
}

// A program folder of the test's own with the drop arrow icon in Bin.
struct ProgramFolderWithIcon {
  test::TempFolder dir;
  ProgramFolderWithIcon() {
    // The build's own artwork when it is there, so that pictures show it.
    const QString built = QCoreApplication::applicationDirPath() + "/../bin/Bin/DropDown.ico";
    QByteArray bytes;
    if (QFile file(built); file.open(QIODevice::ReadOnly)) {
      bytes = file.readAll();
    } else {
      QImage icon(16, 16, QImage::Format_ARGB32);
      icon.fill(Qt::transparent);
      QPainter(&icon).fillRect(4, 6, 8, 4, Qt::black);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      icon.save(&buffer, "ICO");
    }
    dir.write("Bin/DropDown.ico", bytes);
    ProgramFolder::setPath(dir.path());
  }
  ~ProgramFolderWithIcon() { ProgramFolder::setPath(QString()); }
};

struct GridFixture : ::testing::Test {
  ProgramFolderWithIcon folder;
  std::unique_ptr<QWidget> canvas = std::make_unique<QWidget>();
  SGrid *grid = new SGrid(canvas.get());

  void show(const QString &style, int w, int h, int rows = 2, int cols = 3) {
    grid->setRows(rows);
    grid->setCols(cols);
    grid->setColStyle(style);
    grid->setGeometry(10, 10, w, h);
    canvas->resize(w + 20, h + 20);
    grid->Refresh();
  }
  QColor pixel(int x, int y) const { return grid->surface().pixelColor(x, y); }
};

TEST_F(GridFixture, NewGridHasItsCreationValuesAndDrawsNothingWithoutColumns) {
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_EQ(grid->Cols(), 3);
  EXPECT_EQ(grid->Status(), 0);
  EXPECT_FALSE(grid->Enabled());
  EXPECT_EQ(grid->ForeColor(), 0);
  EXPECT_EQ(grid->BackColorText(), "0");
  EXPECT_EQ(grid->ColStyle(), "");
  QSignalSpy resized(grid, &SGrid::Resize);
  grid->resize(300, 60);
  grid->Refresh();
  EXPECT_GE(resized.count(), 1);
  EXPECT_FALSE(grid->surfaceShown());
  std::unique_ptr<Element> made(
      ElementRegistry::instance().create("TalvorQuorvex.SGrid", canvas.get(), "表格1_Name"));
  EXPECT_NE(qobject_cast<SGrid *>(made.get()), nullptr);
}

TEST_F(GridFixture, AssigningGridValueSetsNamedCellsOnly) {
  grid->setCellValue(1, 1, "keep");
  grid->setGridValue("2;3:a:b;c");
  EXPECT_EQ(grid->CellValue(2, 3), "a:b;c");
  EXPECT_EQ(grid->CellValue(1, 1), "keep");
  EXPECT_EQ(grid->GridValue(), "2;3:a:b;c");
  // Cells beyond the grid's size keep their values without being written back.
  grid->setGridValue("7;9:far|1;1:x");
  EXPECT_EQ(grid->CellValue(7, 9), "far");
  grid->setGridValue("");
  EXPECT_EQ(grid->GridValue(), "");
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(grid->CellValue(r, c), "") << r << "," << c;
  EXPECT_EQ(grid->CellValue(7, 9), "far");
}

TEST_F(GridFixture, GridValueAlwaysReflectsTheCells) {
  grid->setRows(2);
  grid->setCols(2);
  grid->setGridValue("1;1:|1;2:|2;1:|2;2:");
  // A formula writes a value and the bill is saved at once.
  grid->setCellValue(1, 1, "12.50");
  grid->setCellValue(2, 2, "现金");
  EXPECT_EQ(grid->GridValue(), "1;1:12.50|1;2:|2;1:|2;2:现金");
  grid->setGridValue("1;1:12.50|1;2:|2;1:|2;2:现金");
  EXPECT_EQ(grid->CellValue(2, 2), "现金");
  EXPECT_EQ(grid->CellValue(1, 2), "");
}

TEST_F(GridFixture, FocusExitWritesEveryCellAndEndsTheCurrentCell) {
  show(ColStyle::forColumns(300, 3), 300, 60);
  grid->setStatus(1);
  grid->setCurrentCell(1, 2);
  grid->setFocus();
  QWidget other(canvas.get());
  other.setFocusPolicy(Qt::StrongFocus);
  canvas->show();
  QApplication::setActiveWindow(canvas.get());
  grid->setFocus();
  QApplication::processEvents();
  other.setFocus();
  QApplication::processEvents();
  EXPECT_EQ(grid->GridValue(), "1;1:|1;2:|1;3:|2;1:|2;2:|2;3:");
  EXPECT_EQ(grid->currentRow(), -1);
  EXPECT_EQ(grid->currentCol(), -1);
}

TEST_F(GridFixture, IndexesOutsideTheTablesAreRefused) {
  grid->setCellValue(501, 1, "x");
  grid->setCellValue(1, -1, "x");
  EXPECT_EQ(grid->CellValue(501, 1), "");
  EXPECT_EQ(grid->CellValue(1, -1), "");
  grid->setCellValue(0, 0, "slot");
  EXPECT_EQ(grid->CellValue(0, 0), "slot");
  EXPECT_EQ(grid->GridValue(), "1;1:|1;2:|1;3:|2;1:|2;2:|2;3:");
  grid->setMin(600, 3);
  EXPECT_EQ(grid->min(600), 0);
  grid->setGridValue("600;1:x|1;600:y");
  EXPECT_EQ(grid->CellValue(500, 1), "");
  // Counts above what the tables hold are held at 500.
  grid->setRows(1000);
  grid->setCols(-4);
  EXPECT_EQ(grid->Rows(), 500);
  EXPECT_EQ(grid->Cols(), 0);
}

TEST_F(GridFixture, RedrawLaysOutCellsAndDerivesTexts) {
  ColStyle s(ColStyle::forColumns(300, 3));
  s.setValue(1, "11", "无");
  s.setValue(2, "15", "1");
  s.changeType(3, grid::kTypeAmount);
  grid->setCellValue(1, 2, "1234.5");
  grid->setCellValue(1, 3, "1234.5");
  grid->setCellValue(2, 3, "abc");
  show(s.text(), 300, 61, 3, 3); // inner height 915 twips: rows of 300
  EXPECT_EQ(grid->CellTop(3, 1), 600);
  EXPECT_EQ(grid->CellHeight(3, 1), 300);
  EXPECT_EQ(grid->CellLeft(2, 2), 1500);
  EXPECT_EQ(grid->CellWidth(2, 3), 1485);
  // The preset fills empty cells, again after a user cleared one.
  EXPECT_EQ(grid->CellValue(2, 1), "无");
  grid->setCellValue(2, 1, "");
  grid->Refresh();
  EXPECT_EQ(grid->CellValue(2, 1), "无");
  EXPECT_EQ(grid->CellText(2, 1), "无");
  // A number column shows its values formatted; the value stays.
  EXPECT_EQ(grid->CellClass(2), "编辑框");
  EXPECT_EQ(grid->FormatType(2), 1);
  EXPECT_EQ(grid->FormatStr(2), "#,##0.00");
  EXPECT_EQ(grid->CellText(1, 2), "1,234.50");
  EXPECT_EQ(grid->CellValue(1, 2), "1234.5");
  // Amount detail: ten digit cells of 148.5 twips.
  EXPECT_EQ(grid->CellClass(3), "金额明细");
  EXPECT_EQ(grid->max(3), 2);
  EXPECT_EQ(grid->min(3), 11);
  EXPECT_DOUBLE_EQ(grid->SpaceWidth(3), 148.5);
  EXPECT_EQ(grid->CellText(1, 3), "    123450");
  EXPECT_EQ(grid->CellText(2, 3), "abc");
  EXPECT_EQ(grid->AlignV(1), 2);
  EXPECT_EQ(grid->GridValue(), "1;1:无|1;2:1234.5|1;3:1234.5|2;1:无|2;2:|2;3:abc|3;1:无|3;2:|3;3:");
}

TEST_F(GridFixture, AmountColumnWithHighestRightOfLowestHasNoDigitCells) {
  ColStyle s(ColStyle::forColumns(300, 1));
  s.changeType(1, grid::kTypeAmount);
  s.setValue(1, "33", "11");
  s.setValue(1, "34", "2");
  grid->setCellValue(1, 1, "12.5");
  show(s.text(), 300, 60, 2, 1);
  EXPECT_EQ(grid->SpaceWidth(1), 0);
  EXPECT_EQ(grid->CellText(1, 1), "");
}

TEST_F(GridFixture, TooSmallElementDrawsNothingButRaisesResize) {
  show(ColStyle::forColumns(300, 3), 300, 60);
  ASSERT_TRUE(grid->surfaceShown());
  const QImage before = grid->surface();
  QSignalSpy resized(grid, &SGrid::Resize);
  grid->resize(300, 3); // 45 twips
  grid->Refresh();
  EXPECT_GE(resized.count(), 1);
  EXPECT_EQ(grid->surface(), before);
}

TEST_F(GridFixture, ColoursFollowTheMode) {
  const QString style = mixedStyle(300);
  show(style, 300, 60);
  // Design mode: red lines, clear cells, green decimal point (after 8 of 10
  // digit cells of 99 pixels: x = 3000 + 8 * 148.5 twips = pixel 279).
  EXPECT_EQ(pixel(0, 30), QColor(255, 0, 0));
  EXPECT_EQ(pixel(100, 30), QColor(255, 0, 0));
  EXPECT_EQ(pixel(50, 10).alpha(), 0);
  EXPECT_EQ(pixel(279, 10), QColor(0, 255, 0));
  grid->setStatus(1);
  grid->setElementEnabled(true);
  grid->Refresh();
  EXPECT_EQ(pixel(0, 30), QColor(84, 165, 213));
  EXPECT_EQ(pixel(50, 10), QColor(Qt::white));
  EXPECT_EQ(pixel(279, 10), QColor(255, 0, 0));
  EXPECT_EQ(pixel(249, 10), QColor(0, 255, 0)); // 千|百 after cell 5: 3742.5 twips
  grid->setElementEnabled(false);
  grid->Refresh();
  EXPECT_EQ(pixel(0, 30), QColor(201, 199, 186));
}

TEST_F(GridFixture, DropDownCellsShowTheirButtonAndTheCurrentCellItsFrame) {
  show(mixedStyle(300), 300, 60);
  grid->setStatus(1);
  grid->setCurrentCell(2, 1);
  grid->Refresh();
  // Button 17 pixels left of the column's right edge (x = 200), centred on row 1.
  bool arrow = false;
  for (int x = 183; x < 199; ++x)
    for (int y = 6; y < 22; ++y)
      arrow = arrow || pixel(x, y) != QColor(Qt::white);
  EXPECT_TRUE(arrow);
  // Frame of cell (2,1): from (15,15) twips inside the cell.
  EXPECT_EQ(pixel(50, 30), QColor(133, 228, 255));

  // The column's own picture when code 26 asks for it; none when the icon
  // file is missing, and the rest is still drawn.
  QImage own(16, 16, QImage::Format_ARGB32);
  own.fill(QColor(0, 128, 0));
  grid->setDropDownPic(own);
  ColStyle s(mixedStyle(300));
  s.setValue(2, "26", "1");
  grid->setColStyle(s.text());
  grid->Refresh();
  EXPECT_EQ(pixel(190, 14), QColor(0, 128, 0));
  test::TempFolder empty;
  ProgramFolder::setPath(empty.path());
  grid->setColStyle(mixedStyle(300));
  grid->Refresh();
  for (int x = 183; x < 199; ++x)
    for (int y = 6; y < 22; ++y)
      ASSERT_EQ(pixel(x, y), QColor(Qt::white)) << x << "," << y;
  EXPECT_EQ(pixel(100, 10), QColor(201, 199, 186)); // lines of a disabled grid
}

TEST_F(GridFixture, NegativeAmountIsRedAndLeavesOtherCellsAlone) {
  ColStyle s(ColStyle::forColumns(300, 2));
  s.changeType(1, grid::kTypeAmount);
  grid->setCellValue(1, 1, "-12.3");
  grid->setCellValue(1, 2, "8888");
  show(s.text(), 300, 60, 2, 2);
  grid->setStatus(1);
  grid->Refresh();
  int red = 0, dark = 0;
  for (int x = 0; x < 300; ++x)
    for (int y = 2; y < 28; ++y) {
      const QColor c = pixel(x, y);
      // x 120 is the red decimal point of the fill-in mode.
      if (x < 148 && x != 120 && c.red() > 200 && c.green() < 160 && c.green() == c.blue())
        ++red;
      if (x > 152 && c != QColor(Qt::white) && c.red() < c.green() + 30)
        ++dark;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(dark, 20);
  int redRight = 0;
  for (int x = 160; x < 300; ++x)
    for (int y = 2; y < 28; ++y)
      if (pixel(x, y).red() > 200 && pixel(x, y).green() < 160)
        ++redRight;
  EXPECT_EQ(redRight, 0);
}

TEST_F(GridFixture, TextControlWrapsOrShrinksToOneLine) {
  // One narrow edit-box column, rows 45 pixels high, text at the top.
  auto lowestInk = [&](int textStyle) {
    ColStyle s(ColStyle::forColumns(61, 1));
    s.setValue(1, "13", "0");
    s.setValue(1, "14", QString::number(textStyle));
    grid->setCellValue(1, 1, "ABCDEFGHIJKLMNOP");
    show(s.text(), 61, 91, 2, 1);
    grid->setStatus(1);
    grid->Refresh();
    int lowest = -1;
    for (int y = 1; y < 44; ++y)
      for (int x = 1; x < 59; ++x)
        if (pixel(x, y).red() < 128)
          lowest = y;
    return lowest;
  };
  const int wrapped = lowestInk(0);
  const int shrunk = lowestInk(1);
  EXPECT_GT(wrapped, 15); // two lines or more
  EXPECT_GT(shrunk, 0);
  EXPECT_LT(shrunk, 13);       // one line of a smaller size
  EXPECT_EQ(lowestInk(5), -1); // an unknown text control draws nothing
  EXPECT_EQ(grid->CellText(1, 1), "ABCDEFGHIJKLMNOP");
}

// A long value of row 2 in a centred, wrapping column stays in its own cell:
// row 1 shows its own value and nothing of row 2's.
TEST_F(GridFixture, ATallTextStaysInItsOwnCell) {
  for (const int alignV : {1, 2}) {
    SCOPED_TRACE(alignV);
    ColStyle s(ColStyle::forColumns(121, 1));
    s.setValue(1, "12", "2");
    s.setValue(1, "13", QString::number(alignV));
    s.setValue(1, "14", "0");
    grid->setCellValue(1, 1, "");
    grid->setCellValue(2, 1, QString(200, u'W'));
    show(s.text(), 121, 61, 2, 1);
    grid->setStatus(1);
    grid->Refresh();
    int inkInRowOne = 0;
    for (int y = 2; y < 28; ++y)
      for (int x = 3; x < 118; ++x)
        inkInRowOne += pixel(x, y).red() < 128;
    EXPECT_EQ(inkInRowOne, 0);
    int inkInRowTwo = 0;
    for (int y = 32; y < 59; ++y)
      for (int x = 3; x < 118; ++x)
        inkInRowTwo += pixel(x, y).red() < 128;
    EXPECT_GT(inkInRowTwo, 0);
  }
  test::grabWidget(canvas.get(), "grid_tall_text");
}

TEST_F(GridFixture, StoredStateKeepsOnlyWhatDiffersFromTheDefaults) {
  PropertyBag bag;
  grid->WriteProperties(bag);
  EXPECT_TRUE(bag.isEmpty()) << bag.keys().join(",").toStdString();
  grid->setRows(5);
  grid->setColStyle(ColStyle::forColumns(300, 3));
  grid->setGridValue("1;1:x");
  grid->setBackColorText("255");
  grid->WriteProperties(bag);
  SGrid copy(canvas.get());
  copy.ReadProperties(bag);
  EXPECT_EQ(copy.Rows(), 5);
  EXPECT_EQ(copy.Cols(), 3);
  EXPECT_EQ(copy.ColStyle(), grid->ColStyle());
  EXPECT_EQ(copy.CellValue(1, 1), "x");
  EXPECT_EQ(copy.BackColorText(), "255");
  copy.setProperty("BackColor", 128);
  EXPECT_EQ(copy.BackColorText(), "128");
}

TEST_F(GridFixture, PressInDesignModeRaisesMouseDownOnly) {
  show(ColStyle::forColumns(300, 3), 300, 60);
  QStringList events;
  QObject::connect(grid, &Element::ObjectEvent, [&](const QString &name, QVariantList &) { events << name; });
  QSignalSpy sel(grid, &SGrid::SelChange);
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(events.count("MouseDown"), 1);
  EXPECT_EQ(sel.count(), 0);
  EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(GridFixture, Pictures) {
  canvas->setAutoFillBackground(true);
  QPalette pal = canvas->palette();
  pal.setColor(QPalette::Window, QColor(250, 236, 210));
  canvas->setPalette(pal);
  ColStyle s(mixedStyle(360));
  s.setValue(1, "11", "办公用品");
  s.setValue(2, "21", "现金");
  show(s.text(), 360, 76, 3, 3);
  grid->setCellValue(1, 1, "打印纸 A4");
  grid->setCellValue(1, 3, "1234.5");
  grid->setCellValue(2, 3, "-12.3");
  grid->Refresh();
  canvas->show();
  test::grabWidget(canvas.get(), "grid_design");
  grid->setStatus(1);
  grid->setElementEnabled(true);
  grid->setCurrentCell(2, 1);
  grid->Refresh();
  test::grabWidget(canvas.get(), "grid_fill_in");
  // What the picture must show: three columns of 120 pixels, rows of a
  // third of the height; the text in the first cell, the amount in dark
  // digits and the negative one in red, over the same ruled lines as the
  // third row's empty amount.
  const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto count = [&](const QRect &r, auto is) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += is(QColor(shown.pixel(x, y)));
    return n;
  };
  const auto dark = [](const QColor &c) { return qGray(c.rgb()) < 128 && c.red() < 128; };
  const auto red = [](const QColor &c) { return c.red() - std::max(c.green(), c.blue()) > 60; };
  const int rowH = shown.height() / 3;
  const auto cell = [&](int row, int column) {
    return QRect(120 * (column - 1) + 3, rowH * (row - 1) + 3, 114, rowH - 6);
  };
  EXPECT_GT(count(cell(1, 1), dark), 20);
  const int ruledDark = count(cell(3, 3), dark), ruledRed = count(cell(3, 3), red);
  EXPECT_GT(count(cell(1, 3), dark), ruledDark + 10);
  EXPECT_EQ(count(cell(1, 3), red), ruledRed);
  EXPECT_GT(count(cell(2, 3), red), ruledRed + 10);
  EXPECT_EQ(count(cell(2, 3), dark), ruledDark);
}

} // namespace
} // namespace tq
