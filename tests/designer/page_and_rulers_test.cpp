// The canvas size of a template page and the rulers beside it.
#include "data/template_rows.h"
#include "designer/frame/designer_page.h"
#include "designer/frame/rulers.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tq::designer {
namespace {

TEST(DesignerPageTest, CanvasSizeMarginAndScrollAreaFollowTheHeader) {
  struct Case {
    bool blank;
    double w, h, zoom; // millimetres on a blank page, picture pixels otherwise
    int width, height, unit, margin, scrollW, scrollH;
  };
  const Case cases[] = {
      {true, 210, 297, 100, 840, 1188, 4, 19, 878, 1226},
      {true, 210, 297, 150, 1260, 1782, 4, 19, 1298, 1820},
      {false, 1000, 600, 50, 500, 300, 5, 24, 548, 348},
      {true, 210, 297, 0, 840, 1188, 4, 19, 878, 1226}, // zoom 0 (or Null) counts as 100
      {false, 1000, 600, 0, 1000, 600, 5, 24, 1048, 648},
      {true, 100.5, 50.25, 100, 402, 201, 4, 19, 440, 239},
      {false, 5, 3, 50, 2, 2, 5, 24, 50, 50}, // 2.5 -> 2, 1.5 -> 2
      // Above the up-down's bound of 300 the page shows at 300.
      {true, 210, 297, 99999, 2520, 3564, 4, 19, 2558, 3602},
      {false, 1000, 600, 99999, 3000, 1800, 5, 24, 3048, 1848},
  };
  for (const Case &c : cases) {
    data::TemplateHeader h;
    h.blankBackground = c.blank;
    h.backgroundZoom = c.zoom;
    if (c.blank) {
      h.pageWidth = c.w;
      h.pageHeight = c.h;
    } else {
      h.pixelWidth = int(c.w);
      h.pixelHeight = int(c.h);
    }
    const DesignerPage p = DesignerPage::fromHeader(h);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " zoom " << c.zoom);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.rulerUnit, c.unit);
    EXPECT_EQ(p.margin(), c.margin);
    EXPECT_EQ(p.scrollWidth(), c.scrollW);
    EXPECT_EQ(p.scrollHeight(), c.scrollH);
  }
}

TEST(RulerTest, LabelsTellThePagePositionOfTheirMark) {
  struct Case {
    int unit;
    double zoom;
    QList<int> pixels, labels;
  };
  const Case cases[] = {
      {4, 100, {19, 59, 99}, {0, 10, 20}}, {5, 100, {24, 74, 124}, {0, 50, 100}},
      {4, 200, {19, 59, 99}, {0, 5, 10}},  {4, 150, {59}, {6}}, // 40 / 6 = 6.67, rounded down
      {5, 50, {24, 74}, {0, 100}},         {4, 0, {59}, {10}},  // zoom 0 reads as 100
      {4, 99999, {59, 99}, {3, 6}},                             // read at 300
  };
  for (const Case &c : cases) {
    QList<int> labelled, labels;
    for (const RulerMark &m : rulerMarks(c.unit, 4000))
      if (m.labelled && labelled.size() < c.pixels.size() && m.pos >= c.pixels.first())
        labelled << m.pos;
    for (int p : c.pixels)
      labels << rulerLabel(p, c.unit, c.zoom);
    EXPECT_EQ(labelled, c.pixels) << c.unit << " " << c.zoom;
    EXPECT_EQ(labels, c.labels) << c.unit << " " << c.zoom;
  }
}

TEST(RulerTest, MarksSitAtFixedPixelsAndStopAtTheRulerLength) {
  const QList<RulerMark> blank = rulerMarks(4, 2000);
  auto has = [&](int pos, int from) {
    return std::any_of(blank.begin(), blank.end(),
                       [&](const RulerMark &m) { return m.pos == pos && m.from == from; });
  };
  EXPECT_TRUE(has(3, 18));
  EXPECT_TRUE(has(7, 18));
  EXPECT_TRUE(has(39, 12));
  EXPECT_TRUE(has(79, 12));
  EXPECT_TRUE(has(19, 1));
  EXPECT_FALSE(has(19, 12));
  for (const RulerMark &m : blank)
    EXPECT_LE(m.pos, 2000);
  const QList<RulerMark> picture = rulerMarks(5, 4000);
  EXPECT_EQ(picture.first(), (RulerMark{4, 18, false}));
  EXPECT_EQ(std::count_if(picture.begin(), picture.end(), [](const RulerMark &m) { return m.labelled; }), 80);
}

TEST(RulerTest, DrawnRulersShowTheMarksOnTheWindowColour) {
  RulerBox head, top, left;
  head.resize(24, 24);
  top.resize(4000, 24);
  left.resize(24, 2000);
  DrawRulers(&head, &top, &left, 4, 100);
  const QImage t = top.drawing().toImage();
  const QImage l = left.drawing().toImage();
  const QColor back = t.pixelColor(1, 5);
  // A fine mark runs from 18 down, a labelled one from 1; the base line is at the bottom.
  EXPECT_EQ(t.pixelColor(3, 17), back);
  EXPECT_NE(t.pixelColor(3, 18), back);
  EXPECT_NE(t.pixelColor(19, 1), back);
  EXPECT_NE(t.pixelColor(1, 23), back);
  // Its label is drawn right of the mark.
  bool labelInk = false;
  for (int x = 22; x < 30; ++x)
    for (int y = 2; y < 9; ++y)
      labelInk = labelInk || t.pixelColor(x, y) != back;
  EXPECT_TRUE(labelInk);
  // The left ruler: horizontal marks to its right edge, its line at x 23.
  EXPECT_NE(l.pixelColor(18, 3), back);
  EXPECT_EQ(l.pixelColor(17, 3), back);
  EXPECT_NE(l.pixelColor(23, 500), back);
  EXPECT_EQ(head.drawing().toImage().pixelColor(23, 23), QColor(0x54, 0xA5, 0xD5));
}

} // namespace
} // namespace tq::designer
