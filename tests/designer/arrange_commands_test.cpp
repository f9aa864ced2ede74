// The format commands: alignment, equal sizes, even spacing, centring in
// the template and the lock toggle.
#include "designer/frame/arrange_commands.h"
#include "designer/frame/designer_commands.h"
#include "designer_fixture.h"
#include "elements/sframe.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/task_panel.h"
#include "support/grab.h"

namespace tq::designer {
namespace {

using G = ElementGeometry;

// Checks the arrange commands at two levels. The first three tests give plain numbers to
// arrangedGeometry, evenSpacing and centringShift; the ArrangeCommandsTest ones run captions on an
// open designer and compare the control on the canvas, its row in RsCtl and its record in CtlList.
// Four numbers describe an element throughout: left, top, width and height for a box, but both end
// points, X1, Y1, X2 and Y2, for a line. A designer test adds its elements, opens the template,
// selects and then runs a caption; elements are indexed in the order they were added.
TEST(ArrangeGeometryTest, EachCaptionPlacesTheTargetByTheReference) {
  struct Case {
    const char *what;
    const char16_t *caption;
    bool targetLine;
    G target;
    bool referenceLine;
    G reference;
    // Centring halves the difference in size and drops the fraction towards zero: widths 50 and 21
    // give 29 / 2 = 14, so 114, while 50 and 53 give -3 / 2 = -1, so 99. A line's size is signed
    // and its first point is its near side: a line from 200 to 100 centres a box of 20 at 200 +
    // (-100 - 20) / 2 = 140.
    G expected;
  };
  // clang-format off
  const Case cases[] = {
      {"centre, room to spare", u"居中对齐", false, {0, 0, 21, 10}, false, {100, 0, 50, 20}, {114, 0, 21, 10}},
      {"centre, target wider", u"居中对齐", false, {0, 0, 53, 10}, false, {100, 0, 50, 20}, {99, 0, 53, 10}},
      {"centre on a leftward line", u"居中对齐", false, {0, 0, 20, 10}, true, {200, 5, 100, 5}, {140, 0, 20, 10}},
      {"line centred on a box", u"中间对齐", true, {0, 10, 50, 30}, false, {0, 100, 10, 40}, {0, 110, 50, 130}},
      {"left of a leftward line", u"左对齐", true, {10, 50, 60, 50}, true, {200, 10, 100, 10}, {200, 50, 250, 50}},
      {"right edge of a box", u"右对齐", false, {5, 5, 30, 30}, false, {100, 0, 50, 20}, {120, 5, 30, 30}},
      {"line to a box's right", u"右对齐", true, {10, 0, 40, 0}, false, {100, 0, 50, 20}, {120, 0, 150, 0}},
      {"box under a line's end", u"底部对齐", false, {0, 0, 10, 15}, true, {0, 40, 0, 90}, {0, 75, 10, 15}},
      {"top of a box", u"顶端对齐", false, {7, 3, 10, 15}, false, {0, 44, 9, 9}, {7, 44, 10, 15}},
      {"line as wide as a box", u"宽度", true, {10, 0, 20, 0}, false, {0, 0, 70, 9}, {10, 0, 80, 0}},
      {"box as high as a line", u"高度", false, {0, 0, 10, 10}, true, {0, 20, 0, 50}, {0, 0, 10, 30}},
      // A line drawn leftward or upward gives a box no negative size.
      {"box beside a leftward line", u"宽度", false, {0, 0, 10, 10}, true, {200, 0, 100, 0}, {0, 0, 0, 10}},
      {"box beside an upward line", u"高度", false, {0, 0, 10, 10}, true, {0, 90, 0, 40}, {0, 0, 10, 0}},
      {"both of two boxes", u"两者", false, {1, 2, 3, 4}, false, {9, 9, 40, 50}, {1, 2, 40, 50}},
      {"both of two lines", u"两者", true, {10, 10, 20, 20}, true, {0, 0, 30, -5}, {10, 10, 40, 5}},
      {"no arrange caption", u"置于顶层", false, {1, 2, 3, 4}, false, {9, 9, 40, 50}, {1, 2, 3, 4}},
  };
  // clang-format on
  for (const Case &c : cases) {
    const auto got =
        arrangedGeometry(QString::fromUtf16(c.caption), c.targetLine, c.target, c.referenceLine, c.reference);
    // A caption that arranges nothing still yields a result, the target unchanged; an empty result
    // is kept for a line paired with a box under 两者.
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ((QList<int>{got->a, got->b, got->c, got->d}),
              (QList<int>{c.expected.a, c.expected.b, c.expected.c, c.expected.d}))
        << c.what;
  }
  // A line and another kind have no size in common.
  EXPECT_FALSE(arrangedGeometry(QStringLiteral("两者"), true, {0, 0, 9, 9}, false, {0, 0, 5, 5}));
  EXPECT_FALSE(arrangedGeometry(QStringLiteral("两者"), false, {0, 0, 9, 9}, true, {0, 0, 5, 5}));
}

// The gap is the span less all sizes, shared between the neighbours. For boxes of 20 at 10, 40 and
// 100 the span is 110, the gap (110 - 60) / 2 = 25 and the middle one lands at 10 + 20 + 25 = 55.
// Sizes that exceed the span make the gap negative: three of 50 over 90 give -30, so the boxes
// overlap evenly. Positions stay fractional here; rounding is left to the command.
TEST(ArrangeGeometryTest, EvenSpacingKeepsTheEndsAndSharesTheGaps) {
  struct Case {
    const char *what;
    QList<SpacingEntry> entries;
    QList<double> expected; // in the order of position
  };
  const Case cases[] = {
      {"three boxes", {{"a", 10, 20, 0}, {"b", 40, 20, 1}, {"c", 100, 20, 2}}, {10, 55, 100}},
      {"given out of order", {{"c", 100, 20, 2}, {"a", 10, 20, 0}, {"b", 40, 20, 1}}, {10, 55, 100}},
      {"longer than the span", {{"a", 0, 50, 0}, {"b", 30, 50, 1}, {"c", 40, 50, 2}}, {0, 20, 40}},
      {"an upward line counts negative", {{"a", 0, 10, 0}, {"l", 50, -20, 1}, {"c", 60, 10, 2}}, {0, 45, 60}},
      {"fractional gap", {{"a", 0, 10, 0}, {"b", 10, 10, 1}, {"c", 29, 10, 2}}, {0, 14.5, 29}},
  };
  // Taken by copy because evenSpacing sorts the list it is given, which the inner loop then
  // checks.
  for (Case c : cases) {
    EXPECT_EQ(evenSpacing(c.entries), c.expected) << c.what;
    for (qsizetype k = 1; k < c.entries.size(); ++k)
      EXPECT_LE(c.entries.at(k - 1).Pos, c.entries.at(k).Pos) << c.what;
  }
}

TEST(ArrangeGeometryTest, CentringBoxTakesEverySelectedRecord) {
  // SelState is 0 for the current element, 1 for the other selected ones and -1 for those not
  // selected. For a 直线 record, Width and Height hold the second end point.
  const auto rec = [](const char *kind, short sel, short l, short t, short w, short h, short locked = 0) {
    CtlInfo c;
    c.Kind = QString::fromUtf8(kind);
    c.SelState = sel;
    c.Left = l, c.Top = t, c.Width = w, c.Height = h;
    c.Locked = locked;
    return c;
  };
  // The box is 200 by 20 at (100, 10). Centred on 800 by 1000 it belongs at (300, 490), a shift of
  // (200, 480).
  EXPECT_EQ(centringShift({rec("矩形", 0, 100, 10, 200, 20)}, 1, 800, 1000), QPoint(200, 480));
  // Locked and line records count; unselected ones and records past the count do not.
  const QList<CtlInfo> list = {rec("矩形", 0, 100, 100, 100, 100), rec("直线", 1, 300, 50, 500, 60),
                               rec("矩形", 1, 0, 0, 10, 10, -1), rec("矩形", -1, 700, 700, 99, 99),
                               rec("矩形", 1, 790, 0, 10, 10)};
  // The first three records span 0..500 across and 0..200 down, so the shift is (300 / 2, 200 /
  // 2). The fifth record lies past the count of 4; counted, it would stretch the box to 800 and
  // leave no shift across.
  EXPECT_EQ(centringShift(list, 4, 800, 400), QPoint(150, 100));
  // Nothing selected: nothing moves.
  EXPECT_EQ(centringShift(list.mid(3, 1), 1, 800, 400), QPoint(0, 0));
}

class ArrangeCommandsTest : public test::OpenDesignerFixture {
protected:
  const QString kT = QStringLiteral("排列");
  // Sets the selection directly in the records, with `current` as the reference element; it must
  // also be among `indexes`, or no record gets state 0. Modified is cleared last, so a test sees
  // just what the next command does to it.
  void select(std::initializer_list<int> indexes, int current) {
    for (int i = 0; i < designer->CtlCount; ++i)
      designer->CtlList[i].SelState = -1;
    for (int i : indexes)
      designer->CtlList[i].SelState = i == current ? 0 : 1;
    // SelState was written behind the designer's back, so the selection frame and the task panel
    // have to be brought in line with it.
    designer->RefreshSelection();
    designer->Modified = 0;
  }
  void run(const QString &caption) { designer->commands()->CommandBars_Execute(caption); }
  int rowValue(const QString &name, const QString &column) const {
    const db::Recordset &rs = designer->RsCtl;
    for (int r = 0; r < rs.recordCount(); ++r)
      if (rs.value(r, rs.fieldIndex(QStringLiteral("控件名称"))).toString() == name)
        return rs.value(r, rs.fieldIndex(column)).toInt();
    // Stands for "no such row", a number that none of the expected values uses.
    return -9999;
  }
  // What control, row and record say of a box: left, top, width, height each.
  QList<int> box(const QString &name) const {
    // Controls and records carry the name with "_Name" appended; rows hold it bare.
    const QWidget *c = designer->control(name + QStringLiteral("_Name"));
    const int i = [&] {
      for (int k = 0; k < designer->CtlCount; ++k)
        if (designer->CtlList[k].Name == name + QStringLiteral("_Name"))
          return k;
      return -1;
    }();
    const CtlInfo &r = designer->CtlList[i];
    const QList<int> shown{c->x(), c->y(), c->width(), c->height()};
    const QList<int> row{rowValue(name, QStringLiteral("M左边距")), rowValue(name, QStringLiteral("M顶边距")),
                         rowValue(name, QStringLiteral("M宽度")), rowValue(name, QStringLiteral("M高度"))};
    const QList<int> record{r.Left, r.Top, r.Width, r.Height};
    EXPECT_EQ(shown, row) << name.toStdString();
    EXPECT_EQ(shown, record) << name.toStdString();
    // Control, row and record have been compared by now, so a caller needs to check one list. This
    // suits boxes alone: a line's row holds end points, which is why the tests read lines through
    // their X1 and X2 properties.
    return shown;
  }
};

TEST_F(ArrangeCommandsTest, VerticalSpacingMovesTheMiddleAndRoundsOnceForControlRowAndRecord) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("A"), QStringLiteral("矩形"), 10, 10, 60, 20));
  // C is added before B, so the order of indexes differs from the order down the page; spacing has
  // to sort by position to find B in the middle.
  add(element(kT, QStringLiteral("C"), QStringLiteral("矩形"), 10, 100, 60, 20));
  auto b = element(kT, QStringLiteral("B"), QStringLiteral("矩形"), 10, 40, 60, 20);
  b.locked = 1; // spacing moves locked elements too
  // A print position of its own, to show that spacing on the canvas leaves it alone.
  b.printTop = 7.5;
  add(b);
  add(element(kT, QStringLiteral("D"), QStringLiteral("编辑框"), 300, 200, 60, 10));
  add(element(kT, QStringLiteral("E"), QStringLiteral("编辑框"), 300, 210, 60, 10));
  add(element(kT, QStringLiteral("F"), QStringLiteral("编辑框"), 300, 229, 60, 10));
  open(kT);

  // Two selected: nothing moves and the template stays unchanged.
  select({0, 1}, 0);
  run(QStringLiteral("垂直间距"));
  EXPECT_EQ(designer->Modified, 0);
  EXPECT_FALSE(designer->sFrame1()->isHidden());

  select({0, 1, 2}, 0);
  run(QStringLiteral("垂直间距"));
  EXPECT_EQ(box(QStringLiteral("A")), (QList<int>{10, 10, 60, 20}));
  // The gap is (110 - 60) / 2 = 25, which puts B at 10 + 20 + 25.
  EXPECT_EQ(box(QStringLiteral("B")), (QList<int>{10, 55, 60, 20}));
  EXPECT_EQ(box(QStringLiteral("C")), (QList<int>{10, 100, 60, 20}));
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_EQ(designer->RsCtl.value(2, designer->RsCtl.fieldIndex(QStringLiteral("p顶边距"))).toDouble(), 7.5);

  // A gap of 4.5 puts the middle at 214.5: control, row and record all take 214.
  select({3, 4, 5}, 3);
  run(QStringLiteral("垂直间距"));
  EXPECT_EQ(box(QStringLiteral("E")), (QList<int>{300, 214, 60, 10}));
  EXPECT_EQ(box(QStringLiteral("F")), (QList<int>{300, 229, 60, 10}));
}

TEST_F(ArrangeCommandsTest, HorizontalSpacingMovesBothEndsOfALine) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("A"), QStringLiteral("矩形"), 0, 10, 10, 20));
  add(element(kT, QStringLiteral("L"), QStringLiteral("直线"), 70, 50, 50, 80)); // drawn leftward: -20
  add(element(kT, QStringLiteral("C"), QStringLiteral("矩形"), 60, 10, 10, 20));
  open(kT);
  select({0, 1, 2}, 2);
  run(QStringLiteral("水平间距"));
  // Sorted by left: A 0, C 60, L 70; gap (60 - 10 + 70 - 70) / 2 = 25.
  EXPECT_EQ(box(QStringLiteral("C")), (QList<int>{35, 10, 10, 20}));
  const QWidget *line = designer->control(QStringLiteral("L_Name"));
  // The line is last by its left end, so it is an end of the row and keeps its place: 35 + 10 + 25
  // = 70.
  EXPECT_EQ(line->property("X1").toInt(), 70);
  EXPECT_EQ(line->property("X2").toInt(), 50);
  // For a line, M宽度 holds X2, not a width.
  EXPECT_EQ(rowValue(QStringLiteral("L"), QStringLiteral("M宽度")), 50);
}

TEST_F(ArrangeCommandsTest, AlignmentAndSizingChangeUnlockedTargetsOnly) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("R"), QStringLiteral("矩形"), 100, 40, 50, 30));
  add(element(kT, QStringLiteral("T"), QStringLiteral("编辑框"), 10, 200, 21, 20));
  auto locked = element(kT, QStringLiteral("K"), QStringLiteral("编辑框"), 20, 300, 30, 20);
  locked.locked = 1;
  add(locked);
  add(element(kT, QStringLiteral("L"), QStringLiteral("直线"), 10, 400, 30, 400));
  open(kT);

  // One element selected: the task panel is hidden and nothing moves, yet the template counts as changed.
  select({1}, 1);
  run(QStringLiteral("左对齐"));
  EXPECT_EQ(box(QStringLiteral("T")), (QList<int>{10, 200, 21, 20}));
  EXPECT_EQ(designer->Modified, -1);

  select({0, 1, 2, 3}, 0);
  ASSERT_FALSE(designer->taskPanel1()->isHidden());
  run(QStringLiteral("居中对齐"));
  // 100 + (50 - 21) / 2 with the fraction dropped is 114. The locked K below stays where it was.
  EXPECT_EQ(box(QStringLiteral("T")), (QList<int>{114, 200, 21, 20}));
  EXPECT_EQ(box(QStringLiteral("K")), (QList<int>{20, 300, 30, 20}));
  const QWidget *line = designer->control(QStringLiteral("L_Name"));
  EXPECT_EQ(line->property("X1").toInt(), 115); // centre 125, as the reference's
  EXPECT_EQ(rowValue(QStringLiteral("L"), QStringLiteral("M宽度")), 135);
  // The reference is still the current element after the command.
  EXPECT_EQ(designer->CurIndex, 0);
  EXPECT_EQ(designer->Modified, -1);

  // Queued before the click because the selected line raises a warning when sized after the box R.
  ui->answer(MsgAnswer::Ok);
  designer->taskPanel1()->clickItem(1203); // 两者 from the task panel
  EXPECT_EQ(box(QStringLiteral("T")), (QList<int>{114, 200, 50, 30}));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("直线与其他类型控件不存在两者相同的属性！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  // The line keeps the end that centring gave it; the warning skips this target while T is still
  // resized.
  EXPECT_EQ(line->property("X2").toInt(), 135);
  test::grabWidget(designer, QStringLiteral("designer_arranged"));
}

TEST_F(ArrangeCommandsTest, BothWithALineReferenceWarnsOncePerTarget) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("L"), QStringLiteral("直线"), 10, 10, 200, 10));
  add(element(kT, QStringLiteral("P"), QStringLiteral("矩形"), 10, 100, 40, 20));
  add(element(kT, QStringLiteral("Q"), QStringLiteral("矩形"), 10, 200, 60, 30));
  open(kT);
  select({0, 1, 2}, 0);
  // Two answers, one for each box, since the command warns and goes on to the next target.
  ui->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  run(QStringLiteral("两者"));
  ASSERT_EQ(ui->messages().size(), 2);
  EXPECT_EQ(ui->messages()[1].text, QStringLiteral("直线与其他类型控件不存在两者相同的属性！"));
  EXPECT_EQ(box(QStringLiteral("P")), (QList<int>{10, 100, 40, 20}));
  EXPECT_EQ(box(QStringLiteral("Q")), (QList<int>{10, 200, 60, 30}));
  // The command marks the template as changed even though both boxes were refused.
  EXPECT_EQ(designer->Modified, -1);
}

TEST_F(ArrangeCommandsTest, LockToggleUnlocksAnyLockedSelectionThenLocksIt) {
  addBlankTemplate(kT);
  auto a = element(kT, QStringLiteral("A"), QStringLiteral("标签"), 10, 10, 60, 20);
  a.locked = 1;
  add(a);
  add(element(kT, QStringLiteral("B"), QStringLiteral("标签"), 10, 40, 60, 20));
  add(element(kT, QStringLiteral("C"), QStringLiteral("标签"), 10, 70, 60, 20));
  open(kT);
  select({0, 1}, 0);
  // Lists the three row values first, then the three records, both in the order A, B, C.
  const auto locks = [&] {
    QList<int> out;
    for (const char *n : {"A", "B", "C"})
      out << rowValue(QString::fromLatin1(n), QStringLiteral("M加锁"));
    for (int i = 0; i < 3; ++i)
      out << designer->CtlList[i].Locked;
    return out;
  };
  run(QStringLiteral("锁定控件"));
  // One locked element in the selection is enough to make the toggle unlock; B was unlocked and
  // stays so.
  EXPECT_EQ(locks(), (QList<int>{0, 0, 0, 0, 0, 0}));
  run(QStringLiteral("锁定控件"));
  // With no lock left in the selection the same caption locks it. A lock is 1 in the row but -1 in
  // the record, and C, not selected, keeps 0 in both.
  EXPECT_EQ(locks(), (QList<int>{1, 1, 0, -1, -1, 0}));
  EXPECT_TRUE(designer->sFrame1()->items()[0].Locked);
  EXPECT_EQ(designer->Modified, -1);
}

TEST_F(ArrangeCommandsTest, CentringInTheTemplateCountsLockedElementsButLeavesThem) {
  addBlankTemplate(kT, 200, 100); // 800 x 400 pixels
  add(element(kT, QStringLiteral("R"), QStringLiteral("矩形"), 100, 40, 200, 30));
  auto k = element(kT, QStringLiteral("K"), QStringLiteral("矩形"), 0, 300, 100, 50);
  k.locked = 1;
  add(k);
  add(element(kT, QStringLiteral("L"), QStringLiteral("直线"), 600, 10, 700, 20));
  open(kT);
  // The shifts below are worked out on a canvas of 800 by 400, so another size would make them
  // meaningless.
  ASSERT_EQ(designer->backPic()->width(), 800);
  select({0}, 0);
  // The 400 is the sum of the edges, 100 + 300; half of what remains of 800 is the shift, which
  // takes R from 100 to 300.
  run(QStringLiteral("水平对齐")); // (800 - 400) div 2 = 200
  EXPECT_EQ(box(QStringLiteral("R")), (QList<int>{300, 40, 200, 30}));

  select({0, 1, 2}, 2);
  // R now spans 300..500, K 0..100 and L 600..700. The locked K sets the left edge at 0, so the
  // shift is (800 - 0 - 700) / 2 = 50.
  run(QStringLiteral("水平对齐")); // box 0..700: 50 across
  EXPECT_EQ(box(QStringLiteral("R")), (QList<int>{350, 40, 200, 30}));
  EXPECT_EQ(box(QStringLiteral("K")), (QList<int>{0, 300, 100, 50}));
  const QWidget *line = designer->control(QStringLiteral("L_Name"));
  EXPECT_EQ((QList<int>{line->property("X1").toInt(), line->property("X2").toInt()}), (QList<int>{650, 750}));
  // K's bottom at 350 and the line's top at 10 are the edges: (400 - 10 - 350) / 2 = 20.
  run(QStringLiteral("垂直对齐")); // box 10..350 on 400: 20 down
  EXPECT_EQ(box(QStringLiteral("R")), (QList<int>{350, 60, 200, 30}));
  EXPECT_EQ(box(QStringLiteral("K")), (QList<int>{0, 300, 100, 50}));
  // M高度 is the line's Y2, so both ends went down by 20, from 10 and 20 to 30 and 40.
  EXPECT_EQ((QList<int>{rowValue(QStringLiteral("L"), QStringLiteral("M顶边距")),
                        rowValue(QStringLiteral("L"), QStringLiteral("M高度"))}),
            (QList<int>{30, 40}));
  EXPECT_EQ(designer->CtlList[2].Top, 30);
}

} // namespace
} // namespace tq::designer
