#include "elements/sdrawpic.h"
#include "elements/sframe.h"
#include "support/grab.h"

#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace tq {
namespace {

using Box = SFrame::Box;

SFrame::FrameItem rectItem(short x, short y, short w, short h, short style = 0) {
  return {style, false, x, y, w, h, false};
}

TEST(SFrame, HandleBoxesOfRectanglesAndLines) {
  // Middle handles appear only above 28 pixels.
  EXPECT_EQ(SFrame::handleBoxes(rectItem(10, 10, 28, 28)).size(), 4);
  EXPECT_EQ(SFrame::handleBoxes(rectItem(10, 10, 29, 10)).size(), 6);
  EXPECT_EQ(SFrame::handleBoxes(rectItem(10, 10, 29, 29)).size(), 8);
  EXPECT_EQ(SFrame::handleBoxes(rectItem(100, 20, 50, 10)).at(4), (Box{123, 16, 130, 23}));

  const SFrame::FrameItem line{0, false, 40, 10, 10, 30, true};
  const QList<Box> expected{{40, 5, 47, 12}, {25, 16, 32, 23}, {8, 28, 15, 35}};
  EXPECT_EQ(SFrame::handleBoxes(line), expected);
  // A zero-length line counts as vertical.
  const SFrame::FrameItem dot{0, false, 5, 5, 5, 5, true};
  EXPECT_EQ(SFrame::handleBoxes(dot), (QList<Box>{{3, 0, 10, 7}, {3, 3, 10, 10}}));
}

TEST(SFrame, DrawPaintsOnlyMarksAndTakesMouseThere) {
  SFrame frame;
  frame.resize(200, 120);
  frame.Draw();
  EXPECT_FALSE(frame.isPainted(50, 50)); // empty list: fully see-through

  frame.AddItem(-1, false, 20, 20, 40, 40, false);
  frame.Draw();
  EXPECT_FALSE(frame.isPainted(19, 19)); // -1 draws nothing at all

  frame.Clear();
  frame.AddItem(0, false, 20, 20, 40, 40, false);
  frame.Draw();
  EXPECT_TRUE(frame.isPainted(16, 16));               // top-left handle
  EXPECT_FALSE(frame.isPainted(40, 40));              // the element itself shows through
  EXPECT_TRUE(frame.mask().contains(QPoint(16, 16))); // only marks take the mouse
  EXPECT_FALSE(frame.mask().contains(QPoint(40, 40)));
  EXPECT_TRUE(frame.isPainted(19, 27) || frame.isPainted(19, 28)); // dotted focus frame

  // Two identical items cancel each other's focus rectangle.
  frame.Clear();
  frame.AddItem(0, true, 20, 20, 40, 40, false);
  frame.AddItem(0, true, 20, 20, 40, 40, false);
  frame.Draw();
  EXPECT_FALSE(frame.isPainted(19, 40));
  EXPECT_FALSE(frame.isPainted(61, 40));

  // Cls keeps the list: Draw paints the same again.
  frame.Clear();
  frame.AddItem(1, false, 20, 20, 40, 40, false);
  frame.Draw();
  frame.Cls();
  frame.Draw();
  EXPECT_TRUE(frame.isPainted(16, 16));
}

// A frame drawn again after a change shows, and takes the mouse on, exactly
// what a frame drawing the new list afresh does: overlapping focus frames
// that cancel, padlocks, lines, items left out, moved, added and removed.
TEST(SFrame, ADrawAfterAChangeEqualsAFreshDrawing) {
  using Item = SFrame::FrameItem;
  const QList<Item> a{{0, false, 20, 20, 40, 40, false},    {1, false, 40, 30, 60, 20, false},
                      {1, true, 70, 60, 30, 30, false},     {1, false, 120, 10, 160, 70, true},
                      {-1, false, 10, 10, 100, 100, false}, {1, false, 30, 90, 0, 0, false}};
  QList<Item> moved = a;
  for (Item &i : moved) {
    i.Left += 3;
    i.Top += 2;
  }
  QList<Item> reselected = a;
  reselected[0].FrameStyle = 1;
  reselected[1].FrameStyle = -1;
  reselected[4].FrameStyle = 0;
  // Elements stacked in one place: the unchanged ones are drawn again
  // through the frames of all the others that changed round them.
  QList<Item> stacked;
  for (int k = 0; k < 6; ++k)
    stacked << Item{short(k % 2), k == 3, 50, 40, short(40 + k), 30, false};
  QList<Item> restacked = stacked;
  for (int k = 0; k < 6; k += 2)
    restacked[k].FrameStyle = k == 2 ? -1 : 1;
  const struct {
    const char *step;
    QList<Item> items;
  } steps[] = {{"first", a},
               {"moved", moved},
               {"back", a},
               {"reselected", reselected},
               {"one more", reselected + QList<Item>{{1, false, 22, 22, 40, 40, false}}},
               {"fewer", a.mid(0, 2)},
               {"none", {}},
               {"again", a},
               {"stacked", stacked},
               {"stacked, some changed", restacked}};
  SFrame changed;
  changed.resize(200, 120);
  for (const auto &s : steps) {
    changed.setItems(s.items);
    changed.Draw();
    SFrame fresh;
    fresh.resize(200, 120);
    fresh.setItems(s.items);
    fresh.Draw();
    EXPECT_EQ(changed.drawing(), fresh.drawing()) << s.step;
    EXPECT_TRUE((changed.mask() ^ fresh.mask()).isEmpty()) << s.step; // the same pixels take the mouse
  }
  // Clear leaves nothing painted, as on a new frame.
  changed.Clear();
  for (int y = 0; y < 120; y += 3)
    for (int x = 0; x < 200; x += 3)
      ASSERT_FALSE(changed.isPainted(x, y)) << x << "," << y;
}

TEST(SFrame, LockedItemsShowAPadlockInsteadOfHandles) {
  SFrame frame;
  frame.resize(200, 120);
  frame.AddItem(0, true, 40, 40, 60, 30, false);
  frame.Draw();
  const auto [shackle, body] = SFrame::padlockBoxes(frame.items().first());
  EXPECT_EQ(shackle, (Box{37, 34, 42, 39}));
  EXPECT_EQ(body, (Box{36, 37, 43, 43}));
  EXPECT_FALSE(frame.isPainted(104, 74)); // no bottom-right handle
}

TEST(SFrame, PictureOfASelection) {
  QWidget canvas;
  canvas.resize(260, 140);
  canvas.setStyleSheet("background: white");
  auto *rect = new QWidget(&canvas);
  rect->setGeometry(30, 30, 90, 50);
  rect->setStyleSheet("background: #dfe8f5; border: 1px solid #7a8fb0");
  auto *frame = new SFrame(&canvas);
  frame->setGeometry(0, 0, 260, 140);
  frame->AddItem(0, false, 30, 30, 90, 50, false);
  frame->AddItem(1, false, 150, 30, 230, 100, true);
  frame->AddItem(1, true, 150, 110, 240, 110, true);
  frame->Draw();
  canvas.show();
  test::grabWidget(&canvas, "sframe_selection");
  // What the picture must show: the eight handles of the first item on its
  // corners and edge middles, the element itself through the frame, and
  // nothing on the empty canvas.
  const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto darkNear = [&](int cx, int cy) {
    int n = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x)
        n += qGray(shown.pixel(x, y)) < 64;
    return n;
  };
  for (const QPoint &h : {QPoint(30, 30), QPoint(75, 30), QPoint(120, 30), QPoint(30, 55), QPoint(120, 55),
                          QPoint(30, 80), QPoint(75, 80), QPoint(120, 80)})
    EXPECT_GT(darkNear(h.x(), h.y()), 4) << h.x() << "," << h.y();
  EXPECT_EQ(QColor(shown.pixel(75, 55)), QColor(0xdf, 0xe8, 0xf5));
  EXPECT_EQ(darkNear(60, 115), 0);
  EXPECT_EQ(QColor(shown.pixel(250, 10)), QColor(Qt::white));
}

TEST(SDrawPic, FramesAndClear) {
  SDrawPic pic;
  pic.resize(60, 40);
  pic.DrawBlue();
  pic.DrawGrey();
  EXPECT_EQ(QColor(pic.drawing().pixel(30, 1)), QColor(201, 199, 186));
  EXPECT_EQ(qAlpha(pic.drawing().pixel(30, 20)), 0);
  EXPECT_TRUE(pic.mask().contains(QPoint(30, 1)));
  EXPECT_FALSE(pic.mask().contains(QPoint(30, 20)));
  pic.Clear();
  EXPECT_EQ(qAlpha(pic.drawing().pixel(30, 1)), 0);
  PropertyBag bag;
  pic.WriteProperties(bag);
  EXPECT_TRUE(bag.isEmpty()); // MousePointer 1 is the default
}

// A control's tool tip shows a stored text as written, with or without a title.
TEST(ClsTooptip, TextsFromDataStayPlain) {
  QWidget control;
  clsTooptip tip;
  tip.setParentControl(&control);
  tip.setToolTipText(QStringLiteral("<img src='/etc/passwd'>"));
  tip.Create();
  QTextDocument doc;
  doc.setHtml(control.toolTip());
  EXPECT_TRUE(Qt::mightBeRichText(control.toolTip()));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("<img src='/etc/passwd'>"));
  tip.setToolTipTitle(QStringLiteral("<b>x"));
  doc.setHtml(control.toolTip());
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("<b>x\n<img src='/etc/passwd'>"));
}

} // namespace
} // namespace tq
