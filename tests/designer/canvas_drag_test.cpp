// Mouse gestures on the designer's canvas: a drag moves, resizes and
// splits elements and the release writes their rows in the batch.
#include "designer/frame/designer_commands.h"
#include "designer/frame/drag_overlay.h"
#include "designer/frame/frm_bill_designer.h"
#include "designer_fixture.h"
#include "elements/sframe.h"
#include "elements/text/combo_box.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/task_panel.h"
#include "support/grab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace tq::designer {
namespace {

class CanvasDragTest : public test::OpenDesignerFixture {
protected:
  // A gesture through the canvas handlers, in canvas pixels.
  void hover(int x, int y) { designer->BackPic_MouseMove(0, 0, float(x), float(y)); }
  void press(int x, int y, int shift = 0) { designer->BackPic_MouseDown(1, shift, float(x), float(y)); }
  void drag(int x, int y) { designer->BackPic_MouseMove(1, 0, float(x), float(y)); }
  void release() { designer->BackPic_MouseUp(1, 0, float(designer->CurX), float(designer->CurY)); }

  QVariant row(const QString &name, const QString &column) const {
    db::Recordset &rs = designer->RsCtl;
    for (int r = 0; r < rs.recordCount(); ++r)
      if (rs.value(r, rs.fieldIndex(QStringLiteral("控件名称"))).toString() == name)
        return rs.value(r, rs.fieldIndex(column));
    return QVariant();
  }
  QList<int> rowBox(const QString &name) const {
    QList<int> out;
    for (const char16_t *c : {u"M左边距", u"M顶边距", u"M宽度", u"M高度"})
      out << row(name, QString::fromUtf16(c)).toInt();
    return out;
  }

  const QString kTemplate = QStringLiteral("手势");
};

TEST_F(CanvasDragTest, DraggingOneOfTwoSelectedElementsMovesBothInTheirRows) {
  addBlankTemplate(kTemplate);
  add(element(kTemplate, QStringLiteral("A"), QStringLiteral("标签"), 40, 40, 120, 30));
  add(element(kTemplate, QStringLiteral("B"), QStringLiteral("编辑框"), 60, 120, 160, 30));
  auto locked = element(kTemplate, QStringLiteral("C"), QStringLiteral("标签"), 300, 40, 100, 30);
  locked.locked = -1;
  add(locked);
  open(kTemplate);
  for (int i : {0, 1, 2})
    designer->CtlList[i].SelState = i == 0 ? 0 : 1;
  designer->RefreshSelection();

  // The real mouse on element A: hover, press, two moves, release.
  QWidget *a = designer->control(QStringLiteral("A_Name"));
  QTest::mouseMove(a, QPoint(20, 10));
  EXPECT_EQ(designer->MouseMode, QStringLiteral("MouseDrag"));
  EXPECT_EQ(designer->CurIndex, 0);
  QTest::mousePress(a, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(designer->MouseIsDown, -1);
  QTest::mouseMove(a, QPoint(22, 8));
  QTest::mouseMove(a, QPoint(25, 7));
  // Mid-drag: the boxes show as focus rectangles; the controls have not moved.
  EXPECT_EQ(designer->dragOverlay()->rects(),
            (QList<QRect>{QRect(46, 38, 120, 30), QRect(66, 118, 160, 30)}));
  EXPECT_EQ(a->pos(), QPoint(40, 40));
  EXPECT_EQ(designer->Modified, -1);
  test::grabWidget(designer, QStringLiteral("designer_drag_in_progress"));
  QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(25, 7));

  EXPECT_EQ(rowBox(QStringLiteral("A")), (QList<int>{45, 37, 120, 30}));
  EXPECT_EQ(rowBox(QStringLiteral("B")), (QList<int>{65, 117, 160, 30}));
  EXPECT_EQ(rowBox(QStringLiteral("C")), (QList<int>{300, 40, 100, 30})); // locked: rewritten unchanged
  EXPECT_EQ(a->geometry(), QRect(45, 37, 120, 30));
  EXPECT_TRUE(designer->dragOverlay()->rects().isEmpty());
  EXPECT_EQ(designer->FocusShown, 0);
  EXPECT_EQ(designer->MouseIsDown, 0);
  EXPECT_FALSE(designer->taskPanel1()->isHidden()); // still three selected
  test::grabWidget(designer, QStringLiteral("designer_drag_done"));
}

TEST_F(CanvasDragTest, PressesSelectAndTheLassoReplacesTheSelection) {
  addBlankTemplate(kTemplate);
  add(element(kTemplate, QStringLiteral("A"), QStringLiteral("标签"), 40, 40, 100, 30));
  add(element(kTemplate, QStringLiteral("B"), QStringLiteral("标签"), 200, 40, 100, 30));
  add(element(kTemplate, QStringLiteral("F"), QStringLiteral("矩形"), 20, 20, 400, 200));
  open(kTemplate);
  auto states = [&] {
    QList<int> s;
    for (int i = 0; i < designer->CtlCount; ++i)
      s << designer->CtlList[i].SelState;
    return s;
  };

  hover(50, 50);
  press(50, 50);
  release();
  EXPECT_EQ(states(), (QList<int>{0, -1, -1}));
  EXPECT_EQ(designer->comboBox1()->Text(), QStringLiteral("A"));
  hover(210, 50);
  press(210, 50, 2); // Ctrl adds
  release();
  EXPECT_EQ(states(), (QList<int>{1, 0, -1}));
  hover(210, 50);
  press(210, 50, 2); // and takes away again: the first remaining becomes current
  release();
  EXPECT_EQ(states(), (QList<int>{0, -1, -1}));

  // A lasso inside the frame takes both labels but not the frame.
  hover(30, 30);
  EXPECT_EQ(designer->MouseMode, QStringLiteral("Arrow"));
  press(30, 30);
  drag(320, 90);
  EXPECT_EQ(designer->dragOverlay()->band(), QRect(30, 30, 290, 60));
  release();
  EXPECT_EQ(states(), (QList<int>{0, 1, -1}));
  EXPECT_FALSE(designer->dragOverlay()->bandShown());
  // A click on empty canvas is an empty lasso.
  hover(600, 600);
  press(600, 600);
  release();
  EXPECT_EQ(states(), (QList<int>{-1, -1, -1}));

  // Drawing with the line tool: the preview is red while straight.
  designer->ToolType = QStringLiteral("直线");
  designer->MouseMode = QStringLiteral("Cross");
  hover(500, 500);
  press(500, 500);
  EXPECT_TRUE(designer->sLine1()->isVisible());
  drag(600, 500);
  EXPECT_EQ(designer->sLine1()->property("BorderColor").toInt(), 0x0000FF);
  drag(600, 540);
  EXPECT_EQ(designer->sLine1()->property("BorderColor").toInt(), 0xFF0000);
  EXPECT_EQ(designer->sLine1()->property("X2").toInt(), 600);
  release();
  EXPECT_FALSE(designer->sLine1()->isVisible());
}

TEST_F(CanvasDragTest, ResizesAndLineEndsKeepControlRecordAndRowEqual) {
  addBlankTemplate(kTemplate);
  add(element(kTemplate, QStringLiteral("A"), QStringLiteral("标签"), 100, 100, 80, 20));
  add(element(kTemplate, QStringLiteral("L"), QStringLiteral("直线"), 40, 300, 10, 300));
  open(kTemplate);
  designer->CtlList[0].SelState = 0;
  designer->RefreshSelection();

  // Over the selection overlay: its twips reach the canvas as pixels.
  QTest::mouseMove(designer->sFrame1(), QPoint(181, 110));
  EXPECT_EQ(designer->CurX, 181);
  EXPECT_EQ(designer->MouseMode, QStringLiteral("MouseSizeRight"));
  EXPECT_EQ(designer->sFrame1()->MousePointer(), 9);
  EXPECT_EQ(designer->backPic()->cursor().shape(), Qt::SizeHorCursor);
  press(181, 110);
  drag(95, 110); // the width falls to -6
  EXPECT_TRUE(designer->dragOverlay()->rects().isEmpty());
  release();
  // Clamped to one pixel, the same in control, record and row.
  EXPECT_EQ(designer->control(QStringLiteral("A_Name"))->width(), 1);
  EXPECT_EQ(designer->CtlList[0].Width, 1);
  EXPECT_EQ(rowBox(QStringLiteral("A")), (QList<int>{100, 100, 1, 20}));

  // A selected line's end dragged below x 2: the control follows all the same.
  designer->CtlList[0].SelState = -1;
  designer->CtlList[1].SelState = 0;
  designer->RefreshSelection();
  hover(10, 300);
  EXPECT_EQ(designer->MouseMode, QStringLiteral("MouseEnd"));
  press(10, 300);
  drag(1, 302);
  QWidget *line = designer->control(QStringLiteral("L_Name"));
  EXPECT_EQ(line->property("X2").toInt(), 1);
  EXPECT_EQ(line->property("Y2").toInt(), 302);
  release();
  EXPECT_EQ(rowBox(QStringLiteral("L")), (QList<int>{40, 300, 1, 302}));
}

TEST_F(CanvasDragTest, SplitBordersAndDateResizesReachTheRows) {
  addBlankTemplate(kTemplate);
  add(element(kTemplate, QStringLiteral("G"), QStringLiteral("表格"), 10, 10, 240, 90));
  add(element(kTemplate, QStringLiteral("D1"), QStringLiteral("日期"), 10, 200, 220, 24));
  add(element(kTemplate, QStringLiteral("D2"), QStringLiteral("日期"), 10, 260, 220, 24));
  open(kTemplate);

  // One selected grid: its first column border dragged 5 pixels right.
  designer->CtlList[0].SelState = 0;
  designer->RefreshSelection();
  hover(90, 50);
  EXPECT_EQ(designer->MouseMode, QStringLiteral("MouseSplit"));
  press(90, 50);
  drag(93, 50);
  drag(95, 52);
  release();
  EXPECT_EQ(row(QStringLiteral("G"), QStringLiteral("Mmemo")).toString(),
            QStringLiteral("1;1:85|2;1:80|3;1:75"));
  EXPECT_EQ(rowBox(QStringLiteral("G")), (QList<int>{10, 10, 240, 90}));

  // Both dates widened 10 pixels at the right edge: every changed row gets
  // its split widths, not the current element's alone.
  designer->CtlList[0].SelState = -1;
  designer->CtlList[1].SelState = 0;
  designer->CtlList[2].SelState = 1;
  designer->RefreshSelection();
  hover(231, 210);
  EXPECT_EQ(designer->MouseMode, QStringLiteral("MouseSizeRight"));
  press(231, 210);
  drag(241, 210);
  test::grabWidget(designer, QStringLiteral("designer_date_resize_in_progress"));
  release();
  for (const QString &name : {QStringLiteral("D1"), QStringLiteral("D2")}) {
    EXPECT_EQ(row(name, QStringLiteral("MT5")).toString(), QStringLiteral("60,40,50")) << name.toStdString();
    EXPECT_EQ(rowBox(name)[2], 230);
  }
}

// The white margin around the canvas looks like the page: a lasso from
// there, near the page's top-left or bottom-right corner, draws its band and
// selects; a new element is never drawn from it.
TEST_F(CanvasDragTest, ALassoFromThePagesMarginSelects) {
  addBlankTemplate(kTemplate);
  add(element(kTemplate, QStringLiteral("A"), QStringLiteral("标签"), 40, 40, 100, 30));
  add(element(kTemplate, QStringLiteral("B"), QStringLiteral("标签"), 200, 80, 100, 30));
  open(kTemplate);
  designer->show();
  QWidget *surface = designer->resizer1()->widget();
  const QPoint canvas = designer->backPic()->pos();
  const QSize size = designer->backPic()->size();
  ASSERT_GT(canvas.x(), 8);
  auto states = [&] {
    QList<int> s;
    for (int i = 0; i < designer->CtlCount; ++i)
      s << designer->CtlList[i].SelState;
    return s;
  };
  struct Case {
    const char *corner;
    QPoint from, to; // on the surface
  };
  const Case cases[] = {
      {"top left", QPoint(canvas.x() - 6, canvas.y() - 6), canvas + QPoint(320, 130)},
      {"bottom right", canvas + QPoint(size.width() + 4, size.height() + 4), canvas + QPoint(30, 30)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.corner);
    designer->CtlList[0].SelState = designer->CtlList[1].SelState = -1;
    QTest::mouseMove(surface, c.from);
    QTest::mousePress(surface, Qt::LeftButton, {}, c.from);
    QTest::mouseMove(surface, (c.from + c.to) / 2);
    QTest::mouseMove(surface, c.to);
    EXPECT_TRUE(designer->dragOverlay()->bandShown());
    QTest::mouseRelease(surface, Qt::LeftButton, {}, c.to);
    EXPECT_EQ(states(), (QList<int>{0, 1}));
  }

  designer->ToolType = QStringLiteral("标签");
  designer->MouseMode = QStringLiteral("Cross");
  const QPoint margin(canvas.x() - 4, canvas.y() + 100);
  QTest::mousePress(surface, Qt::LeftButton, {}, margin);
  QTest::mouseRelease(surface, Qt::LeftButton, {}, margin);
  EXPECT_EQ(designer->CtlCount, 2);
}

// What Qt paints next, from its painting log: a message for each paint,
// with the widgets it paints one by one ("Painting and flushing"), and one
// for each widget drawn, with the region it is cut to ("Drawing").
QStringList paintsOf(const std::function<void()> &gesture) {
  static QStringList paints;
  paints.clear();
  QLoggingCategory::setFilterRules(QStringLiteral("qt.widgets.painting.info=true"));
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (message.startsWith(QLatin1String("Painting and flushing")) ||
            message.startsWith(QLatin1String("Drawing")))
          paints << message;
      });
  gesture();
  QCoreApplication::processEvents();
  qInstallMessageHandler(before);
  QLoggingCategory::setFilterRules(QString());
  return paints;
}

// Selecting and moving many elements paint the page again in one piece.
// Cut to the selection frames' many dots, or painted one by one and each
// cut against them, every element would cost as much as all the frames.
TEST_F(CanvasDragTest, SelectingAndMovingManyElementsPaintThePageInOnePiece) {
  addBlankTemplate(kTemplate);
  for (int i = 0; i < 40; ++i)
    add(element(kTemplate, QStringLiteral("E%1").arg(i), QStringLiteral("标签"), 10 + (i % 8) * 60,
                10 + (i / 8) * 40, 50, 24));
  open(kTemplate);
  const QRegularExpression element(QStringLiteral("\\\"E\\d+_Name\\\""));
  const QRegularExpression pieces(QStringLiteral("^Drawing QRegion\\(size=(\\d+)"));

  const QStringList selecting = paintsOf([&] {
    for (int i = 0; i < designer->CtlCount; ++i)
      designer->CtlList[i].SelState = i == 0 ? 0 : 1;
    designer->RefreshSelection();
  });
  int elementsDrawn = 0, elementsCut = 0;
  for (const QString &p : selecting)
    if (p.startsWith(QLatin1String("Drawing")) && p.contains(element)) {
      ++elementsDrawn;
      const QRegularExpressionMatch m = pieces.match(p);
      elementsCut += m.hasMatch() && m.captured(1).toInt() > 4;
    }
  EXPECT_EQ(elementsDrawn, 40); // the log is there to be read
  EXPECT_EQ(elementsCut, 0);

  const QStringList moving = paintsOf([&] {
    hover(20, 20);
    press(20, 20);
    drag(22, 23);
    drag(24, 26);
    release();
  });
  EXPECT_EQ(designer->control(QStringLiteral("E39_Name"))->pos(), QPoint(434, 176));
  int paints = 0, paintedAlone = 0;
  for (const QString &p : moving)
    if (p.startsWith(QLatin1String("Painting and flushing"))) {
      ++paints;
      paintedAlone += int(p.count(element));
    }
  EXPECT_GT(paints, 0);
  EXPECT_EQ(paintedAlone, 0);
  test::grabWidget(designer, QStringLiteral("designer_moved_many"));
}

// An arrange command on many elements paints the page again once, whole.
// No element may move or change size while the canvas takes paints: each box moved would
// add itself to the canvas's region to paint, every addition costing as
// many boxes as the region holds, and the command would grow as their
// square with nothing in the paints themselves to show it.
class MoveWatch : public QObject {
public:
  explicit MoveWatch(QWidget *canvas) : canvas_(canvas) {}
  int moves = 0, movesWhilePainting = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      ++moves;
      movesWhilePainting += canvas_->updatesEnabled();
    }
    return false;
  }

private:
  QWidget *canvas_;
};

TEST_F(CanvasDragTest, AnArrangeCommandOnManyElementsPaintsThePageOnce) {
  addBlankTemplate(kTemplate);
  for (int i = 0; i < 40; ++i)
    add(element(kTemplate, QStringLiteral("E%1").arg(i), QStringLiteral("标签"), 10 + (i % 8) * 60,
                10 + (i / 8) * 40, 50, 24));
  open(kTemplate);
  for (int i = 0; i < designer->CtlCount; ++i)
    designer->CtlList[i].SelState = i == 0 ? 0 : 1;
  designer->RefreshSelection();
  QCoreApplication::processEvents();
  MoveWatch watch(designer->backPic());
  for (int i = 0; i < 40; ++i)
    designer->control(QStringLiteral("E%1_Name").arg(i))->installEventFilter(&watch);
  const QRegularExpression element(QStringLiteral("\\\"E\\d+_Name\\\""));
  for (const char16_t *caption : {u"左对齐", u"水平对齐", u"顶端对齐"}) {
    SCOPED_TRACE(QString::fromUtf16(caption).toStdString());
    watch.moves = watch.movesWhilePainting = 0;
    const QStringList arranging =
        paintsOf([&] { designer->commands()->CommandBars_Execute(QString::fromUtf16(caption)); });
    int paints = 0, paintedAlone = 0;
    for (const QString &p : arranging)
      if (p.startsWith(QLatin1String("Painting and flushing"))) {
        ++paints;
        paintedAlone += int(p.count(element));
      }
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(paintedAlone, 0);
    EXPECT_GT(watch.moves, 0);
    EXPECT_EQ(watch.movesWhilePainting, 0) << watch.moves << " moves";
    EXPECT_TRUE(designer->backPic()->updatesEnabled());
  }
  EXPECT_EQ(designer->control(QStringLiteral("E39_Name"))->x(), designer->control(QStringLiteral("E0_Name"))->x());
}

} // namespace
} // namespace tq::designer
