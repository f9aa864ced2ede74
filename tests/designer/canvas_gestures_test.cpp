// The canvas gestures' rules: what the pointer hits, how a drag step
// changes split widths and column widths, and what a lasso selects.
#include "designer/frame/canvas_gestures.h"

#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

namespace tq::designer {
namespace {

CtlInfo rec(const QString &kind, int l, int t, int w, int h, short sel = -1, short locked = 0, short z = -1) {
  CtlInfo c;
  c.Name = kind + QStringLiteral("_Name");
  c.Kind = kind;
  c.Left = short(l), c.Top = short(t), c.Width = short(w), c.Height = short(h);
  c.SelState = sel;
  c.Locked = locked;
  c.ZOrder = z;
  c.IsLine = kind == QStringLiteral("直线") ? -1 : 0;
  return c;
}

struct HitCase {
  int x, y;
  const char *mode; // "Arrow": nothing hit
  int index;
  int backShape;
};

void expectHits(const QList<CtlInfo> &list, std::initializer_list<HitCase> cases,
                const std::function<QObject *(int)> &controlOf = {}) {
  for (const HitCase &c : cases) {
    const HitResult r = hitTest(list, int(list.size()), c.x, c.y, QStringLiteral("Arrow"), -1, controlOf);
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(r.mode, QLatin1String(c.mode));
    EXPECT_EQ(r.curIndex, c.index);
    EXPECT_EQ(r.backShape, c.backShape);
  }
}

TEST(CanvasHitTest, HandlesOfASelectedBoxAndItsBody) {
  const QList<CtlInfo> list{rec(QStringLiteral("编辑框"), 100, 100, 80, 20, 0)};
  expectHits(list, {{182, 97, "MouseSizeTopRight", 0, 6},
                    {180, 95, "Arrow", -1, 1},
                    {180, 100, "MouseDrag", 0, 5},
                    {181, 100, "MouseSizeRight", 0, 9},
                    {185, 100, "Arrow", -1, 1},
                    {97, 97, "MouseSizeTopLeft", 0, 8},
                    {140, 123, "MouseSizeBottom", 0, 7},
                    {98, 122, "MouseSizeBottomLeft", 0, 6}});
  // Not selected: no handles at all.
  expectHits({rec(QStringLiteral("编辑框"), 100, 100, 80, 20)}, {{181, 100, "Arrow", -1, 1}});
}

TEST(CanvasHitTest, LinesAreHitByTheirEndsAndOnePixelOfBody) {
  const QList<CtlInfo> flat{rec(QStringLiteral("直线"), 100, 100, 200, 100)};
  expectHits(flat, {{150, 100, "MouseDrag", 0, 5},
                    {150, 101, "Arrow", -1, 1},
                    {102, 98, "MouseBegin", 0, 2},
                    {197, 103, "MouseEnd", 0, 2},
                    {96, 100, "Arrow", -1, 1}});
  const QList<CtlInfo> upright{rec(QStringLiteral("直线"), 50, 10, 50, 90)};
  expectHits(upright, {{50, 40, "MouseDrag", 0, 5}, {50, 10, "MouseBegin", 0, 2}, {51, 40, "Arrow", -1, 1}});
  // Drawn from either end, the rounded-down row decides.
  for (const CtlInfo &c :
       {rec(QStringLiteral("直线"), 0, 0, 10, 5), rec(QStringLiteral("直线"), 10, 5, 0, 0)})
    expectHits({c}, {{4, 2, "MouseDrag", 0, 5}, {5, 3, "Arrow", -1, 1}});
}

TEST(CanvasHitTest, RectanglesOverlapsAndLocks) {
  // A rectangle takes only its 5-pixel border band; inside, what lies beneath.
  const QList<CtlInfo> framed{rec(QStringLiteral("标签"), 110, 120, 20, 20),
                              rec(QStringLiteral("矩形"), 100, 100, 100, 60)};
  expectHits(framed,
             {{103, 130, "MouseDrag", 1, 5}, {115, 130, "MouseDrag", 0, 5}, {150, 130, "Arrow", -1, 1}});

  // The later of two overlapping elements wins, unless it was sent to the back.
  const QList<CtlInfo> front{rec(QStringLiteral("标签"), 0, 0, 50, 50),
                             rec(QStringLiteral("标签"), 40, 40, 50, 50)};
  expectHits(front, {{45, 45, "MouseDrag", 1, 5}});
  const QList<CtlInfo> back{rec(QStringLiteral("标签"), 0, 0, 50, 50),
                            rec(QStringLiteral("标签"), 40, 40, 50, 50, -1, 0, 1)};
  expectHits(back, {{45, 45, "MouseDrag", 0, 5}, {80, 80, "MouseDrag", 1, 5}});

  QObject grid;
  grid.setProperty("Cols", 3);
  grid.setProperty("ColStyle", QStringLiteral("1;1:60|1;2:编辑框|2;1:40|3;1:50"));
  const auto controlOf = [&](int) { return &grid; };
  const HitResult locked = hitTest({rec(QStringLiteral("表格"), 100, 100, 150, 60, 0, -1)}, 1, 120, 120,
                                   QStringLiteral("Arrow"), 7, controlOf);
  EXPECT_EQ(locked.mode, QStringLiteral("Locked"));
  EXPECT_EQ(locked.curIndex, 7); // left as it was
  EXPECT_EQ(locked.backShape, 1);
  expectHits({rec(QStringLiteral("表格"), 100, 100, 150, 60, -1, -1)}, {{120, 120, "MouseDrag", 0, 5}},
             controlOf);

  // Column borders of a selected grid: exactly one pixel each.
  expectHits({rec(QStringLiteral("表格"), 100, 100, 150, 60, 0)},
             {{160, 120, "MouseSplit", 0, 9},
              {200, 120, "MouseSplit", 0, 9},
              {250, 120, "MouseSplit", 0, 9},
              {159, 120, "MouseDrag", 0, 5},
              {161, 120, "MouseDrag", 0, 5}},
             controlOf);
}

TEST(CanvasHitTest, DateLabelZonesAndTheToolboxCross) {
  QObject date;
  date.setProperty("CtlSplit", QStringLiteral("60,60,60"));
  date.setProperty("LabelWidth", 16);
  const auto controlOf = [&](int) { return &date; };
  expectHits({rec(QStringLiteral("日期"), 100, 100, 230, 24, 0)},
             {{163, 110, "MouseSplit", 0, 9},
              {162, 110, "MouseDrag", 0, 5},
              {253, 110, "MouseSplit", 0, 9},
              {320, 110, "MouseDrag", 0, 5}},
             controlOf);
  expectHits({rec(QStringLiteral("日期"), 100, 100, 300, 24, 0)}, {{320, 110, "MouseSplit", 0, 9}},
             controlOf);

  const HitResult cross =
      hitTest({rec(QStringLiteral("标签"), 0, 0, 50, 50)}, 1, 10, 10, QStringLiteral("Cross"), 0, controlOf);
  EXPECT_EQ(cross.mode, QStringLiteral("Cross"));
  EXPECT_EQ(cross.curIndex, -1);
  EXPECT_EQ(cross.backShape, 2);
  EXPECT_FALSE(cross.frameShapeChanged);
}

TEST(CanvasDragSteps, DateSplitBordersMoveByTheStep) {
  struct Case {
    const char *split;
    int parts, x, dx;
    const char *expected; // nullptr: unchanged
  };
  const Case cases[] = {
      {"60,60,60", 6, 172, 2, "62,58,60"},  // within the first label: the first border
      {"62,58,60", 6, 168, -4, "58,62,60"}, // measured with the widths before the step
      {"60,60,60", 6, 190, 20, "60,80,40"}, // beyond it: the second border
      {"60,60", 4, 170, 70, nullptr},       // a part would be -10 pixels
      {"60,60", 4, 170, 10, "70,50"},
      {"60,60,60", 6, 240, 60, nullptr}, // the last part would be 0 pixels
      {"60,60,60", 5, 172, 2, nullptr},  // neither two nor three parts
  };
  for (const Case &c : cases) {
    const auto got = dateSplitStep(QString::fromUtf8(c.split), c.parts, 100, 16, c.x, c.dx);
    SCOPED_TRACE(c.split);
    if (c.expected)
      EXPECT_EQ(got, QString::fromUtf8(c.expected));
    else
      EXPECT_EQ(got, std::nullopt);
  }
}

TEST(CanvasDragSteps, GridBorderGivesTheLastColumnTheDifference) {
  const QString style = QStringLiteral("1;1:60|1;2:编辑框|2;1:40|3;1:50");
  EXPECT_EQ(gridBorderStep(style, 3, 60, 5), QStringLiteral("1;1:65|1;2:编辑框|2;1:40|3;1:45"));
  // The last column's own border: that column alone changes.
  EXPECT_EQ(gridBorderStep(style, 3, 150, -10), QStringLiteral("1;1:60|1;2:编辑框|2;1:40|3;1:40"));
  // Neither the last nor the dragged column may shrink to nothing.
  EXPECT_EQ(gridBorderStep(style, 3, 60, 50), std::nullopt);
  EXPECT_EQ(gridBorderStep(style, 3, 60, -60), std::nullopt);
}

TEST(CanvasDragSteps, DateResizeGrowsTheEdgePartAndSumsStayIn16Bits) {
  EXPECT_EQ(resizeDateSplit(QStringLiteral("60,60,60"), 10, true), QStringLiteral("60,60,70"));
  EXPECT_EQ(resizeDateSplit(QStringLiteral("60,60,60"), -5, false), QStringLiteral("55,60,60"));
  EXPECT_EQ(resizeDateSplit(QStringLiteral("60"), 10, true), QStringLiteral("70"));
  EXPECT_EQ(resizeDateSplit(QStringLiteral("60"), 10, false), QStringLiteral("70"));

  const CtlInfo box = rec(QStringLiteral("标签"), 32760, 10, 20, 20, 0);
  EXPECT_EQ(dragRecord(box, QStringLiteral("MouseDrag"), 8, 0), std::nullopt);
  const auto moved = dragRecord(box, QStringLiteral("MouseSizeLeft"), -10, 0);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->left, 32750);
  EXPECT_EQ(moved->width, 30);
  EXPECT_EQ(moved->gridDelta, 10);
  const auto line = dragRecord(rec(QStringLiteral("直线"), 1, 2, 3, 4), QStringLiteral("MouseDrag"), 5, -3);
  EXPECT_EQ((QList<int>{line->left, line->top, line->width, line->height}), (QList<int>{6, -1, 8, 1}));
}

TEST(CanvasLasso, SelectsWhatItMeetsStrictly) {
  const CtlInfo box = rec(QStringLiteral("标签"), 100, 100, 50, 20);
  EXPECT_FALSE(lassoSelects(box, 100, 100, 150, 120)); // exactly the box
  EXPECT_TRUE(lassoSelects(box, 99, 99, 151, 121));    // one pixel larger
  EXPECT_FALSE(lassoSelects(box, 150, 90, 170, 130));  // touching the right edge only
  EXPECT_TRUE(lassoSelects(box, 110, 105, 120, 110));  // inside an ordinary element
  EXPECT_TRUE(lassoSelects(rec(QStringLiteral("标签"), 0, 100, 500, 20), 200, 90, 220, 130)); // crossed
  const CtlInfo frame = rec(QStringLiteral("矩形"), 100, 100, 200, 100);
  EXPECT_FALSE(lassoSelects(frame, 120, 120, 150, 150));
  EXPECT_TRUE(lassoSelects(frame, 90, 120, 150, 150));
  // A line's box is its ends as stored, whichever way it runs.
  EXPECT_TRUE(lassoSelects(rec(QStringLiteral("直线"), 300, 40, 100, 90), 90, 30, 310, 100));
}

} // namespace
} // namespace tq::designer
