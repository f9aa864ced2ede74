/*
 * Checks the positions behind the date field and its calendar as plain arithmetic: fixed numbers
 * go in, and lines, part codes, grid cells or months come out, with no widget created. Widths
 * written as text pass through splitWidths before segmentCells places them, while the hit tests
 * take ready lists of widths. Part codes keep month and minute apart as "m" and "n". The tests
 * share no state, so their order does not matter.
 */
#include "elements/amount_date/date_layout.h"
#include "elements/amount_date/date_text.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using datelayout::PartHit;

TEST(DateLayout, DottedSeparatorsAndCellsOfTheDefaults) {
  const QList<datelayout::SegmentCell> cells =
      datelayout::segmentCells(datetext::splitWidths(QStringLiteral("60,60,60")), 20, 2);
  // Stops the test here on a wrong count, since the lines below index cells 0 to 2.
  ASSERT_EQ(cells.size(), 3);
  QList<int> separators;
  for (const auto &c : cells)
    separators += c.separators;
  // Each cell adds the right edge of its value and the pixel before the right edge of its caption:
  // cell 1 runs from 79 to 139, its caption ends at 159, so its lines are 139 and 158.
  EXPECT_EQ(separators, (QList<int>{59, 78, 139, 158, 219, 238}));
  EXPECT_EQ(cells[0].valueLeft, -1);
  EXPECT_EQ(cells[1].valueLeft, 79);
  EXPECT_EQ(cells[1].valueRight, 139);
  EXPECT_EQ(cells[2].captionRight, 239);
  // A cell beyond the style's parts gets its left line only; a width of 0
  // leaves the next cell starting where its caption cell starts.
  const QList<datelayout::SegmentCell> more =
      datelayout::segmentCells(datetext::splitWidths(QStringLiteral("60,0,x,60")), 20, 3);
  EXPECT_EQ(more[0].separators, (QList<int>{59, 78}));
  // Width 0 puts both value edges at 79, and the 20 pixel caption still draws its second line at
  // 98. The next cell starts at 79 again, not 99.
  EXPECT_EQ(more[1].separators, (QList<int>{79, 98}));
  // "x" is no number and lays out like a width of 0; the last cell then ends at 79 + 60 = 139.
  EXPECT_EQ(more[2].separators, (QList<int>{79}));
  EXPECT_EQ(more[3].separators, (QList<int>{139}));
  EXPECT_TRUE(datetext::splitWidths(QString()).isEmpty());
}

TEST(DateLayout, PressChoosesThePartUnderIt) {
  // With captions of 20 the value cells cover 0..60, 80..140 and 160..220, both ends included. So
  // 60 and 220 hit, while 70 and 221 miss.
  const QList<int> three = {60, 60, 60};
  struct Case {
    int style;
    int p;
    bool hit;
    const char *code;
  } cases[] = {
      {2, 0, true, "yyyy"}, {2, 60, true, "yyyy"}, {2, 70, false, ""},  {2, 80, true, "m"},
      {2, 100, true, "m"},  {2, 220, true, "d"},   {2, 221, false, ""}, {4, 10, true, "m"},
      {4, 100, true, "d"},  {4, 200, true, ""},    {8, 10, true, "m"},
  };
  for (const Case &c : cases) {
    const PartHit h = datelayout::segmentedPartAt(c.style, three, 20, c.p);
    EXPECT_EQ(h.hit, c.hit) << c.style << " @" << c.p;
    EXPECT_EQ(h.code, QString::fromUtf8(c.code)) << c.style << " @" << c.p;
  }
  const QList<int> six = {40, 30, 30, 30, 30, 30};
  // Cells at 0..40, 60..90, 110..140, 160..190, 210..240, 260..290.
  EXPECT_EQ(datelayout::segmentedPartAt(5, six, 20, 170).code, QStringLiteral("h"));
  EXPECT_EQ(datelayout::segmentedPartAt(5, six, 20, 220).code, QStringLiteral("n"));
  EXPECT_EQ(datelayout::segmentedPartAt(5, six, 20, 290).code, QStringLiteral("s"));
  // 200 lies in the caption gap between 190 and 210.
  EXPECT_FALSE(datelayout::segmentedPartAt(5, six, 20, 200).hit);
}

TEST(DateLayout, CustomStyleHitsAndHighlights) {
  const QString f = QStringLiteral("yyyy-MM-dd hh:mm:ss");
  const QList<int> widths(19, 7);
  // Each character covers [L, L + 7], then 2 pixels of spacing: index i starts at 9 i.
  struct Case {
    // Index 4 is a dash, yet pressing it still counts as a hit.
    int index;
    const char *code;
  } cases[] = {{0, "yyyy"}, {4, ""}, {5, "m"}, {8, "d"}, {11, "h"}, {14, "n"}, {17, "s"}};
  for (const Case &c : cases) {
    const PartHit h = datelayout::customPartAt(f, widths, 2, c.index * 9 + 1);
    EXPECT_TRUE(h.hit) << c.index;
    EXPECT_EQ(h.code, QString::fromUtf8(c.code)) << c.index;
  }
  // The last character covers 162..169, so 172 is past the text.
  EXPECT_FALSE(datelayout::customPartAt(f, widths, 2, 19 * 9 + 1).hit);
  EXPECT_FALSE(datelayout::customPartAt(f, {}, 2, 0).hit);

  // Collects the selected character indexes; m and d are the digits that month and day take up.
  auto selected = [](const QString &fmt, const char *part, int m, int d) {
    QList<int> idx;
    for (int n = 0; n < 19; ++n)
      if (datelayout::customCharSelected(fmt, QString::fromUtf8(part), n, m, d))
        idx.append(n);
    return idx;
  };
  const QString cn = QStringLiteral("yyyy年MM月dd日");
  EXPECT_EQ(selected(cn, "m", 2, 2), (QList<int>{5, 6}));
  EXPECT_EQ(selected(cn, "d", 2, 2), (QList<int>{8, 9}));
  EXPECT_EQ(selected(cn, "yyyy", 2, 2), (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(selected(f, "h", 2, 2), (QList<int>{11, 12}));
  EXPECT_EQ(selected(f, "n", 2, 2), (QList<int>{14, 15}));
  EXPECT_EQ(selected(f, "s", 2, 2), (QList<int>{17, 18}));
  EXPECT_EQ(selected(QStringLiteral("yyyy/M/d"), "m", 1, 1), (QList<int>{5}));
  // A two-digit month widens the selection to 5 and 6 although the format holds a single M.
  EXPECT_EQ(selected(QStringLiteral("yyyy/M/d"), "m", 2, 1), (QList<int>{5, 6}));
  EXPECT_TRUE(selected(cn, "", 2, 2).isEmpty());
}

TEST(DateLayout, CalendarGridOfAMonth) {
  // June 2024 starts on a Saturday.
  const auto june = datelayout::calendarCells(2024, 6);
  // Entries are indexed by day minus 1. Columns run from Sunday at 120 to Saturday at 3000 in
  // steps of 480, and rows are 280 apart, so June 2 wraps to 120, 1090.
  EXPECT_EQ(june[0].left, 3000);
  EXPECT_EQ(june[0].top, 810);
  EXPECT_EQ(june[0].height, 220);
  EXPECT_EQ(june[1].left, 120);
  EXPECT_EQ(june[1].top, 1090);
  EXPECT_EQ(june[2].left, 600);
  EXPECT_TRUE(june[0].weekend && june[1].weekend && !june[2].weekend);
  EXPECT_TRUE(june[29].enabled);
  EXPECT_FALSE(june[30].enabled);
  // September 2024 starts on a Sunday; day 31 continues the grid, greyed.
  const auto sept = datelayout::calendarCells(2024, 9);
  EXPECT_EQ(sept[0].left, 120);
  EXPECT_EQ(sept[6].left, 3000);
  EXPECT_EQ(sept[7].left, 120);
  EXPECT_EQ(sept[7].top, 1090);
  // Day 31 is 30 cells after a Sunday, which is column 2: 120 + 2 * 480 = 1080.
  EXPECT_EQ(sept[30].left, 1080);
  EXPECT_FALSE(sept[30].enabled);
  const auto feb = datelayout::calendarCells(2024, 2);
  // 2024 is a leap year, so day 29 is enabled and 30 and 31 are not.
  EXPECT_TRUE(feb[28].enabled);
  EXPECT_FALSE(feb[29].enabled);
  EXPECT_FALSE(feb[30].enabled);
  EXPECT_FALSE(datelayout::calendarCells(2024, 4)[30].enabled);
  EXPECT_EQ(datelayout::weekdayName(datelayout::weekday(QDate(2024, 3, 15))), QStringLiteral("星期五"));
  // Early years lay out without failing.
  EXPECT_TRUE(datelayout::calendarCells(1, 1)[30].enabled);
}

TEST(DateLayout, CalendarStepsStayWithinTheYears) {
  using datelayout::YearMonth;
  // Direction 1 steps back, 2 forward and 0 stays; yearMode moves a whole year and keeps the
  // month. A step that would leave years 1 to 9999 returns the start unchanged.
  struct Case {
    YearMonth from;
    int direction;
    bool yearMode;
    YearMonth to;
  } cases[] = {
      {{2024, 1}, 1, false, {2023, 12}}, {{2024, 1}, 1, true, {2023, 1}},  {{2024, 12}, 2, false, {2025, 1}},
      {{2024, 5}, 2, true, {2025, 5}},   {{2024, 5}, 0, false, {2024, 5}}, {{1, 3}, 1, true, {1, 3}},
      {{9999, 3}, 2, true, {9999, 3}},   {{1, 1}, 1, false, {1, 1}},       {{9999, 12}, 2, false, {9999, 12}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(datelayout::stepCalendar(c.from, c.direction, c.yearMode), c.to)
        << c.from.year << "-" << c.from.month << " dir " << c.direction;
}

} // namespace
} // namespace tq
