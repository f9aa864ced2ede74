// The nudge pad and the canvas container's scroll delta.
#include "designer/frame/designer_commands.h"
#include "designer/frame/nudge_buttons.h"
#include "designer_fixture.h"
#include "elements/sframe.h"
#include "elements/text/combo_box.h"
#include "platform/controls/property_grid.h"
#include "support/grab.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace tq::designer {
namespace {

const QString kT = QStringLiteral("微调");

// An element's place is held in several copies: the property grid's items, the recordset row, the
// designer's CtlList record, the widget and the frame. The helpers read them one by one so that a
// test can check that a nudge keeps them in step.
class NudgeButtonsTest : public test::OpenDesignerFixture {
protected:
  NudgeButtons &pad() { return *designer->commands()->nudgeButtons(); }
  // Picking the name in the element list is what makes an element current for the pad, without any
  // mouse event on the canvas.
  void choose(const QString &name) {
    designer->comboBox1()->setListIndex(designer->comboBox1()->FindItem(0, name, true));
  }
  // Items count from 1 in the order left, top, width, height. The result is null if the category
  // is not in the grid, so callers need an element selected.
  PropItem *placeItem(int n) {
    PropCategory *c = designer->propertyGrid1()->model().findCategory(QStringLiteral("位置"));
    return c ? c->item(n) : nullptr;
  }
  // This reads the designer's own recordset, so an edit that has not been saved is seen as well.
  // An unknown name gives an invalid value, which rowPlace would turn into zeros.
  QVariant value(const QString &name, const QString &column) const {
    const db::Recordset &rs = designer->RsCtl;
    for (int r = 0; r < rs.recordCount(); ++r)
      if (rs.value(r, rs.fieldIndex(QStringLiteral("控件名称"))).toString() == name)
        return rs.value(r, rs.fieldIndex(column));
    return {};
  }
  QList<int> rowPlace(const QString &name) const {
    QList<int> out;
    for (const char *c : {"M左边距", "M顶边距", "M宽度", "M高度"})
      out << value(name, QString::fromUtf8(c)).toInt();
    return out;
  }
  // The records carry the element name with "_Name" added. A missing record gives an empty list,
  // which cannot equal an expected list of four numbers.
  QList<int> record(const QString &name) const {
    for (int i = 0; i < designer->CtlCount; ++i) {
      const CtlInfo &c = designer->CtlList[i];
      if (c.Name == name + QStringLiteral("_Name"))
        return {c.Left, c.Top, c.Width, c.Height};
    }
    return {};
  }
};

TEST_F(NudgeButtonsTest, ABoxMovesOnePixelPerClickPastAnyRange) {
  addBlankTemplate(kT, 200, 297); // 800 x 1188 pixels
  auto field = element(kT, QStringLiteral("E"), QStringLiteral("编辑框"), 10, 30, 100, 22);
  // A print margin that does not match the screen position, so the test can tell that a nudge
  // leaves the print columns as they were.
  field.printLeft = 2.5;
  add(field);
  auto label = element(kT, QStringLiteral("T"), QStringLiteral("标签"), 50, 0, 60, 20);
  label.locked = 1; // a locked element moves like any other
  add(label);
  open(kT);

  // A click on the element shows the pad with the element current.
  designer->BackPic_MouseMove(0, 0, 50, 40);
  designer->BackPic_MouseDown(1, 0, 50, 40);
  designer->BackPic_MouseUp(1, 0, 50, 40);
  ASSERT_TRUE(designer->movePic()->isVisible());
  ASSERT_EQ(designer->comboBox1()->Text(), QStringLiteral("E"));
  // Cleared after the selecting click, so that the -1 checked below can come from the nudge alone.
  designer->Modified = 0;
  QTest::mouseClick(pad().btnRight(), Qt::LeftButton);
  EXPECT_EQ(placeItem(1)->value.toInt(), 11);
  EXPECT_EQ(designer->control(QStringLiteral("E_Name"))->x(), 11);
  EXPECT_EQ(rowPlace(QStringLiteral("E")), (QList<int>{11, 30, 100, 22}));
  EXPECT_EQ(record(QStringLiteral("E")), (QList<int>{11, 30, 100, 22}));
  // The width's bound follows the new left edge: 800 pixels of canvas less 11 leaves 789.
  EXPECT_EQ(placeItem(3)->spin->highest, 789.0);
  EXPECT_EQ(value(QStringLiteral("E"), QStringLiteral("p左边距")).toDouble(), 2.5);
  EXPECT_EQ(designer->sFrame1()->items()[0].Left, 11);
  EXPECT_EQ(designer->Modified, -1);
  test::grabWidget(designer, QStringLiteral("designer_nudge_pad"));

  // At the top edge: up goes to -1 and the height's bound grows past the canvas.
  choose(QStringLiteral("T"));
  pad().BtnUp_Click();
  EXPECT_EQ(placeItem(2)->value.toInt(), -1);
  EXPECT_EQ(designer->control(QStringLiteral("T_Name"))->y(), -1);
  EXPECT_EQ(rowPlace(QStringLiteral("T")), (QList<int>{50, -1, 60, 20}));
  // The height's bound is the canvas height less the top, and the top is now negative: 1188 - (-1)
  // = 1189. Ten clicks down then bring the label from -1 to 9.
  EXPECT_EQ(placeItem(4)->spin->highest, 1189.0);
  for (int i = 0; i < 10; ++i)
    pad().BtnDown_Click();
  EXPECT_EQ(rowPlace(QStringLiteral("T")), (QList<int>{50, 9, 60, 20}));
  EXPECT_EQ(record(QStringLiteral("T")), (QList<int>{50, 9, 60, 20}));
  // Only the element in the list moved.
  EXPECT_EQ(rowPlace(QStringLiteral("E")), (QList<int>{11, 30, 100, 22}));
}

// A line keeps its second end point where a box keeps width and height, so a nudge has to change
// two of the four numbers. Moving H down turns 20 into 21 at both ends; changing one end would
// tilt the line.
TEST_F(NudgeButtonsTest, ALineMovesBothEnds) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("H"), QStringLiteral("直线"), 10, 20, 110, 20));
  add(element(kT, QStringLiteral("V"), QStringLiteral("直线"), 10, 20, 10, 120));
  open(kT);
  choose(QStringLiteral("H"));
  pad().BtnDown_Click();
  EXPECT_EQ(rowPlace(QStringLiteral("H")), (QList<int>{10, 21, 110, 21}));
  EXPECT_EQ(record(QStringLiteral("H")), (QList<int>{10, 21, 110, 21}));
  EXPECT_EQ((QList<int>{placeItem(2)->value.toInt(), placeItem(4)->value.toInt()}), (QList<int>{21, 21}));
  const QWidget *h = designer->control(QStringLiteral("H_Name"));
  EXPECT_EQ((QList<int>{h->property("Y1").toInt(), h->property("Y2").toInt()}), (QList<int>{21, 21}));
  // The frame's Width and Height also hold the end point of a line, so the selection follows both
  // ends.
  const SFrame::FrameItem f = designer->sFrame1()->items()[0];
  EXPECT_EQ((QList<int>{f.Left, f.Top, f.Width, f.Height}), (QList<int>{10, 21, 110, 21}));

  choose(QStringLiteral("V"));
  pad().BtnLeft_Click();
  EXPECT_EQ(rowPlace(QStringLiteral("V")), (QList<int>{9, 20, 9, 120}));
  const QWidget *v = designer->control(QStringLiteral("V_Name"));
  EXPECT_EQ((QList<int>{v->property("X1").toInt(), v->property("X2").toInt()}), (QList<int>{9, 9}));
}

TEST_F(NudgeButtonsTest, WithNoElementCurrentNothingChanges) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("E"), QStringLiteral("编辑框"), 10, 30, 100, 22));
  open(kT);
  // An element is selected first and then deselected, so a pad that still remembered the previous
  // element would move E and fail the test.
  choose(QStringLiteral("E"));
  choose(QStringLiteral("<无>"));
  designer->Modified = 0;
  pad().BtnUp_Click();
  pad().BtnRight_Click();
  EXPECT_EQ(rowPlace(QStringLiteral("E")), (QList<int>{10, 30, 100, 22}));
  EXPECT_EQ(designer->Modified, 0);
  EXPECT_FALSE(designer->RsCtl.hasPendingChanges());
}

TEST_F(NudgeButtonsTest, AScrollDeltaMovesTheViewByThatManyTwips) {
  // The new position is the old one less the delta: 1000 - 120 = 880. A positive delta therefore
  // moves towards the top, as a wheel turned away from the user does.
  for (const auto &[position, delta, expected] : {std::tuple{1000, 120, 880}, {1000, -120, 1120}, {0, 0, 0}})
    EXPECT_EQ(scrolledTwips(position, delta), expected) << position << " " << delta;

  addBlankTemplate(kT);
  open(kT);
  QScrollBar *bar = designer->resizer1()->verticalScrollBar();
  // The bar clamps what it is given, so without this much range the position of 200 set further
  // down would not be reached and the sums would be wrong.
  ASSERT_GT(bar->maximum(), 200);
  // The view scrolls in whole pixels: 67 pixels are 1005 twips.
  bar->setValue(67);
  // 1005 twips less 120 are 885, and at 15 twips to the pixel that is 59. The opposite delta leads
  // back to 67 with no rounding loss, because 120 twips are 8 whole pixels.
  pad().Resizer1_Scroll(120);
  EXPECT_EQ(bar->value(), 59);
  pad().Resizer1_Scroll(-120);
  EXPECT_EQ(bar->value(), 67);

  // A wheel notch towards the top reports Qt's own scroll distance.
  bar->setValue(200);
  QWidget *view = designer->resizer1()->viewport();
  // An angle delta of 120 is one notch of an ordinary wheel. The event goes to the viewport
  // because that is where a scroll area receives its wheel events.
  QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_EQ(bar->value(), 200 - QApplication::wheelScrollLines() * bar->singleStep());
}

} // namespace
} // namespace tq::designer
