// The grid view over a recordset: a long recordset with frozen columns, cell
// kinds, whole-row selection, and sorting and filtering in memory.
#include "platform/controls/sheet_cell_delegate.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "support/grab.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tq {
namespace {

QByteArray pngOf(const QColor &color) {
  QPixmap p(24, 16);
  p.fill(Qt::white);
  QPainter painter(&p);
  painter.setBrush(color);
  painter.drawEllipse(2, 2, 19, 11);
  // Painting has to end before the pixmap is saved, so that the PNG holds the finished ellipse.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  p.save(&buffer, "PNG");
  return bytes;
}

// Column positions in the order of the CREATE TABLE below. They index the recordset, the model and
// the view alike because the fixture selects *, so a column added to the table must be added here
// at the same place.
enum Col { cID, cCode, cName, cAmount, cDate, cIssued, cState, cKind, cAction, cPicture };

class SheetRecordsetTest : public ::testing::Test {
protected:
  // The values follow from the record number i, which equals the ID in this fresh table. With
  // ORDER BY ID, recordset row r holds record r + 1, and the tests work out their expected values
  // from that. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(db.create(folder.file(QStringLiteral("a.P17")), QStringLiteral("pw")));
    ASSERT_TRUE(
        db.exec(QStringLiteral("CREATE TABLE 票据查询_支票 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 编号 TEXT, "
                               "收款人 TEXT, 金额 REAL, "
                               "出票日期 DATETEXT, 出票 TEXT, 状态 TEXT, 类别 TEXT, 操作 TEXT, 图片 BLOB)")));
    // 10,000 records in one statement.
    ASSERT_TRUE(db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO 票据查询_支票 (编号, 收款人, 金额, 出票日期, 出票, 状态, 类别, 操作) "
        "SELECT printf('NO%05d', i), '收款单位' || i, (i * 37 % 100000) / 4.0, "
        "date('2024-01-01', '+' || (i % 365) || ' days'), CASE WHEN i % 2 THEN '1' ELSE '0' END, "
        "CAST(i % 3 AS TEXT), CASE i % 3 WHEN 0 THEN '现金' WHEN 1 THEN '转账' ELSE '汇票' END, "
        "CASE WHEN i % 5 = 0 THEN NULL ELSE '详情' END FROM n")));
    // Odd IDs get a PNG and even ones keep NULL, so the picture column has both cells with data
    // and cells without.
    ASSERT_TRUE(
        db.exec(QStringLiteral("UPDATE 票据查询_支票 SET 图片 = ? WHERE ID % 2 = 1"), {pngOf(Qt::red)}));
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM 票据查询_支票 ORDER BY ID")))
        << rs.lastError().toStdString();
  }

  // Gives every column from 金额 onward a kind; ID, 编号 and 收款人 are left without a style.
  void styleColumns(SheetView &view) {
    SheetColumnStyle s;
    s.kind = SheetCellKind::Number;
    s.numberFormat = QStringLiteral("#,##0.00");
    view.setColumnStyle(cAmount, s);
    // Resetting the style between columns keeps settings such as the number format from carrying
    // over into the next one.
    s = {};
    s.kind = SheetCellKind::Date;
    view.setColumnStyle(cDate, s);
    s = {};
    s.kind = SheetCellKind::Check;
    view.setColumnStyle(cIssued, s); // "空√"
    s.glyphs = QStringLiteral("空√■");
    view.setColumnStyle(cState, s);
    s = {};
    s.kind = SheetCellKind::ComboBox;
    s.items = {QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("汇票")};
    view.setColumnStyle(cKind, s);
    s = {};
    s.kind = SheetCellKind::Button;
    s.caption = QStringLiteral("...");
    view.setColumnStyle(cAction, s);
    s = {};
    s.kind = SheetCellKind::Picture;
    QPixmap fallback(16, 16);
    fallback.fill(QColor(0x4A, 0x7E, 0xBB));
    s.picture = fallback;
    view.setColumnStyle(cPicture, s);
  }

  // The order matters on teardown: members are destroyed in reverse, so the recordset goes before
  // its database, and the folder holding the database file goes last. A view local to a test is
  // gone before all three.
  test::TempFolder folder;
  db::Database db;
  db::Recordset rs;
};

TEST_F(SheetRecordsetTest, ShowsTenThousandRecordsWithFrozenColumnsAndEveryCellKind) {
  SheetView view;
  db::RecordsetModel *model = view.showRecordset(&rs);
  ASSERT_NE(model, nullptr);
  styleColumns(view);
  view.setColumnHidden(cID, true);
  view.setFrozenColumns(3); // 编号 and 收款人; the hidden ID does not count
  view.setRowSelection();
  view.setColumnWidth(cName, 110);
  for (int c : {cIssued, cState})
    view.setColumnWidth(c, 44);
  view.setColumnWidth(cPicture, 60);
  view.resize(760, 360);
  view.show();
  ASSERT_EQ(view.shownRowCount(), 10000);
  // The frozen part is a table view of its own, found by its object name. It hides the columns
  // that are not frozen, so cAmount, the first one past the frozen set, must be hidden there.
  auto *frozen = view.findChild<QTableView *>(QStringLiteral("frozenColumns"));
  ASSERT_NE(frozen, nullptr);
  EXPECT_FALSE(frozen->isColumnHidden(cCode));
  EXPECT_FALSE(frozen->isColumnHidden(cName));
  EXPECT_TRUE(frozen->isColumnHidden(cAmount));
  test::grabWidget(&view, QStringLiteral("sheet_recordset_kinds"));

  // What the kinds show.
  const int r = 1; // record 2: 金额 74/4 = 18.5
  EXPECT_EQ(sheetCellText(*view.columnStyle(cAmount), rs.value(r, cAmount)), QStringLiteral("18.50"));
  EXPECT_EQ(sheetCellText(*view.columnStyle(cDate), rs.value(r, cDate)), QStringLiteral("2024-01-03"));
  // Row 4 is record 5, whose 操作 is NULL because 5 % 5 = 0; the caption shows even so.
  EXPECT_EQ(sheetCellText(*view.columnStyle(cAction), rs.value(4, cAction)), QStringLiteral("...")); // Null

  // A click on a check cell steps its glyph and leaves the change pending in
  // the recordset; a button cell reports its row.
  auto clickCell = [&](int row, int column) {
    const QModelIndex i = view.model()->index(row, column);
    // The cell must be scrolled into the viewport first, since the click goes to the centre of its
    // visual rectangle. Nothing is sorted or filtered in this test, so a view row is also the
    // recordset row.
    static_cast<QTableView &>(view).scrollTo(i);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(i).center());
  };
  clickCell(1, cIssued); // "0" -> "1"
  clickCell(1, cState);  // "2" -> "0"
  // Row 0 is record 1, so its state starts as 1 % 3 = 1. Only a third glyph lets it reach 2; with
  // two it would wrap to 0.
  clickCell(0, cState);  // "1" -> "2": three glyphs
  EXPECT_EQ(rs.value(1, cIssued).toString(), QStringLiteral("1"));
  EXPECT_EQ(rs.value(1, cState).toString(), QStringLiteral("0"));
  EXPECT_EQ(rs.value(0, cState).toString(), QStringLiteral("2"));
  EXPECT_TRUE(rs.hasPendingChanges());
  // Created after the clicks on the check cells, so the count covers just the click on the button
  // cell.
  QSignalSpy buttons(&view, &SheetView::buttonClicked);
  clickCell(6, cAction);
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0][0].toInt(), 6);
  EXPECT_EQ(view.selectedSourceRows(), QList<int>{6}); // whole rows, one at a time
  // Writing the batch reloads the model; the frozen columns stay frozen.
  ASSERT_TRUE(model->updateBatch()) << rs.lastError().toStdString();
  EXPECT_FALSE(rs.hasPendingChanges());
  EXPECT_TRUE(frozen->isColumnHidden(cAmount));
  EXPECT_FALSE(frozen->isColumnHidden(cName));
  EXPECT_EQ(view.shownRowCount(), 10000);

  // Scrolled to the right, the frozen columns stay.
  view.verticalScrollBar()->setValue(0);
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
  EXPECT_GT(view.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(frozen->horizontalScrollBar()->value(), 0);
  test::grabWidget(&view, QStringLiteral("sheet_recordset_scrolled"));
}

TEST_F(SheetRecordsetTest, SortsAndFiltersRowsInMemory) {
  SheetView view;
  view.showRecordset(&rs);
  styleColumns(view);
  view.setRowSelection(true);
  // A pending edit survives sorting and filtering: no new query is made.
  ASSERT_TRUE(rs.setValue(9999, cName, QStringLiteral("改过的")));

  view.sortRows(cAmount, Qt::DescendingOrder);
  // The recordset keeps its own order, so each shown position goes through sourceRow before
  // rs.value is asked.
  double previous = rs.value(view.sourceRow(0), cAmount).toDouble();
  for (int shown = 1; shown < 200; ++shown) {
    const double v = rs.value(view.sourceRow(shown), cAmount).toDouble();
    ASSERT_LE(v, previous) << shown;
    previous = v;
  }
  view.sortRows(cDate); // dates in date order
  // The day offset is i % 365, so records 365, 730 and so on carry the earliest date.
  EXPECT_EQ(rs.value(view.sourceRow(0), cDate).toString(), QStringLiteral("2024-01-01"));

  const int kind = cKind;
  // The filter receives recordset rows, not shown positions, and can therefore pass them straight
  // to rs.value. It refers to locals of this test and is removed below before they go out of
  // scope.
  view.setRowFilter([&](int row) { return rs.value(row, kind).toString() == QStringLiteral("转账"); });
  EXPECT_EQ(view.shownRowCount(), 3334); // i % 3 == 1 for i in 1..10000
  for (int shown = 0; shown < view.shownRowCount(); shown += 500)
    EXPECT_EQ(rs.value(view.sourceRow(shown), cKind).toString(), QStringLiteral("转账"));
  // The date sort has not been cleared, so the first row shown is no earlier than record 730, the
  // first with both i % 365 = 0 and i % 3 = 1. A header taken from the record's place would not
  // read 1.
  EXPECT_EQ(view.model()->headerData(0, Qt::Vertical).toInt(), 1); // rows numbered as shown

  // The block spans rows 0 to 1 and every column, which makes two whole rows; selectedSourceRows
  // reports them as recordset rows.
  view.addSelectionBlock(0, 0, 1, view.model()->columnCount() - 1);
  const QList<int> selected = view.selectedSourceRows();
  ASSERT_EQ(selected.size(), 2);
  for (int row : selected)
    EXPECT_EQ(rs.value(row, cKind).toString(), QStringLiteral("转账"));

  view.clearRowFilter();
  view.clearRowSort();
  EXPECT_EQ(view.shownRowCount(), 10000);
  // With filter and sort both gone, shown positions equal recordset rows again, so the edited last
  // record is back at 9999.
  EXPECT_EQ(view.sourceRow(9999), 9999);
  EXPECT_EQ(view.model()->index(9999, cName).data().toString(), QStringLiteral("改过的"));
  EXPECT_EQ(rs.recordCount(), 10000);
}

// A stored number shows in full in every column but one with a number
// format: Qt's own display would cut 1234000.56 to "1.234e+06".
TEST_F(SheetRecordsetTest, StoredNumbersShowInFullWithoutANumberFormat) {
  const double stored[] = {1234000.56, 100000000, -0.0000125, 0.5, 999999999999.99};
  const QString shown[] = {"1234000.56", "100000000", "-0.0000125", "0.5", "999999999999.99"};
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(
        db.exec(QStringLiteral("UPDATE 票据查询_支票 SET 金额 = ? WHERE ID = ?"), {stored[i], i + 1}));
  // The fixture's recordset is reused for a narrower query. Its columns are ID, then the same
  // number three times: unstyled at 1, as text at 2 and as a button at 3. The Col values do not
  // apply to this result.
  rs.close();
  ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT ID, 金额, 金额 AS 文本, 金额 AS 按钮 FROM 票据查询_支票 "
                                         "WHERE ID <= 5 ORDER BY ID")));
  SheetView view;
  view.showRecordset(&rs);
  SheetColumnStyle text; // a text column over a number
  view.setColumnStyle(2, text);
  SheetColumnStyle button;
  button.kind = SheetCellKind::Button;
  view.setColumnStyle(3, button);
  // Asks the view's own delegate for the text, so the check covers what the cell would show and
  // not just the stored value.
  const auto *cells = qobject_cast<const SheetCellDelegate *>(view.itemDelegate());
  ASSERT_TRUE(cells);
  for (int r = 0; r < 5; ++r)
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(cells->shownText(view.model()->index(r, c)).toStdString(), shown[r].toStdString())
          << r << " " << c;
}

// The states are 0, 1 and 2. Text and numbers are both accepted, -1 and true count as 1, and a
// null, unreadable text or a number out of range such as 7 falls back to 0.
TEST(SheetCells, CheckStatesAndTexts) {
  struct Case {
    QVariant value;
    int state;
  } states[] = {{QVariant(), 0},
                {QStringLiteral("0"), 0},
                {QStringLiteral("1"), 1},
                {QStringLiteral("2"), 2},
                {-1, 1},
                {true, 1},
                {QStringLiteral("x"), 0},
                {7, 0}};
  for (const Case &c : states)
    EXPECT_EQ(sheetCheckState(c.value), c.state) << c.value.toString().toStdString();
  const QString two = QStringLiteral("空√"), three = QStringLiteral("空√■");
  // The next state is one higher and wraps to 0 at the number of glyphs: with two, 0 goes to 1 and
  // 1 to 0; with three, 1 goes to 2 and 2 to 0.
  EXPECT_EQ(nextSheetCheckState(0, two), 1);
  EXPECT_EQ(nextSheetCheckState(1, two), 0);
  EXPECT_EQ(nextSheetCheckState(1, three), 2);
  EXPECT_EQ(nextSheetCheckState(2, three), 0);
  // A glyph of two UTF-16 halves is one glyph: two glyphs step back to 0.
  EXPECT_EQ(nextSheetCheckState(1, QStringLiteral("😀√")), 0);

  SheetColumnStyle number;
  number.kind = SheetCellKind::Number;
  number.numberFormat = QStringLiteral("#,##0.00");
  EXPECT_EQ(sheetCellText(number, 1234567.5), QStringLiteral("1,234,567.50"));
  // Text that reads as a number is formatted too. 0.125 lies exactly halfway between 0.12 and 0.13
  // and is rounded up, not to the even digit.
  EXPECT_EQ(sheetCellText(number, QStringLiteral("0.125")), QStringLiteral("0.13"));
  EXPECT_EQ(sheetCellText(number, QStringLiteral("abc")), QStringLiteral("abc")); // shown as stored
  EXPECT_EQ(sheetCellText(number, QVariant()), QString());
  SheetColumnStyle date;
  date.kind = SheetCellKind::Date;
  // A date cell drops the time part of the stored text.
  EXPECT_EQ(sheetCellText(date, QStringLiteral("2024-02-29 10:00:00")), QStringLiteral("2024-02-29"));
}

} // namespace
} // namespace tq
