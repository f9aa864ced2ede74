/*
 * Checks the arithmetic that sizes and places a bill's canvas, and the decision on how a bill is
 * tied to the query window, without opening a window or a database. The canvas size is in pixels,
 * the placing in twips, at 15 twips to the pixel.
 */
#include "bill/bill_layout.h"
#include "bill/bill_mode.h"
#include "data/template_rows.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::bill;

TEST(BillLayout, CanvasIsSizedFromThePageOrThePicture) {
  data::TemplateHeader blank;
  blank.blankBackground = true;
  blank.pageWidth = 210;
  blank.pageHeight = 297;
  blank.backgroundZoom = 100;
  // At full zoom a page unit takes 4 pixels: 210 gives 840 and 297 gives 1188.
  EXPECT_EQ(layout::canvasPixels(blank), QSize(840, 1188));
  blank.backgroundZoom = 50;
  EXPECT_EQ(layout::canvasPixels(blank), QSize(420, 594)); // 6300 × 8910 twips

  data::TemplateHeader picture;
  picture.blankBackground = false;
  picture.pixelWidth = 1000;
  picture.pixelHeight = 601;
  picture.pageWidth = 999; // a picture background ignores the page size
  picture.backgroundZoom = 50;
  EXPECT_EQ(layout::canvasPixels(picture), QSize(500, 300)); // 300.5 lands on the even pixel
}

TEST(BillLayout, ContainerSitsUnderTheBarsUnlessTheWindowIsTooLow) {
  EXPECT_FALSE(layout::containerTwips(QSize(9000, 1365)));
  // The sides take 60 each, so 9000 leaves 8880; the height loses 1290 above and 75 below, so 6000
  // leaves 4635. At 1365 nothing is left, hence no rectangle above.
  EXPECT_EQ(layout::containerTwips(QSize(9000, 6000)), QRect(60, 1290, 8880, 4635));
}

// Order matters in the second case: 2900 fits into 3000 and centring would give 50, but the 100 to
// spare is under 210, so the rule for larger canvases must win.
TEST(BillLayout, CanvasIsPlacedByTheFirstRuleThatHolds) {
  struct Case {
    QSize container, canvas;
    QPoint at;
  } cases[] = {
      {{3100, 5000}, {3000, 3000}, {50, 1000}}, // fits both ways: centred
      {{3000, 3000}, {2900, 2900}, {0, 0}},     // larger both ways, counting the scroll bars
      {{3000, 5000}, {4000, 3000}, {0, 1000}},  // wider, and lower by 210 or more
      {{5000, 3000}, {3000, 4000}, {1000, 0}},  // higher, and narrower by 210 or more
  };
  for (const Case &c : cases)
    EXPECT_EQ(layout::canvasTwips(c.container, c.canvas), c.at)
        << c.container.width() << "x" << c.canvas.width();
}

// An associated bill (creatNew) is not tied even under a matching caption: it loads no record and
// loses navigation, though 票据管理 still gives it the stamp box.
TEST(BillMode, OnlyTheQueryWindowOnThisTemplateInItsTwoModesTiesTheBill) {
  const QString t = QStringLiteral("转账支票");
  struct Case {
    QString caption;
    bool creatNew;
    bool batch, sql, stamp, load, navOff, newOff;
  } cases[] = {
      {QString(), false, false, false, false, false, false, false},
      {QStringLiteral("票据查询 - 转账支票"), false, true, false, false, true, false, true},
      {QStringLiteral("票据管理 - 转账支票"), false, true, true, true, true, false, true},
      {QStringLiteral("票据查询 - 现金支票"), false, false, false, false, false, false, false},
      {QStringLiteral("批量套打 - 转账支票"), false, false, false, false, false, false, false},
      {QStringLiteral("票据查询 - 转账支票"), true, false, false, false, false, true, true},
      {QStringLiteral("票据管理 - 转账支票"), true, false, false, true, false, true, true},
  };
  for (const Case &c : cases) {
    const BillMode m = BillMode::decide(c.caption, t, c.creatNew);
    // Two captions occur twice, so the suffix tells their cases apart in a failure.
    SCOPED_TRACE(c.caption.toStdString() + (c.creatNew ? " associated" : ""));
    EXPECT_EQ(m.batchPrt, c.batch);
    EXPECT_EQ(m.sqlForm, c.sql);
    EXPECT_EQ(m.withStampBox, c.stamp);
    EXPECT_EQ(m.loadRecord, c.load);
    EXPECT_EQ(m.navigationDisabled, c.navOff);
    EXPECT_EQ(m.newBillDisabled, c.newOff);
  }
}
