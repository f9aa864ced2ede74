#include "bill_page_fixture.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::inkBounds;
using test::renderPage;

// Page pixels (1/96 inch at zoom 1) as millimetres.
double mm(double pixels) {
  return pixels / BillPageRenderer::px(1);
}

TEST(BillLines, DevicePenWidthFollowsTheZoomAndDashedStylesAreThinnest) {
  struct Case {
    int penWidth;
    int style;
    double zoom;
    int device;
  } cases[] = {
      {1, 0, 1, 0},   // one device dot, also on paper
      {2, 0, 1, 1},   // 1/96 inch
      {3, 0, 1.5, 3}, // 4.5 rounds to 4 (halves to even)
      {3, 6, 1.5, 0}, {3, 1, 1.5, 0}, {5, 2, 1, 0}, {0, 0, 1, 0}, {1, 0, 0.5, 0}, {5, 0, 0.25, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(BillPageRenderer::devicePenWidth(c.penWidth, c.style, c.zoom), c.device)
        << c.penWidth << "/" << c.style << " at " << c.zoom;

  // Drawn: a horizontal line of PenWidth 3 at zoom 1.5 is three pixels thick,
  // and its MoveX plays no part.
  PreviewEngine engine;
  engine.ZoomScale = 1.5;
  engine.DrawLine(10, 20, 40, 20, 0, 0, 3, false, 5, 5, QStringLiteral("L"), 0);
  const QRect ink = inkBounds(renderPage(engine));
  EXPECT_EQ(ink.height(), 3);
  EXPECT_EQ(ink.center().y(), qRound(BillPageRenderer::px(20) * 1.5));
  // Wide pens end round, half their width beyond the end points.
  EXPECT_NEAR(ink.left(), qRound(BillPageRenderer::px(10) * 1.5) - 1, 1);
  EXPECT_NEAR(ink.right(), qRound(BillPageRenderer::px(40) * 1.5) + 1, 1);

  // A thin line covers the pixels from its start up to its end, which is left out.
  PreviewEngine thin;
  thin.DrawLine(10, 20, 40, 20, 0, 0, 1, false, 0, 0, QString(), 0);
  EXPECT_EQ(inkBounds(renderPage(thin)), QRect(QPoint(38, 76), QPoint(150, 76)));
}

TEST(BillLines, RectangleIsCornerWidthAndHeightAndInsideFrameKeepsItsPenInside) {
  PreviewEngine engine;
  engine.DrawLine(10, 20, 30, 5, 0, 0, 1, true, 0, 0, QString(), 0);
  const LineRecord &r = engine.lines().front();
  const PageBox box = BillPageRenderer::lineBox(r, 1, 0, 0);
  EXPECT_EQ(box, (PageBox{38, 76, 151, 94}));
  EXPECT_NEAR(mm(box.left), 10, 0.15);
  EXPECT_NEAR(mm(box.top), 20, 0.15);
  EXPECT_NEAR(mm(box.right), 40, 0.15);
  EXPECT_NEAR(mm(box.bottom), 25, 0.15);
  // The outline covers the pixels inside the edges, right and bottom excluded.
  EXPECT_EQ(inkBounds(renderPage(engine)), QRect(QPoint(38, 76), QPoint(150, 93)));

  // A 4-unit solid pen straddles the edges; the inside-frame style is drawn
  // with the thinnest pen, like every style above 0, and stays within them.
  PreviewEngine thick;
  thick.DrawLine(10, 20, 30, 5, 0, 0, 5, true, 0, 0, QString(), 0);
  EXPECT_EQ(inkBounds(renderPage(thick)), QRect(QPoint(37, 75), QPoint(152, 95)));
  PreviewEngine inside;
  inside.DrawLine(10, 20, 30, 5, 0, 6, 5, true, 0, 0, QString(), 0);
  EXPECT_EQ(inkBounds(renderPage(inside)), QRect(QPoint(38, 76), QPoint(150, 93)));

  // Margins shift lines; style 5 draws nothing.
  const PageBox shifted = BillPageRenderer::lineBox(r, 2, 1.5f, -2);
  EXPECT_EQ(shifted, (PageBox{double(qRound(BillPageRenderer::px(11.5) * 2)),
                              double(qRound(BillPageRenderer::px(18) * 2)),
                              double(qRound((BillPageRenderer::px(11.5) + BillPageRenderer::px(30)) * 2)),
                              double(qRound((BillPageRenderer::px(18) + BillPageRenderer::px(5)) * 2))}));
  PreviewEngine none;
  none.DrawLine(10, 20, 30, 5, 0, 5, 1, true, 0, 0, QString(), 0);
  EXPECT_TRUE(inkBounds(renderPage(none)).isNull());
}

TEST(BillCircles, CentredOnTheBoxWithTheWidthOfHAsRadius) {
  PreviewEngine engine;
  // The letter is measured in the face the last text record left on the
  // surface (drawn far away, in 9 points; the circle sets its own size).
  TextRecord face = test::textRecord(QStringLiteral("x"), 100, 70, 10, 5);
  face.FontName = QStringLiteral("Courier New");
  face.FontSize = 9;
  engine.DrawText(face);
  engine.DrawCircle(10, 10, 20, 16, 12, false, 0xFF0000, 3, 3, QString(), 0);
  const QImage page = renderPage(engine);
  const QRect ink = inkBounds(page, [](const QColor &c) { return c.blue() > 200 && c.red() < 200; });
  ASSERT_FALSE(ink.isNull());
  EXPECT_NEAR(mm(ink.left() + ink.width() / 2.0), 15, 0.15);
  EXPECT_NEAR(mm(ink.top() + ink.height() / 2.0), 13, 0.15);
  MeasuringSurface surface(&page);
  surface.setFontName(QStringLiteral("Courier New"));
  surface.setFontSize(12);
  const double radius = surface.textWidth(QStringLiteral("H")) / 15;
  EXPECT_NEAR(ink.width(), 2 * radius, 1.5);
  EXPECT_TRUE(page.pixelColor(ink.left(), ink.center().y()).blue() > 200); // PenColor is 0x00BBGGRR
}

TEST(BillPictures, DrawnIntoTheirStoredBoxPlusShiftOverEverythingElse) {
  QImage red(10, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  PreviewEngine engine;
  engine.DrawText(test::textRecord(QStringLiteral("HIDDEN"), 10, 12, 20, 10));
  engine.DrawPicture(red, 10.5f, 11.5f, 20, 10, 0.25, 0, QStringLiteral("图片"), 0);
  const QList<PictureRecord> pictures = engine.pictures();
  const PictureRecord &r = pictures.front();
  const PageBox box = BillPageRenderer::pictureBox(r, 1, 0, 0);
  EXPECT_EQ(box, (PageBox{41, 43, 117, 81})); // px(10.75), px(11.5), plus px(20) and px(10)
  const QImage page = renderPage(engine);
  EXPECT_EQ(inkBounds(page, test::isRed), QRect(QPoint(41, 43), QPoint(116, 80)));
  // The text under it is covered; only what lies outside the picture shows.
  EXPECT_TRUE(inkBounds(page, test::isBlack).isNull() ||
              !QRect(QPoint(41, 43), QPoint(116, 80)).contains(inkBounds(page, test::isBlack)));
  // On paper the box keeps its fractions.
  const PageBox exact = BillPageRenderer::pictureBox(r, 1, 0, 0, true);
  EXPECT_DOUBLE_EQ(exact.left, BillPageRenderer::px(10.75));
  EXPECT_DOUBLE_EQ(exact.bottom, BillPageRenderer::px(11.5) + BillPageRenderer::px(10));

  // Adjust frame: 1 mm outside on the left and top, 2 pixels right and below.
  const PageBox frame = BillPageRenderer::pictureFrame(r, 1, 0, 0);
  EXPECT_EQ(frame,
            (PageBox{double(qRound(BillPageRenderer::px(9.75))), double(qRound(BillPageRenderer::px(10.5))),
                     double(qRound(BillPageRenderer::px(10.75) + 2 + BillPageRenderer::px(20))),
                     double(qRound(BillPageRenderer::px(11.5) + 2 + BillPageRenderer::px(10)))}));
}

TEST(BillPage, AdjustFramesMarkThePickedElementRedOnScreenOnly) {
  PreviewEngine engine;
  engine.DrawText(test::textRecord(QStringLiteral("a"), 10, 10, 20, 8));
  engine.DrawText(test::textRecord(QStringLiteral("b"), 40, 10, 20, 8));
  engine.DrawText(test::textRecord(QStringLiteral("c"), 70, 10, 20, 8));
  engine.DrawText(test::textRecord(QStringLiteral("d"), 10, 40, 20, 8));
  // Records 0 and 1 print one element, 2 another, 3 none.
  PreviewEngine named;
  const char *names[] = {"金额", "金额", "日期", ""};
  for (int i = 0; i < 4; ++i) {
    TextRecord r = engine.texts()[i];
    r.CtlName = QString::fromUtf8(names[i]);
    named.DrawText(r);
  }
  named.ModifyNote = true;
  named.SelTextIndex = 1;
  const auto framed = [](const QImage &page, const PageBox &b, bool (*colour)(const QColor &)) {
    int hits = 0;
    for (int y = b.top; y < b.bottom; ++y)
      hits += colour(page.pixelColor(b.left, y)) ? 1 : 0;
    return hits > 0;
  };
  const auto frameOf = [&](int i) { return BillPageRenderer::textFrame(named.texts()[i], 1, 0, 0); };

  QImage page = renderPage(named);
  EXPECT_TRUE(framed(page, frameOf(0), test::isRed));
  EXPECT_TRUE(framed(page, frameOf(1), test::isRed));
  EXPECT_TRUE(framed(page, frameOf(2), test::isBlack));
  EXPECT_FALSE(framed(page, frameOf(2), test::isRed));
  EXPECT_FALSE(framed(page, frameOf(3), test::isBlack)); // no name, no frame

  page = renderPage(named, true); // printed in adjust mode: all black, on the exact box
  EXPECT_TRUE(inkBounds(page, test::isRed).isNull());
  EXPECT_TRUE(framed(page, BillPageRenderer::textFrame(named.texts()[0], 1, 0, 0, true), test::isBlack));

  named.SelTextIndex = 4; // designates no record of this document
  EXPECT_TRUE(inkBounds(renderPage(named), test::isRed).isNull());
  named.SelTextIndex = -2;
  EXPECT_TRUE(inkBounds(renderPage(named), test::isRed).isNull());

  named.ModifyNote = false;
  EXPECT_FALSE(framed(renderPage(named), frameOf(2), test::isBlack));
}

TEST(BillPage, OnlyRecordsOfTheCurrentPageAreDrawn) {
  QImage red(2, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  PreviewEngine engine;
  engine.PageCount = 2;
  engine.DrawText({.Text = QStringLiteral("x"),
                   .X = 5,
                   .y = 5,
                   .Width = 20,
                   .Height = 5,
                   .FontName = QStringLiteral("Arial"),
                   .FontSize = 12,
                   .PageNum = 1});
  engine.DrawLine(5, 20, 50, 20, 0, 0, 1, false, 0, 0, QString(), 1);
  engine.DrawCircle(5, 30, 10, 35, 9, false, 0, 0, 0, QString(), 1);
  engine.DrawPicture(red, 30, 30, 5, 5, 0, 0, QString(), 1);
  EXPECT_TRUE(inkBounds(renderPage(engine)).isNull());
  PreviewEngine empty;
  EXPECT_TRUE(inkBounds(renderPage(empty)).isNull());
  engine.PageNO = 1;
  EXPECT_FALSE(inkBounds(renderPage(engine), test::isRed).isNull());
  EXPECT_FALSE(inkBounds(renderPage(engine), test::isBlack).isNull());
}

} // namespace
} // namespace tq
