// The designer window: its page, rulers, element list and selection,
// the Delete key and the question on closing.
#include "data/opener.h"
#include "designer/designer_windows.h"
#include "designer/frame/designer_commands.h"
#include "designer/frame/frm_bill_designer.h"
#include "designer/frame/rulers.h"
#include "designer_fixture.h"
#include "elements/sframe.h"
#include "elements/text/combo_box.h"
#include "elements/text/combo_parts.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/property_grid.h"
#include "platform/controls/task_panel.h"
#include "support/grab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tq::designer {
namespace {

// Adds helpers for the element list and the selection. In a record, SelState is 0 for the current
// element, 1 for another selected one and -1 for one not selected.
class DesignerWindowTest : public test::OpenDesignerFixture {
protected:
  // Entry 0 is <无>, so the element at index i of CtlList stands at entry i + 1 here.
  QStringList comboItems() const {
    QStringList out;
    for (int i = 0; i < designer->comboBox1()->ListCount(); ++i)
      out << designer->comboBox1()->List(i);
    return out;
  }
  // Writes the records only; frames, list and task panel follow when RefreshSelection runs.
  // Records not named keep their state: select({0, 2}, 0) sets record 0 to 0 and record 2 to 1,
  // and leaves record 1 alone.
  void select(std::initializer_list<int> indexes, int current) {
    for (int i : indexes)
      designer->CtlList[i].SelState = i == current ? 0 : 1;
  }
};

TEST_F(DesignerWindowTest, BlankPageOpensWithItsCanvasRulersAndElementList) {
  addBlankTemplate(QStringLiteral("进账单"));
  add(element(QStringLiteral("进账单"), QStringLiteral("收款人"), QStringLiteral("标签"), 40, 60, 200, 24));
  add(element(QStringLiteral("进账单"), QStringLiteral("金额"), QStringLiteral("金额明细"), 40, 100, 300,
              40));
  add(element(QStringLiteral("进账单"), QStringLiteral("日期"), QStringLiteral("日期"), 400, 60, 260, 24));
  open(QStringLiteral("进账单"));

  EXPECT_EQ(designer->windowTitle(), QStringLiteral("票据设计 - 进账单"));
  EXPECT_TRUE(designer->mainPic()->isVisibleTo(designer));
  // 210 by 297 millimetres at 4 pixels each gives 840 by 1188. A margin of 19 on both sides then
  // makes the scrolled widget 840 + 38 = 878 wide and 1188 + 38 = 1226 high.
  EXPECT_EQ(designer->backPic()->geometry(), QRect(19, 19, 840, 1188));
  EXPECT_EQ(designer->sFrame1()->geometry(), QRect(19, 19, 840, 1188));
  EXPECT_EQ(designer->resizer1()->widget()->size(), QSize(878, 1226));
  EXPECT_EQ(designer->RulerUnit, 4);
  EXPECT_EQ(designer->MouseMode, QStringLiteral("Arrow"));
  EXPECT_EQ(designer->backPic()->backColor(), QColor(0xFF, 0xFF, 0xF0));
  // Only the page is paper: its margin is drawn as the desk around it.
  const QImage surface = designer->resizer1()->widget()->grab().toImage();
  // The first point lies inside the 19-pixel margin, the second five rows below the page's bottom
  // right corner, and the third two pixels inside the page.
  EXPECT_EQ(QColor(surface.pixel(5, 5)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(surface.pixel(19 + 839, 19 + 1187 + 5)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(surface.pixel(19 + 2, 19 + 2)), QColor(0xFF, 0xFF, 0xF0));
  // Panes: the element list over the right end of the top ruler, the grid below it.
  const int w = designer->mainPic()->width();
  EXPECT_EQ(designer->comboBox1()->geometry(), QRect(w - 251, 0, 251, 24));
  EXPECT_EQ(designer->propertyGrid1()->geometry().left(), w - 250);
  // The scroll area starts after 24 pixels of ruler and ends at 24 + w - 275 = w - 251, just where
  // the element list begins.
  EXPECT_EQ(designer->resizer1()->geometry(), QRect(24, 24, w - 275, designer->mainPic()->height() - 24));

  EXPECT_EQ(comboItems(), (QStringList{QStringLiteral("<无>"), QStringLiteral("收款人"),
                                       QStringLiteral("金额"), QStringLiteral("日期")}));
  EXPECT_EQ(designer->comboBox1()->Text(), QStringLiteral("<无>"));
  ASSERT_EQ(designer->CtlCount, 3);
  // Records and controls carry the element's name with _Name added, while the list shows it bare.
  // control() is asked with the long form.
  EXPECT_EQ(designer->CtlList[1].Name, QStringLiteral("金额_Name"));
  EXPECT_EQ(designer->CtlList[1].Kind, QStringLiteral("金额明细"));
  EXPECT_EQ((QList<int>{designer->CtlList[1].Left, designer->CtlList[1].Top, designer->CtlList[1].Width,
                        designer->CtlList[1].Height}),
            (QList<int>{40, 100, 300, 40}));
  EXPECT_EQ(designer->CtlList[1].SelState, -1);
  ASSERT_NE(designer->control(QStringLiteral("日期_Name")), nullptr);
  EXPECT_EQ(designer->control(QStringLiteral("日期_Name"))->geometry(), QRect(400, 60, 260, 24));
  EXPECT_TRUE(ui->messages().empty());

  // A second activation builds nothing again.
  const int controls = int(designer->backPic()->children().size());
  // Activation can come many times in a window's life. The number of child objects on the page
  // would grow if elements were built again.
  designer->Activate();
  EXPECT_EQ(int(designer->backPic()->children().size()), controls);

  // The rulers follow the scroll; a resize scrolls back and redraws them.
  designer->resizer1()->verticalScrollBar()->setValue(100);
  // This ruler moves with the vertical bar: scrolling by 100 takes it from 24 to -76. The resize
  // below must return both the bar and the ruler, or the marks would no longer match the page.
  EXPECT_EQ(designer->picRulerH()->y(), 24 - 100);
  designer->resize(1100, 700);
  EXPECT_EQ(designer->resizer1()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(designer->picRulerH()->y(), 24);
  test::grabWidget(designer, QStringLiteral("designer_blank_page"));
}

TEST_F(DesignerWindowTest, PictureBackgroundIsStretchedToTheZoomedCanvas) {
  addPictureTemplate(QStringLiteral("转账支票"), 1000, 600, 50);
  add(element(QStringLiteral("转账支票"), QStringLiteral("出票日期"), QStringLiteral("日期"), 60, 40, 240,
              24));
  auto line = element(QStringLiteral("转账支票"), QStringLiteral("分隔线"), QStringLiteral("直线"), 20, 200,
                      480, 200);
  add(line);
  auto payee = element(QStringLiteral("转账支票"), QStringLiteral("收款人"), QStringLiteral("编辑框"), 60, 80,
                       300, 24);
  add(payee);
  add(element(QStringLiteral("转账支票"), QStringLiteral("金额"), QStringLiteral("金额明细"), 260, 120, 220,
              40));
  open(QStringLiteral("转账支票"));

  // 1000 by 600 at zoom 50 is 500 by 300. A picture page has a margin of 24, not the 19 of a blank
  // one, so the widget is 500 + 48 by 300 + 48, and its ruler unit is 5, not 4.
  EXPECT_EQ(designer->backPic()->geometry(), QRect(24, 24, 500, 300));
  EXPECT_EQ(designer->resizer1()->widget()->size(), QSize(548, 348));
  EXPECT_EQ(designer->RulerUnit, 5);
  EXPECT_EQ(designer->backPic()->drawing().size(), QSize(500, 300));
  // The form's border, scaled to half, lies at 10 pixels from the edge.
  const QImage page = designer->backPic()->drawing().toImage();
  // Page point (250, 150) is (500, 300) in the full picture, bare paper between the rules at 280
  // and 360. Point (10, 150) is on the left border; scaling may blend its 0x9C red with the paper,
  // so only a value clearly darker than paper is required.
  EXPECT_EQ(page.pixelColor(250, 150).red(), 0xF4);
  EXPECT_LT(page.pixelColor(10, 150).red(), 0xD0);
  // A line's record holds its ends as drawn.
  EXPECT_EQ(designer->CtlList[1].IsLine, -1);
  // 480 is the x of the line's far end. Were it a length, a line starting at 20 would give 460.
  EXPECT_EQ(designer->CtlList[1].Width, 480);
  test::grabWidget(designer, QStringLiteral("designer_picture_background"));
}

TEST_F(DesignerWindowTest, APictureFileIsDrawnWhileItExistsAndOtherwiseNothingIsSaid) {
  const QString file = folder.write(QStringLiteral("背景.png"), formPicture(400, 200));
  // Two rounds with the same header apart from the path: the first file exists and the second was
  // never written. The page takes its size from the header, so it is 400 by 200 both times.
  for (const QString &path : {file, folder.file(QStringLiteral("不在了.png"))}) {
    data::TemplateHeader h;
    h.name = QStringLiteral("文件背景");
    h.embedded = false;
    h.filePath = path;
    h.pixelWidth = 400;
    h.pixelHeight = 200;
    h.backgroundZoom = 100;
    ASSERT_TRUE(h.save(db()));
    open(QStringLiteral("文件背景"));
    EXPECT_EQ(designer->backPic()->size(), QSize(400, 200));
    // The drawing is null in the second round only, and no message tells the user about it.
    EXPECT_EQ(designer->backPic()->drawing().isNull(), path != file) << path.toStdString();
    EXPECT_TRUE(ui->messages().empty());
    // open() replaces the pointer without deleting, and TearDown deletes just the window it holds
    // last, so each round clears up its own.
    delete designer.data();
  }
}

TEST_F(DesignerWindowTest, NullZoomAndNullBlankFlagOpenAsAPictureAtFullSize) {
  addPictureTemplate(QStringLiteral("旧模板"), 1000, 600, 50);
  // NULL is written straight to the table, after a header saved with zoom 50. A canvas of 1000 by
  // 600 then shows that a missing zoom counts as 100, and the ruler unit of 5 that a missing blank
  // flag means a picture.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 票据模板表 SET 缩放背景 = NULL, 空白背景 = NULL")));
  open(QStringLiteral("旧模板"));
  EXPECT_EQ(designer->RulerUnit, 5);
  EXPECT_EQ(designer->backPic()->geometry(), QRect(24, 24, 1000, 600));
  // The expected 50 is 74 less the page's offset of 24, with no scaling, so the ruler must treat
  // the missing zoom as 100 as well.
  EXPECT_EQ(rulerLabel(74, designer->RulerUnit, designer->RsHead.backgroundZoom), 50);
}

TEST_F(DesignerWindowTest, ATemplateWithoutElementsHasOnlyTheNoneItem) {
  addBlankTemplate(QStringLiteral("空白"));
  open(QStringLiteral("空白"));
  EXPECT_EQ(designer->CtlCount, 0);
  // The array keeps one record even with no elements. CtlCount, not the array's size, says how
  // many elements there are.
  EXPECT_EQ(designer->CtlList.size(), 1);
  EXPECT_EQ(comboItems(), QStringList{QStringLiteral("<无>")});
  EXPECT_EQ(designer->CurCtl, nullptr);
}

TEST_F(DesignerWindowTest, ASmallWindowLeavesThePanesThatDoNotFit) {
  addBlankTemplate(QStringLiteral("小窗"));
  open(QStringLiteral("小窗"));
  const QRect main = designer->mainPic()->geometry(), scroll = designer->resizer1()->geometry();
  // The main pane starts at 84 and leaves 3 pixels below it, so under 84 + 3 = 87 no height
  // remains for it.
  designer->resize(600, 80); // below 87 pixels inside: nothing moves
  QCoreApplication::processEvents();
  EXPECT_EQ(designer->mainPic()->geometry(), main);
  // The main pane gets 250 - 3 = 247 by 400 - 84 - 3 = 313. The scroll area would need a width of
  // 247 - 275, which is negative, so it keeps its old geometry.
  designer->resize(250, 400); // too narrow for the scroll area: the main pane only
  QCoreApplication::processEvents();
  EXPECT_EQ(designer->mainPic()->geometry(), QRect(0, 84, 247, 313));
  EXPECT_EQ(designer->resizer1()->geometry(), scroll);
}

TEST_F(DesignerWindowTest, ZOrderOfTheRowsSetsTheStacking) {
  addBlankTemplate(QStringLiteral("叠放"));
  auto a = element(QStringLiteral("叠放"), QStringLiteral("A"), QStringLiteral("标签"), 10, 10, 100, 30);
  auto b = element(QStringLiteral("叠放"), QStringLiteral("B"), QStringLiteral("标签"), 20, 20, 100, 30);
  auto c = element(QStringLiteral("叠放"), QStringLiteral("C"), QStringLiteral("标签"), 30, 30, 100, 30);
  a.zOrder = 1; // sent to the back
  c.zOrder = 0; // brought to the front
  add(a);
  add(b);
  add(c);
  open(QStringLiteral("叠放"));
  QList<QString> order; // bottom to top
  // Qt's raise() and lower() move a widget within its parent's child list, so that list can be
  // read as the stacking order. The name test skips children that are not elements.
  for (QObject *o : designer->backPic()->children())
    if (o->objectName().endsWith(QStringLiteral("_Name")))
      order << o->objectName();
  EXPECT_EQ(order,
            (QList<QString>{QStringLiteral("A_Name"), QStringLiteral("B_Name"), QStringLiteral("C_Name")}));
  EXPECT_EQ(designer->CtlList[0].ZOrder, 1);
}

// Choosing a name in the list makes that element current and the selection
// alone, as its frame shows: delete, arrange and the other commands that work
// on the selection then act on it, not on elements selected before and no
// longer framed.
TEST_F(DesignerWindowTest, ChoosingANameMakesItCurrentAndTheSelectionAlone) {
  addBlankTemplate(QStringLiteral("选择"));
  add(element(QStringLiteral("选择"), QStringLiteral("A"), QStringLiteral("标签"), 10, 10, 100, 30));
  add(element(QStringLiteral("选择"), QStringLiteral("L"), QStringLiteral("直线"), 300, 20, 100, 90));
  add(element(QStringLiteral("选择"), QStringLiteral("C"), QStringLiteral("编辑框"), 30, 60, 100, 30));
  open(QStringLiteral("选择"));

  // Elements A and C are selected with A current; the line between them in the records is left
  // out.
  select({0, 2}, 0);
  designer->RefreshSelection(); // several: the task panel shows, the list shows <无>
  EXPECT_FALSE(designer->taskPanel1()->isHidden());
  EXPECT_EQ(designer->comboBox1()->Text(), QStringLiteral("<无>"));
  EXPECT_EQ(designer->CtlList[2].SelState, 1); // kept, since the task panel is up
  // One item per record, selected or not, so items share their index with CtlList. FrameStyle
  // repeats SelState: -1 for the line and 1 for C.
  ASSERT_EQ(designer->sFrame1()->items().size(), 3);
  EXPECT_EQ(designer->sFrame1()->items()[1].FrameStyle, -1);
  EXPECT_EQ(designer->sFrame1()->items()[2].FrameStyle, 1);
  for (int i : {0, 2}) {
    // Checks the first handle of both selected elements on the painted frame layer, not just in
    // the item list.
    const SFrame::Box h = SFrame::handleBoxes(designer->sFrame1()->items()[i]).first();
    EXPECT_TRUE(designer->sFrame1()->isPainted(h.l, h.t)) << i;
  }
  test::grabWidget(designer, QStringLiteral("designer_two_selected"));

  // Entry 2 is record 1, the line, because <无> takes entry 0.
  designer->comboBox1()->setListIndex(2); // the line, by name
  EXPECT_EQ(designer->CurCtl, designer->control(QStringLiteral("L_Name")));
  EXPECT_TRUE(designer->taskPanel1()->isHidden());
  // Choosing by name hands the frame layer a single item, unlike the one item per record above.
  ASSERT_EQ(designer->sFrame1()->items().size(), 1);
  const SFrame::FrameItem f = designer->sFrame1()->items()[0];
  EXPECT_TRUE(f.LineStyle);
  // The frame keeps the line's two ends as stored, (300, 20) and (100, 90); 100 and 90 are not a
  // width and height.
  EXPECT_EQ((QList<int>{f.FrameStyle, f.Left, f.Top, f.Width, f.Height}), (QList<int>{0, 300, 20, 100, 90}));
  EXPECT_EQ((QList<int>{designer->CtlList[0].SelState, designer->CtlList[1].SelState,
                        designer->CtlList[2].SelState}),
            (QList<int>{-1, 0, -1}));
  // Redraws from the records alone. If the choice had changed just the picture, A and C would be
  // framed again here, and the delete command would act on them.
  designer->DrawSelFrames(); // the records' selection: the line alone still
  ASSERT_EQ(designer->sFrame1()->items().size(), 3);
  EXPECT_EQ(designer->sFrame1()->items()[0].FrameStyle, -1);
  EXPECT_EQ(designer->sFrame1()->items()[1].FrameStyle, 0);
  EXPECT_EQ(designer->sFrame1()->items()[2].FrameStyle, -1);
  // The delete command removes what is framed.
  ui->answer(MsgAnswer::Ok);
  // The reply is queued beforehand because the command asks its question and waits for the answer
  // inside this call.
  designer->commands()->CommandBars_Execute(QStringLiteral("删除"));
  EXPECT_EQ(designer->control(QStringLiteral("L_Name")), nullptr);
  EXPECT_NE(designer->control(QStringLiteral("A_Name")), nullptr);
  EXPECT_NE(designer->control(QStringLiteral("C_Name")), nullptr);

  // <无> with no task panel and no pressed button clears the selection.
  select({0, 1}, 0);
  // The line is gone by now, so the records are A at 0 and C at 1. Entry 0 must drop both from the
  // selection.
  designer->comboBox1()->setListIndex(0);
  EXPECT_EQ(designer->CurCtl, nullptr);
  EXPECT_EQ(designer->CtlList[0].SelState, -1);
  EXPECT_EQ(designer->CtlList[1].SelState, -1);

  // One selected element becomes current through the list.
  select({1}, 1);
  // The other direction: the records are set first, and the list and CurCtl follow. A single
  // selected element is named in the list, where several show <无>.
  designer->RefreshSelection();
  EXPECT_EQ(designer->comboBox1()->Text(), QStringLiteral("C"));
  EXPECT_EQ(designer->CurCtl, designer->control(QStringLiteral("C_Name")));
  EXPECT_EQ(designer->CtlList[1].SelState, 0);
}

TEST_F(DesignerWindowTest, GridColumnWidthFollowsAResizeOfItsLastColumnOnly) {
  // Entries read column;number:width. Only the 3;1 entry grows, from 80 to 90; 3;2:5 belongs to
  // the same column but is not the width, and stays.
  EXPECT_EQ(widenLastColumn(QStringLiteral("1;1:80|2;1:80|3;2:5|3;1:80"), 3, 10),
            QStringLiteral("1;1:80|2;1:80|3;2:5|3;1:90"));
  // A width that is not a number counts as 0, so adding 10 gives 10.
  EXPECT_EQ(widenLastColumn(QStringLiteral("1;1:80|3;1:abc"), 3, 10), QStringLiteral("1;1:80|3;1:10"));
  // An entry that does not parse is passed through unchanged, and fractions survive: 20 - 5.5 =
  // 14.5.
  EXPECT_EQ(widenLastColumn(QStringLiteral("broken|3;1:20"), 3, -5.5), QStringLiteral("broken|3;1:14.5"));

  addBlankTemplate(QStringLiteral("表格"));
  add(element(QStringLiteral("表格"), QStringLiteral("明细"), QStringLiteral("表格"), 10, 10, 240, 90));
  add(element(QStringLiteral("表格"), QStringLiteral("A"), QStringLiteral("标签"), 10, 200, 100, 30));
  open(QStringLiteral("表格"));
  // The grid keeps its column text in the ColStyle property. It starts from the three columns of
  // 80 that element() gives a 表格.
  designer->AdjustGridColWidth(0, 10);
  EXPECT_EQ(designer->control(QStringLiteral("明细_Name"))->property("ColStyle").toString(),
            QStringLiteral("1;1:80|2;1:80|3;1:90"));
  // An element of another kind must not even acquire the property, hence the comparison with an
  // invalid QVariant.
  designer->AdjustGridColWidth(1, 10); // not a grid: nothing
  EXPECT_EQ(designer->control(QStringLiteral("A_Name"))->property("ColStyle"), QVariant());
}

TEST_F(DesignerWindowTest, AMalformedRowIsNamedAndTheRestOpens) {
  addBlankTemplate(QStringLiteral("坏行"));
  auto bad =
      element(QStringLiteral("坏行"), QStringLiteral("坏标签"), QStringLiteral("标签"), 10, 10, 100, 30);
  // mt[0] is setting 1, which the message reports as MT1.
  bad.mt[0] = QStringLiteral("abc");
  add(bad);
  add(element(QStringLiteral("坏行"), QStringLiteral("好标签"), QStringLiteral("标签"), 10, 60, 100, 30));
  // SQL puts text into a numeric column, which SQLite accepts; the int field of the element row
  // could not carry it.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET M宽度 = 'wide' WHERE 控件名称 = '好标签'")));
  // Queued before opening, since the message appears while the window loads.
  ui->answer(MsgAnswer::Ok);
  open(QStringLiteral("坏行"));
  // Both bad rows share one message, each named with its faulty column, so the user is not stopped
  // once per row.
  ASSERT_EQ(ui->messages().size(), 1u);
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_TRUE(ui->lastMessage().text.contains(QStringLiteral("坏标签（MT1）")));
  EXPECT_TRUE(ui->lastMessage().text.contains(QStringLiteral("好标签（M宽度）")));
  EXPECT_EQ(designer->CtlCount, 2);
  // The row with the unreadable width is still loaded, with 0 in place of that width.
  EXPECT_EQ(designer->CtlList[1].Width, 0);
}

TEST_F(DesignerWindowTest, DeleteKeyActsOnlyOnTheCanvasAndAfterTheRight) {
  addBlankTemplate(QStringLiteral("删除"));
  add(element(QStringLiteral("删除"), QStringLiteral("A"), QStringLiteral("标签"), 10, 10, 100, 30));
  open(QStringLiteral("删除"));
  designer->show();
  // Keyboard focus is given only within an active window; without this focusWidget() could be
  // null.
  QApplication::setActiveWindow(designer);
  int deletes = 0;
  // Replaces the deletion itself with a counter, so the test sees when the key gets through while
  // the element stays in place.
  designer->deleteCtls = [&] { ++deletes; };

  // Typing in the element list leaves the elements alone.
  designer->comboBox1()->textBox()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 0);

  designer->backPic()->setFocus();
  // The same key as before, sent to whatever has the focus; only the focus has moved, from the
  // list's text box to the page.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);

  // The right is withdrawn while the window is open, so the next press must look it up again and
  // not rely on what held at opening.
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据设计_删除 = 0 WHERE 用户名称 = '系统管理员'")));
  ui->answer(MsgAnswer::Ok);
  // Calls the handler directly with the code for Delete. It returns true although nothing is
  // deleted: the key is dealt with by the refusal message, and the counter stays at 1.
  EXPECT_TRUE(designer->KeyDown(46, 0));
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"删除\"权限！"));
}

// A click on a task-panel item (a command on the selection) leaves Delete
// working on the elements; typing in the element list still never deletes.
TEST_F(DesignerWindowTest, DeleteKeyActsAfterATaskPanelCommand) {
  addBlankTemplate(QStringLiteral("面板"));
  add(element(QStringLiteral("面板"), QStringLiteral("A"), QStringLiteral("标签"), 10, 10, 100, 30));
  add(element(QStringLiteral("面板"), QStringLiteral("B"), QStringLiteral("标签"), 10, 60, 100, 30));
  open(QStringLiteral("面板"));
  QApplication::setActiveWindow(designer);
  int deletes = 0;
  designer->deleteCtls = [&] { ++deletes; };
  select({0, 1}, 0);
  // With two elements selected this brings up the task panel, which the click below needs.
  designer->RefreshSelection();
  ASSERT_TRUE(designer->taskPanel1()->isVisible());
  // Takes the first item of the first group; which command it is does not matter, only that the
  // click moves the focus into the panel.
  QAbstractButton *item = designer->taskPanel1()->itemButton(
      designer->taskPanel1()->itemIds(designer->taskPanel1()->groupIds().first()).first());
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(item, Qt::LeftButton);
  // Makes sure the press really starts from inside the panel; otherwise the count below would
  // prove nothing about it.
  ASSERT_TRUE(designer->taskPanel1()->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);

  designer->comboBox1()->textBox()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
}

// Starts each test with the designer open on a template of one element whose left edge is stored
// as 10, so a changed or untouched value is easy to tell.
class DesignerCloseTest : public DesignerWindowTest {
protected:
  void SetUp() override {
    DesignerWindowTest::SetUp();
    addBlankTemplate(QStringLiteral("关闭"));
    // The row must be stored before the window opens, because the window works on the rows it
    // loads. The id is kept for reading that row back later.
    id = add(element(QStringLiteral("关闭"), QStringLiteral("A"), QStringLiteral("标签"), 10, 10, 100, 30));
    open(QStringLiteral("关闭"));
  }
  // An edit of the first row, pending in the batch.
  void editLeft(int left) {
    // Changes the loaded row set, not the table. Modified is set by hand because this bypasses the
    // window's own editing; without it, closing would not ask.
    ASSERT_TRUE(designer->RsCtl.setValue(0, designer->RsCtl.fieldIndex(QStringLiteral("M左边距")), left));
    designer->Modified = -1;
  }
  // Reads the database, not the pending batch, so it shows what was truly saved. The column name
  // is placed in the SQL text because a bound parameter can stand only for a value.
  QVariant stored(const QString &column) {
    return db().scalar(QStringLiteral("SELECT \"%1\" FROM 模板明细表 WHERE 模板明细ID = ?").arg(column),
                       {id});
  }
  qint64 id = 0;
};

TEST_F(DesignerCloseTest, ClosingWithoutChangesAsksNothing) {
  EXPECT_TRUE(designer->close());
  EXPECT_TRUE(ui->messages().empty());
}

TEST_F(DesignerCloseTest, CancelKeepsEverythingAndNoDropsTheChanges) {
  editLeft(77);
  ui->answer(MsgAnswer::Cancel);
  EXPECT_FALSE(designer->close());
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("是否保存对模板的更改？"));
  EXPECT_EQ(ui->lastMessage().buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Question);
  // Cancel must leave both halves of the unsaved state, the flag and the pending row, or a later
  // save would lose the edit.
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_TRUE(designer->RsCtl.hasPendingChanges());
  EXPECT_EQ(FrmBill_Designer::existing(), designer.data());

  // The second close asks again, so it needs an answer of its own. The stored 10 then shows that
  // 77 never reached the table.
  ui->answer(MsgAnswer::No);
  EXPECT_TRUE(designer->close());
  EXPECT_EQ(stored(QStringLiteral("M左边距")).toInt(), 10);
}

TEST_F(DesignerCloseTest, YesWritesTheRowInPlace) {
  editLeft(77);
  ui->answer(MsgAnswer::Yes);
  EXPECT_TRUE(designer->close());
  EXPECT_EQ(stored(QStringLiteral("M左边距")).toInt(), 77);
  // Still one row, found under its old id: the save updates and does not delete and insert.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表")).toInt(), 1); // same ID, same row
}

TEST_F(DesignerCloseTest, AFailedSaveKeepsTheWindowOpenWithItsChanges) {
  editLeft(77);
  // The record-table step ran in the same transaction and goes with it.
  designer->syncQueryTables = [this](QString *) {
    // Leaves a visible trace in the database. SQLite rolls back table creation along with the rest
    // of a transaction, so the table must be absent after the failure.
    return db().exec(QStringLiteral("CREATE TABLE 同步痕迹 (ID INTEGER)"));
  };
  // Someone else changed the row meanwhile: the batch is a conflict.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET M左边距 = 5 WHERE 模板明细ID = ?"), {id}));
  // Two boxes come up in turn: the question about saving, then the error. The answers are given in
  // that order.
  ui->answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  EXPECT_FALSE(designer->close());
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Critical);
  EXPECT_TRUE(ui->lastMessage().text.startsWith(QStringLiteral("模板未能保存：")));
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_TRUE(designer->RsCtl.hasPendingChanges());
  // The other writer's 5 stands; the batch must not overwrite it with 77.
  EXPECT_EQ(stored(QStringLiteral("M左边距")).toInt(), 5);
  EXPECT_FALSE(db().scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = '同步痕迹'")).isValid());

  // A failing record-table step writes no row either.
  designer->syncQueryTables = [](QString *error) {
    *error = QStringLiteral("列不能改名");
    // Returning false stops the save, and the text put in error becomes the end of the message
    // shown.
    return false;
  };
  // Puts back the value the row had when it was loaded, so the conflict is gone and this failure
  // comes from the record-table step alone.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET M左边距 = 10 WHERE 模板明细ID = ?"), {id}));
  ui->answer(MsgAnswer::Ok);
  EXPECT_FALSE(designer->SaveTemplate());
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("模板未能保存：列不能改名"));
  EXPECT_EQ(stored(QStringLiteral("M左边距")).toInt(), 10);
  // An empty hook is skipped. The edit is still pending after two failures, so this save writes 77
  // without editing again.
  designer->syncQueryTables = nullptr;
  EXPECT_TRUE(designer->SaveTemplate());
  EXPECT_EQ(stored(QStringLiteral("M左边距")).toInt(), 77);
}

TEST_F(DesignerWindowTest, OpeningASecondTemplateClosesTheFirstAfterItsQuestion) {
  addBlankTemplate(QStringLiteral("甲"));
  addBlankTemplate(QStringLiteral("乙"));
  add(element(QStringLiteral("乙"), QStringLiteral("B"), QStringLiteral("标签"), 10, 10, 100, 30));
  // Registers the designer with the opener, which the tests using open() from the fixture do not
  // need.
  registerDesignerWindows();
  data::Opener &opener = data::Opener::instance();
  const auto request = [](const QString &name) {
    return data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据设计"), QStringLiteral("票据设计"),
                                          name);
  };
  ASSERT_EQ(opener.open(request(QStringLiteral("甲"))), QVariant(true));
  QPointer<FrmBill_Designer> first = FrmBill_Designer::existing();
  ASSERT_NE(first, nullptr);
  // No row is changed; the flag alone is enough to make the window ask before it gives way.
  first->Modified = -1;

  ui->answer(MsgAnswer::Cancel); // keep the first
  // The refusal travels back through the opener as false, and the first window remains the
  // existing one.
  EXPECT_EQ(opener.open(request(QStringLiteral("乙"))), QVariant(false));
  EXPECT_EQ(FrmBill_Designer::existing(), first.data());
  EXPECT_EQ(first->TemplateName, QStringLiteral("甲"));

  ui->answer(MsgAnswer::No);
  EXPECT_EQ(opener.open(request(QStringLiteral("乙"))), QVariant(true));
  // Hands the new window to the fixture, so that TearDown deletes it.
  designer = FrmBill_Designer::existing();
  ASSERT_NE(designer, nullptr);
  EXPECT_NE(designer.data(), first.data());
  EXPECT_EQ(designer->TemplateName, QStringLiteral("乙"));
  EXPECT_EQ(designer->windowTitle(), QStringLiteral("票据设计 - 乙"));
  EXPECT_EQ(designer->CtlCount, 1);
  // A closed window is deleted through a deferred event, which Qt delivers only from an event loop
  // or when sent explicitly, as here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
}

TEST_F(DesignerWindowTest, OpensMaximisedInTheMainWindowAndAsksThroughItsFrame) {
  addPictureTemplate(QStringLiteral("子窗口"), 1000, 600, 100);
  auto date = element(QStringLiteral("子窗口"), QStringLiteral("出票日期"), QStringLiteral("日期"), 360, 130,
                      300, 28);
  // Changes setting 10 from the value element() gives a 日期. It must happen before add(), which
  // stores the row.
  date.mt[9] = QStringLiteral("上下");
  add(date);
  add(element(QStringLiteral("子窗口"), QStringLiteral("金额"), QStringLiteral("金额明细"), 560, 220, 360,
              50));
  add(element(QStringLiteral("子窗口"), QStringLiteral("用途"), QStringLiteral("下拉框"), 120, 300, 300, 28));
  add(element(QStringLiteral("子窗口"), QStringLiteral("复核"), QStringLiteral("检查框"), 120, 380, 40, 28));
  add(element(QStringLiteral("子窗口"), QStringLiteral("密码"), QStringLiteral("间隔框"), 560, 380, 300, 36));
  add(element(QStringLiteral("子窗口"), QStringLiteral("码"), QStringLiteral("二维码"), 880, 440, 90, 90));
  registerDesignerWindows();
  QMainWindow main;
  auto *area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(1280, 800);
  main.show();
  data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据设计"),
                                                       QStringLiteral("票据设计"), QStringLiteral("子窗口"));
  // The parent leads the opener to the main window's MDI area; the designer then sits inside a
  // subwindow and is not a window of its own.
  r.parent = &main;
  ASSERT_EQ(data::Opener::instance().open(r), QVariant(true));
  designer = FrmBill_Designer::existing();
  ASSERT_NE(designer, nullptr);
  auto *sub = qobject_cast<QMdiSubWindow *>(designer->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("票据设计 - 子窗口"));
  EXPECT_TRUE(designer->mainPic()->isVisible()); // shown, so built
  test::grabWidget(&main, QStringLiteral("designer_in_main_window"));

  designer->Modified = -1;
  ui->answer(MsgAnswer::Cancel);
  // The close request goes to the frame, as from its close button. It must be passed to the
  // designer's question, and on Cancel the subwindow must stay in the area.
  EXPECT_FALSE(sub->close());
  EXPECT_EQ(area->subWindowList().size(), 1);
  ui->answer(MsgAnswer::No);
  EXPECT_TRUE(sub->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Closing the frame destroys the designer with it, so the fixture's pointer is null and
  // existing() no longer returns a window.
  EXPECT_TRUE(designer.isNull());
  EXPECT_EQ(FrmBill_Designer::existing(), nullptr);
}

} // namespace
} // namespace tq::designer
