// The grid's drop-down list and its data-table picker on an account set.
#include "elements/text/dropdown_window.h"
#include "grid_edit_fixture.h"
#include "support/fake_opener.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace tq {
namespace {

using grid::ColStyle;

// Four drop-down columns of 80 pixels linked to the customer table: 名称
// and 地址 in the group "<无>", 地址 again in group "B", and 电话, which the
// catalogue does not describe, in "<无>". Three rows of 30 pixels.
class GridList : public test::GridEditFixture {
protected:
  void SetUp() override {
    GridEditFixture::SetUp();
    openAccountSetWithCustomers();
    style = ColStyle(ColStyle::forColumns(321, 4));
    const char *columns[] = {"名称", "地址", "地址", "电话"};
    for (int c = 1; c <= 4; ++c) {
      style.setValue(c, "1", "80");
      style.changeType(c, grid::kTypeDropDown);
      style.setValue(c, "29", "客户");
      style.setValue(c, "2A", QString::fromUtf8(columns[c - 1]));
    }
    style.setValue(3, "2B", "B");
    show(style.text(), 330, 91, 3, 4);
  }
  void restyle() {
    grid->setColStyle(style.text());
    grid->Refresh();
  }
  DropDownWindow *list() const { return grid->listWindow(); }
  QStringList itemTexts() const {
    QStringList texts;
    for (const ComboItem &item : grid->listItems().items())
      texts << item.ComboStr;
    return texts;
  }
  void moveOverList(int y) {
    const QPointF at(20, y);
    QMouseEvent move(QEvent::MouseMove, at, list()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list(), &move);
  }
  ColStyle style;
};

TEST_F(GridList, ListsTheLinkedColumnAndAChoiceFillsEveryColumnOfTheGroup) {
  const qint64 a = addCustomer("甲公司", "北京路1号", "111");
  addCustomer(QVariant(), "无名路");
  const qint64 empty = addCustomer("", "空名路");
  const qint64 b = addCustomer("乙公司", QVariant(), "222");
  for (int c = 1; c <= 4; ++c) {
    grid->setCellValue(1, c, "old");
    grid->setCellValue(2, c, "row2");
  }
  grid->Refresh();

  press(40, 15);
  events.clear();
  pressButton();
  EXPECT_EQ(events, QStringList{"MouseDown"});
  ASSERT_TRUE(grid->listOpen());
  EXPECT_TRUE(grid->dropButtonPressed());
  // Null names are left out; the empty name is an item.
  EXPECT_EQ(itemTexts(), (QStringList{"甲公司", "", "乙公司"}));
  EXPECT_EQ(grid->listItems().id(0), a);
  EXPECT_EQ(grid->listItems().id(1), empty);
  // Just below the cell, flush with its left edge, as wide as the cell; 18
  // pixels a row and 4 more.
  const QPoint cellCorner = grid->mapToGlobal(QPoint(0, 30));
  EXPECT_EQ(list()->geometry(), QRect(cellCorner, QSize(80, 3 * 18 + 4)));
  EXPECT_EQ(list()->highlightedRow(), 0);
  EXPECT_FALSE(list()->scrollBar()->isVisible());

  events.clear();
  pressRow(2);
  EXPECT_TRUE(events.isEmpty()) << events.join(',').toStdString();
  EXPECT_FALSE(grid->listOpen());
  EXPECT_FALSE(grid->dropButtonPressed());
  EXPECT_EQ(grid->CellID(1, 1), b);
  EXPECT_EQ(grid->CellValue(1, 1), "乙公司");
  EXPECT_EQ(grid->CellValue(1, 2), "");    // the chosen row's address is Null
  EXPECT_EQ(grid->CellValue(1, 3), "old"); // same table, another group
  EXPECT_EQ(grid->CellValue(1, 4), "old"); // a column the catalogue does not describe
  for (int c = 1; c <= 4; ++c)
    EXPECT_EQ(grid->CellValue(2, c), "row2");
  EXPECT_EQ(grid->CellText(1, 1), "乙公司");
  // A typed drop-down shows the choice in its editor too.
  EXPECT_EQ(grid->editor()->toPlainText(), "乙公司");

  // Choosing in the other group's column fills that group only.
  press(200, 45);
  pressButton();
  pressRow(0);
  EXPECT_EQ(grid->CellValue(2, 3), "北京路1号");
  EXPECT_EQ(grid->CellValue(2, 1), "row2");
  EXPECT_EQ(grid->CellValue(2, 2), "row2");
}

// A "|" cannot stand in a cell: on every road (a data-table pick, a script)
// it is taken out with a word, and the cell values string then
// reads back the same cells.
TEST_F(GridList, ASeparatorIsTakenOutWithAWordOnEveryRoad) {
  test::ScriptedUi ui;
  const QString told = QStringLiteral("表格单元格的值不能含有\"|\"，\"%1\"已存为\"%2\"。");
  addCustomer("HB|2B", "北京路1号");
  press(40, 15);
  pressButton();
  ASSERT_TRUE(grid->listOpen());
  ui.answer(MsgAnswer::Ok);
  pressRow(0);
  EXPECT_EQ(grid->CellValue(1, 1), "HB2B");
  EXPECT_EQ(ui.messageTexts(), QStringList{told.arg("HB|2B", "HB2B")});

  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  grid->setCellValue(2, 1, "规格|2;2:注入"); // as a script sets it
  EXPECT_EQ(ui.messageTexts(), QStringList{told.arg("规格|2;2:注入", "规格2;2:注入")});
  SGrid copy;
  copy.setRows(3);
  copy.setCols(4);
  copy.setGridValue(grid->GridValue());
  EXPECT_EQ(copy.CellValue(2, 1), "规格2;2:注入");
  EXPECT_EQ(copy.CellValue(2, 2), "");
  EXPECT_EQ(copy.CellValue(1, 1), "HB2B");
}

TEST_F(GridList, EightRowsShowWithoutScrollBarAndLongerListsScrollByKeysAndPointer) {
  for (int i = 0; i < 8; ++i)
    addCustomer(QStringLiteral("客户%1").arg(i), "x");
  press(40, 15);
  pressButton();
  EXPECT_EQ(list()->height(), 148); // 2220 twips
  EXPECT_FALSE(list()->scrollBar()->isVisible());
  QTest::keyClick(grid->listKeyTarget(), Qt::Key_Down);
  EXPECT_EQ(list()->scrollPosition(), 0);
  pressButton(); // a second press closes the list
  EXPECT_FALSE(grid->listOpen());
  EXPECT_FALSE(grid->dropButtonPressed());

  for (int i = 8; i < 12; ++i)
    addCustomer(QStringLiteral("客户%1").arg(i), "x");
  pressButton();
  ASSERT_TRUE(grid->listOpen());
  EXPECT_EQ(list()->height(), 148);
  QScrollBar *bar = list()->scrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 4);
  EXPECT_EQ(bar->geometry(), QRect(80 - 19, 1, 18, 146));

  // The pointer highlights the row under it and hands the keys to the list.
  moveOverList(2 + 18 * 3 + 5);
  EXPECT_EQ(grid->highlightedRow(), 3);
  EXPECT_EQ(list()->highlightedRow(), 3);
  EXPECT_TRUE(grid->listKeyTarget()->hasFocus());
  EXPECT_TRUE(grid->listOpen());
  QTest::keyClick(grid->listKeyTarget(), Qt::Key_Up);
  EXPECT_EQ(bar->value(), 0);
  for (int i = 0; i < 6; ++i)
    QTest::keyClick(grid->listKeyTarget(), Qt::Key_Down);
  EXPECT_EQ(bar->value(), 4);
  // The highlight keeps its place in the window and so moves onto item 7.
  EXPECT_EQ(list()->highlightedRow(), 3);
  pressRow(3);
  EXPECT_EQ(grid->CellValue(1, 1), "客户7");

  // Presses on the list's top and bottom edges do nothing.
  pressButton();
  QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 1));
  QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier, QPoint(20, list()->height() - 2));
  EXPECT_TRUE(grid->listOpen());
  EXPECT_EQ(grid->CellValue(1, 1), "客户7");
}

TEST_F(GridList, AFixedListOpensWithoutATableAndWritesTheChosenText) {
  style.setValue(1, "25", "1");
  style.setValue(1, "27", "现金\r\n\r\n支票");
  style.setValue(1, "29", "<无>");
  style.setValue(1, "2A", "<无>");
  restyle();
  press(40, 15);
  pressButton();
  ASSERT_TRUE(grid->listOpen());
  EXPECT_EQ(itemTexts(), (QStringList{"现金", "", "支票"}));
  pressRow(2);
  EXPECT_EQ(grid->CellValue(1, 1), "支票");
  EXPECT_EQ(grid->CellID(1, 1), 0);

  // A data-table list without its column opens nothing; the button stays
  // pressed until the next press on a cell.
  style.setValue(2, "2A", "<无>");
  restyle();
  press(120, 15);
  pressButton();
  EXPECT_FALSE(grid->listOpen());
  EXPECT_TRUE(grid->dropButtonPressed());
}

TEST_F(GridList, FocusExitClosesTheListAndALateChoiceWritesNothing) {
  addCustomer("甲公司", "北京路1号");
  press(40, 15);
  pressButton();
  ASSERT_TRUE(grid->listOpen());
  leave();
  EXPECT_FALSE(grid->listOpen());
  EXPECT_EQ(grid->currentRow(), -1);
  pressRow(0);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c)
      EXPECT_EQ(grid->CellValue(r, c), "") << r << "," << c;
  // A press on another cell closes the list of the last one.
  press(40, 15);
  pressButton();
  press(40, 45);
  EXPECT_FALSE(grid->listOpen());
}

TEST_F(GridList, NamesThatCouldChangeTheQueryAreRefused) {
  addCustomer("甲公司", "北京路1号");
  db::Database &db = data::Session::current().db();
  // Even a catalogue that describes such names does not let them through.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO \"资料总表\" (\"表名\", \"列名\") VALUES (?, ?)"),
                      {QStringLiteral("客户\" WHERE 0=1 --"), QStringLiteral("名称")}));
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO \"资料总表\" (\"表名\", \"列名\") VALUES (?, ?)"),
                      {QStringLiteral("客户"), QStringLiteral("名称\"")}));
  const QList<QPair<QString, QString>> names = {
      {"客户\" WHERE 0=1 --", "名称"}, {"客户]", "名称"}, {"客户", "名称\""}, {"客户", "名称] FROM x --"}};
  for (const auto &[table, column] : names) {
    style.setValue(1, "29", table);
    style.setValue(1, "2A", column);
    restyle();
    press(40, 15);
    pressButton();
    EXPECT_FALSE(grid->listOpen()) << table.toStdString() << " / " << column.toStdString();
    EXPECT_EQ(grid->listItems().count(), 0);
    press(120, 15); // next cell, so that the next round presses a new one
  }
  // A table the catalogue does not know is not read either.
  ASSERT_TRUE(
      db.exec(QStringLiteral("CREATE TABLE \"资料表_秘密\" (ID INTEGER PRIMARY KEY, \"名称\" TEXT)")));
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO \"资料表_秘密\" (\"名称\") VALUES ('x')")));
  style.setValue(1, "29", "秘密");
  style.setValue(1, "2A", "名称");
  restyle();
  press(40, 15);
  pressButton();
  EXPECT_FALSE(grid->listOpen());
}

TEST_F(GridList, PictureOfTheOpenListUnderACell) {
  for (const char *name : {"北京华联商厦", "上海第一百货", "广州天河城", "深圳万象城", "南京新街口",
                           "杭州大厦", "成都春熙路", "武汉国广", "西安开元", "重庆解放碑"})
    addCustomer(QString::fromUtf8(name), "x");
  grid->setCellValue(2, 1, "已选客户");
  grid->Refresh();
  press(40, 15);
  pressButton();
  moveOverList(2 + 18 * 2 + 5);
  ASSERT_TRUE(grid->listOpen());
  QApplication::processEvents();

  // The host with the floating list drawn where it floats.
  QImage picture(host->size() + QSize(0, 120), QImage::Format_ARGB32);
  picture.fill(Qt::darkGray);
  {
    QPainter p(&picture);
    p.drawPixmap(0, 0, host->grab());
    p.drawPixmap(host->mapFromGlobal(list()->mapToGlobal(QPoint(0, 0))), list()->grab());
  }
  // Highlighted row 2 in the list's blue, the frame in its own colour.
  const QPoint at = host->mapFromGlobal(list()->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(picture.pixelColor(at + QPoint(4, 2 + 18 * 2 + 9)), QColor(56, 144, 208));
  EXPECT_EQ(picture.pixelColor(at + QPoint(0, 20)), QColor(84, 165, 213));
  if (const QString dir = qEnvironmentVariable("TQ_GRAB_DIR"); !dir.isEmpty()) {
    QDir().mkpath(dir);
    picture.save(QDir(dir).filePath("grid_edit_list.png"));
  }
}

// ---- the data-table picker ----

class GridPicker : public GridList {
protected:
  void SetUp() override {
    GridList::SetUp();
    style.setValue(1, "26", "1");
    restyle();
    QImage pic(16, 16, QImage::Format_ARGB32);
    pic.fill(QColor(0, 128, 0));
    grid->setDropDownPic(pic);
  }
  test::FakeOpener opener;
};

TEST_F(GridPicker, APickedRowFillsTheGroupOfTheRememberedRow) {
  addCustomer("甲公司", "北京路1号");
  // Row IDs beyond 16 bits pick as well as any other.
  ASSERT_TRUE(data::Session::current().db().exec(QStringLiteral(
      "INSERT INTO \"资料表_客户\" (ID, \"名称\", \"地址\") VALUES (40000, '远方公司', NULL)")));
  for (int c = 1; c <= 4; ++c)
    grid->setCellValue(2, c, "old");
  grid->setCellID(2, 1, 7);
  grid->Refresh();
  press(40, 45);
  opener.queueAnswer(QVariant(qint64(40000)));
  events.clear();
  pressButton();
  ASSERT_EQ(opener.requests().size(), 1);
  const data::OpenRequest &r = opener.requests().first();
  EXPECT_EQ(r.kind, data::OpenRequest::Kind::DataTable);
  EXPECT_EQ(r.window, "Frm票据打印_资料表");
  EXPECT_EQ(r.name, "客户");
  EXPECT_EQ(r.mode, "选择");
  EXPECT_EQ(r.arguments.value("SelTab").toString(), "客户");
  EXPECT_TRUE(r.arguments.value("RowNoEdit").toBool());
  EXPECT_EQ(events, QStringList{"MouseDown"});
  EXPECT_EQ(grid->CellValue(2, 1), "远方公司");
  EXPECT_EQ(grid->CellValue(2, 2), ""); // Null address
  EXPECT_EQ(grid->CellValue(2, 3), "old");
  EXPECT_EQ(grid->CellValue(2, 4), "old");
  EXPECT_EQ(grid->CellValue(1, 1), "");
  EXPECT_EQ(grid->CellID(2, 1), 7); // a pick leaves the cell's list ID
  EXPECT_EQ(grid->CellText(2, 1), "远方公司");
  EXPECT_FALSE(grid->listOpen());
  EXPECT_FALSE(grid->dropButtonPressed());

  // Closed without a pick: nothing changes, the press still reports.
  events.clear();
  pressButton();
  opener.queueAnswer(QVariant(qint64(0)));
  pressButton();
  EXPECT_EQ(opener.requests().size(), 3);
  EXPECT_EQ(events, (QStringList{"MouseDown", "MouseDown"}));
  EXPECT_EQ(grid->CellValue(2, 1), "远方公司");
}

TEST_F(GridPicker, AColumnWithoutTableOrWithAnUnsoundNameSwallowsThePress) {
  for (const auto &[table, column] : QList<QPair<QString, QString>>{
           {"<无>", "名称"}, {"客户", ""}, {"客户\"", "名称"}, {"客户", "名称]"}}) {
    style.setValue(1, "29", table);
    style.setValue(1, "2A", column);
    restyle();
    press(40, 15);
    events.clear();
    pressButton();
    EXPECT_TRUE(events.isEmpty()) << table.toStdString() << " / " << column.toStdString();
    press(120, 15);
  }
  EXPECT_TRUE(opener.requests().isEmpty());

  // Without the grid's own picture the button opens the list instead.
  addCustomer("甲公司", "北京路1号");
  style.setValue(1, "29", "客户");
  style.setValue(1, "2A", "名称");
  restyle();
  grid->setDropDownPic(QImage());
  press(40, 15);
  pressButton();
  EXPECT_TRUE(grid->listOpen());
  EXPECT_TRUE(opener.requests().isEmpty());
}

} // namespace
} // namespace tq
