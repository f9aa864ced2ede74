// The designer's property grid in its window: built for the element the
// list names, emptied for "<无>", and the Delete key on a picture item.
#include "designer/frame/frm_bill_designer.h"
#include "designer/property_grid/picture_delete.h"
#include "designer_fixture.h"
#include "elements/text/combo_box.h"
#include "platform/controls/property_grid.h"
#include "platform/controls/task_panel.h"
#include "platform/db/recordset.h"
#include "support/grab.h"

#include <QBuffer>
#include <QPointer>
#include <QTest>
#include <QTreeView>

namespace tq::designer {
namespace {

// Drives a whole designer window over templates that a test first puts into the fixture's
// database, and checks that the element list, the property grid, the element rows and the drawn
// controls agree. A window test adds its template and elements, calls open() and then picks an
// entry in comboBox1, which fills the grid from the matching row. The helpers for the grid and the
// row values read through the window, so they need open() first, and row values come from
// whichever row of RsCtl is current. The last two tests open no window and call PictureDelete
// directly.
class PropertyGridFrameTest : public test::DesignerFixture {
protected:
  void TearDown() override {
    // The window goes before the fixture takes down what it was opened on. In a test that did not
    // call open() the pointer is null, and deleting null does nothing.
    delete designer.data();
    DesignerFixture::TearDown();
  }
  // Call this once per test, after the template and its elements are stored: a second call would
  // replace the pointer and leave the first window undeleted. A failed Load is reported but does
  // not stop the test, since gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  FrmBill_Designer *open(const QString &name) {
    designer = new FrmBill_Designer;
    EXPECT_TRUE(designer->Load(name));
    designer->resize(1200, 800);
    designer->show();
    // Lets the events queued by show() run, so the window is laid out before a test uses it.
    QCoreApplication::processEvents();
    return designer;
  }
  PropertyGridModel &grid() { return designer->propertyGrid1()->model(); }
  static QByteArray icon() {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
  }
  // Reads the current row, so the result depends on the last list choice or setPosition call, not
  // on what the grid shows.
  QVariant column(const QString &name) {
    return designer->RsCtl.value(designer->RsCtl.position(), designer->RsCtl.fieldIndex(name));
  }

  // Guarded pointer: it turns null by itself if the window is destroyed earlier, so TearDown
  // cannot delete it twice.
  QPointer<FrmBill_Designer> designer;
};

TEST_F(PropertyGridFrameTest, TheListChoosesWhatTheGridShows) {
  addBlankTemplate(QStringLiteral("支票"));
  add(element(QStringLiteral("支票"), QStringLiteral("框"), QStringLiteral("矩形"), 10, 10, 200, 80));
  add(element(QStringLiteral("支票"), QStringLiteral("勾"), QStringLiteral("检查框"), 30, 120, 20, 20));
  open(QStringLiteral("支票"));

  // Entry 0 is "<无>", so the elements start at 1 in the order they were added: 1 is 框, 2 is 勾.
  designer->comboBox1()->setListIndex(2);
  EXPECT_TRUE(designer->taskPanel1()->isHidden());
  // Categories and items count from 1; the first item of the first category holds the element's
  // name.
  EXPECT_EQ(grid().item(1, 1)->value.toString(), QStringLiteral("勾"));
  EXPECT_EQ(grid().category(2)->caption, QStringLiteral("外观"));
  EXPECT_EQ(column(QStringLiteral("控件名称")).toString(), QStringLiteral("勾"));
  designer->propertyGrid1()->selectItem(grid().findItem(QStringLiteral("字体颜色")));
  test::grabWidget(designer, QStringLiteral("designer_property_grid_check_mark"));

  designer->comboBox1()->setListIndex(1);
  EXPECT_EQ(grid().item(1, 1)->value.toString(), QStringLiteral("框"));
  EXPECT_EQ(grid().findCategory(QStringLiteral("打印"))->itemCount(), 5);

  designer->comboBox1()->setListIndex(0);
  EXPECT_EQ(grid().categoryCount(), 0);

  // The row is the one of that name, wherever the list has the name.
  designer->comboBox1()->RemoveItem(1);
  designer->comboBox1()->AddItem(QStringLiteral("框"));
  // The list now reads <无>, 勾, 框, so 框 is entry 2 while its row is still 0. Taking the row as
  // entry minus one would give 1, the row of 勾.
  designer->comboBox1()->setListIndex(2);
  EXPECT_EQ(designer->RsCtl.position(), 0);
  EXPECT_EQ(grid().category(2)->caption, QStringLiteral("位置"));
}

TEST_F(PropertyGridFrameTest, TextFieldAndGridShowTheirOwnItems) {
  addBlankTemplate(QStringLiteral("发票"));
  auto text =
      element(QStringLiteral("发票"), QStringLiteral("金额"), QStringLiteral("编辑框"), 10, 10, 150, 30);
  text.mt[0] = QStringLiteral("11");
  add(text);
  auto table =
      element(QStringLiteral("发票"), QStringLiteral("明细"), QStringLiteral("表格"), 10, 60, 300, 120);
  table.mt[0] = QStringLiteral("4");
  table.mt[1] = QStringLiteral("3");
  // Column settings are entries of the form column;code:value joined by "|". Code 1 is the width
  // and code 2 the column type, so column 3 here is 99 wide and of type 金额明细.
  table.memo =
      QStringLiteral("1;1:100|1;2:编辑框|1;15:1|1;16:#,##0.00|2;1:100|2;2:下拉框|3;1:99|3;2:金额明细");
  add(table);
  open(QStringLiteral("发票"));

  designer->comboBox1()->setListIndex(1);
  EXPECT_EQ(grid().category(1)->item(5)->name(), QStringLiteral("货币符号"));
  EXPECT_FALSE(grid().findItem(QStringLiteral("小数位数"))->hidden);
  designer->propertyGrid1()->selectItem(grid().findItem(QStringLiteral("货币符号")));
  test::grabWidget(designer->propertyGrid1(), QStringLiteral("property_grid_text_field"));

  designer->comboBox1()->setListIndex(2);
  // One choice per column, matching the 3 stored in mt[1].
  EXPECT_EQ(grid().findItem(QStringLiteral("列属性"))->choices.size(), 3u);
  EXPECT_FALSE(grid().findItem(QStringLiteral("列格式"))->hidden);
  designer->propertyGrid1()->selectItem(grid().findItem(QStringLiteral("列属性")));
  test::grabWidget(designer->propertyGrid1(), QStringLiteral("property_grid_grid"));
}

TEST_F(PropertyGridFrameTest, DeleteOnTheButtonPictureAsksThenEmptiesIt) {
  addBlankTemplate(QStringLiteral("按钮票"));
  auto e =
      element(QStringLiteral("按钮票"), QStringLiteral("打印钮"), QStringLiteral("按钮"), 10, 10, 80, 30);
  e.image = icon();
  add(e);
  open(QStringLiteral("按钮票"));
  designer->comboBox1()->setListIndex(1);
  // This pointer holds until the grid is built again. The confirmed delete rebuilds it, so the
  // check after that looks the item up by name once more.
  PropItem *picture = grid().findItem(QStringLiteral("按钮图像"));
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->picture.isNull());
  designer->propertyGrid1()->selectItem(picture);
  test::grabWidget(designer->propertyGrid1(), QStringLiteral("property_grid_button"));

  // Delete on another item does nothing and asks nothing.
  designer->propertyGrid1()->selectItem(grid().findItem(QStringLiteral("文本")));
  // 46 is the key code of Delete.
  designer->PropertyGrid1_KeyDown(46, 0);
  EXPECT_EQ(designer->Modified, 0);

  designer->propertyGrid1()->selectItem(picture);
  // The reply is set before the key because the question is asked inside the call. Cancel must
  // leave both the stored picture and Modified as they were.
  ui->answer(MsgAnswer::Cancel);
  designer->PropertyGrid1_KeyDown(46, 0);
  EXPECT_FALSE(column(QStringLiteral("MImage")).isNull());
  EXPECT_EQ(designer->Modified, 0);

  // The key as the user presses it, with the grid focused.
  ui->answer(MsgAnswer::Ok);
  designer->activateWindow();
  designer->propertyGrid1()->view()->setFocus();
  // Sent to the view as a key event, so the way from the view to the delete is covered too, which
  // the direct calls above skip.
  QTest::keyClick(designer->propertyGrid1()->view(), Qt::Key_Delete);
  EXPECT_EQ(ui->messages().back().text, QStringLiteral("确定删除按钮图像吗?"));
  EXPECT_TRUE(column(QStringLiteral("MImage")).isNull());
  // Modified is 0 for an unchanged template and -1 for a changed one.
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_TRUE(grid().findItem(QStringLiteral("按钮图像"))->picture.isNull()); // built again
  EXPECT_TRUE(designer->control(QStringLiteral("打印钮_Name"))->property("Picture").value<QImage>().isNull());
}

// Commands such as paste leave the element rows on another row than the one
// the grid shows; the Delete key still empties the picture of the element in
// the grid, not that of the row that happens to be current.
TEST_F(PropertyGridFrameTest, DeleteEmptiesThePictureOfTheElementTheGridShows) {
  addBlankTemplate(QStringLiteral("按钮票"));
  for (const char *name : {"甲钮", "乙钮"}) {
    auto e =
        element(QStringLiteral("按钮票"), QString::fromUtf8(name), QStringLiteral("按钮"), 10, 10, 80, 30);
    e.image = icon();
    add(e);
  }
  open(QStringLiteral("按钮票"));
  designer->comboBox1()->setListIndex(1);
  ASSERT_EQ(grid().item(1, 1)->value.toString(), QStringLiteral("甲钮"));
  designer->RsCtl.setPosition(1); // as a paste leaves it: on another row
  designer->propertyGrid1()->selectItem(grid().findItem(QStringLiteral("按钮图像")));
  ui->answer(MsgAnswer::Ok);
  designer->PropertyGrid1_KeyDown(46, 0);
  // The rows are read by number here, because column() would follow the current row, which was
  // moved to 1 on purpose.
  const int image = designer->RsCtl.fieldIndex(QStringLiteral("MImage"));
  EXPECT_TRUE(designer->RsCtl.value(0, image).isNull());
  EXPECT_FALSE(designer->RsCtl.value(1, image).isNull());
  EXPECT_TRUE(designer->control(QStringLiteral("甲钮_Name"))->property("Picture").value<QImage>().isNull());
  EXPECT_FALSE(designer->control(QStringLiteral("乙钮_Name"))->property("Picture").value<QImage>().isNull());
}

// A grid's column picture is emptied in place: the column's code 26 entry
// becomes 0, the row's MImage Null, and the template counts as changed.
TEST_F(PropertyGridFrameTest, DeleteOnAGridColumnPictureMarksTheTemplateChanged) {
  addBlankTemplate(QStringLiteral("表格票"));
  auto e =
      element(QStringLiteral("表格票"), QStringLiteral("明细"), QStringLiteral("表格"), 10, 10, 300, 100);
  e.image = icon();
  e.memo = QStringLiteral("1;2:下拉框|1;26:1|2;2:下拉框|2;26:1");
  add(e);
  db::Recordset rows;
  ASSERT_TRUE(rows.open(db(), QStringLiteral("SELECT * FROM 模板明细表 WHERE 票据模板名称 = ?"),
                        {QStringLiteral("表格票")}));
  PropertyGridModel grid;
  PropCategory *show = grid.addCategory(QStringLiteral("显示"));
  for (const char *c : {"  名称", "  行", "  列"})
    show->addItem(PropKind::Text, QString::fromUtf8(c), QString());
  // Names column 2 as the chosen one: its 26 entry must become 0 while the same code of column 1
  // stays 1.
  show->addItem(PropKind::Choice, QStringLiteral("  列属性"), QStringLiteral("2"));
  PropItem *picture = show->addItem(PropKind::Picture, QStringLiteral("  列按钮图像"), QString());
  // Any image that is not null will do; the last check needs one to see that the delete emptied
  // it.
  picture->picture = QImage(8, 8, QImage::Format_RGB32);
  grid.setSelectedItem(picture);

  int changed = 0;
  ui->answer(MsgAnswer::Ok);
  // The outcome InPlace means the grid was not built again, so the picture item can still be read
  // below. The change flag is returned through the pointer, from 0 to -1.
  EXPECT_EQ(PictureDelete::run(grid, rows, 0, nullptr, 46, &changed), PictureDelete::Outcome::InPlace);
  EXPECT_EQ(changed, -1);
  EXPECT_TRUE(rows.value(0, rows.fieldIndex(QStringLiteral("MImage"))).isNull());
  EXPECT_EQ(rows.value(0, rows.fieldIndex(QStringLiteral("Mmemo"))).toString(),
            QStringLiteral("1;2:下拉框|1;26:1|2;2:下拉框|2;26:0"));
  EXPECT_TRUE(picture->picture.isNull());
}

// The text "11;26:1" contains "1;26:1", so a plain text replacement would also alter column 11.
// The entry 1;1:80 shares the column but not the code and has to stay as well.
TEST(PictureDeleteColStyle, ReplacesOnlyTheEntryOfTheColumnAndCode) {
  EXPECT_EQ(PictureDelete::replaceColStyle(QStringLiteral("1;1:80|1;26:1|2;26:1|11;26:1"),
                                           QStringLiteral("1"), QStringLiteral("26"), QStringLiteral("0")),
            QStringLiteral("1;1:80|1;26:0|2;26:1|11;26:1"));
}

} // namespace
} // namespace tq::designer
