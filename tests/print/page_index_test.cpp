#include "bill_page_fixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::inkBounds;
using test::renderPage;

// Records of two pages appended in turns: each page shows its own, and a
// document started afresh shows nothing of the one before.
TEST(PageIndex, APageDrawsItsOwnRecordsWhereverTheyStandInTheLists) {
  PreviewEngine engine;
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::black);
  const auto add = [&](std::int32_t page, float x) {
    TextRecord t = test::textRecord(QStringLiteral("W"), x, 5, 10, 10);
    t.PageNum = page;
    engine.DrawText(t);
    engine.DrawLine(x, 30, x + 5, 30, 0, 0, 2, false, 0, 0, QString(), page);
    engine.DrawCircle(x, 45, x + 5, 50, 9, false, 0, 0, 0, QString(), page);
    engine.DrawPicture(picture, x, 60, 5, 5, 0, 0, QString(), page);
  };
  add(0, 10);
  add(1, 60);
  add(0, 20);
  add(1, 80);
  const auto columns = [&](std::int32_t page) {
    engine.PageNO = page;
    const QImage image = renderPage(engine);
    const QRect all = inkBounds(image);
    return std::pair{qRound(all.left() / BillPageRenderer::px(1)),
                     qRound(all.right() / BillPageRenderer::px(1))};
  };
  const auto [left0, right0] = columns(0);
  EXPECT_GE(left0, 9);
  EXPECT_LE(right0, 26);
  const auto [left1, right1] = columns(1);
  EXPECT_GE(left1, 59);
  EXPECT_LE(right1, 86);
  EXPECT_LE(left1, 61);
  EXPECT_GE(right1, 80);

  engine.ClearDim();
  engine.DrawLine(100, 30, 105, 30, 0, 0, 2, false, 0, 0, QString(), 1);
  engine.PageNO = 0;
  EXPECT_TRUE(inkBounds(renderPage(engine)).isNull());
  engine.PageNO = 1;
  const QRect only = inkBounds(renderPage(engine, false, 120));
  EXPECT_GE(only.left(), qRound(BillPageRenderer::px(99))); // nothing left of the old pages
}

// Kept widths belong to one font on one kind of device: a width measured
// once comes back for the same font and never for another size, weight or
// resolution.
TEST(KeptMeasures, KeptMeasurementsAreThoseOfTheirOwnFontAndDevice) {
  MeasuringSurface::forgetMeasurements();
  QImage screen(1, 1, QImage::Format_RGB32);
  QImage fine(1, 1, QImage::Format_RGB32);
  fine.setDotsPerMeterX(47244); // 1200 dpi
  fine.setDotsPerMeterY(47244);
  const QString text = QStringLiteral("Wide 1,234.50 元");
  struct Case {
    const QImage *device;
    double points;
    bool bold;
  } cases[] = {{&screen, 12, false}, {&screen, 12, true}, {&screen, 9.5, false},
               {&fine, 12, false},   {&fine, 12, true},   {&screen, 12, false}};
  for (int round = 0; round < 2; ++round) {
    for (const Case &c : cases) {
      MeasuringSurface surface(c.device);
      surface.setFontName(QStringLiteral("Arial"));
      surface.setFontSize(c.points);
      surface.setFontBold(c.bold);
      QFont font = surface.font();
      const QFontMetricsF fm(font, c.device);
      EXPECT_DOUBLE_EQ(surface.textWidth(text), fm.horizontalAdvance(text) * 1440 / c.device->logicalDpiX())
          << c.points << (c.bold ? " bold" : "") << " at " << c.device->logicalDpiX();
      EXPECT_DOUBLE_EQ(surface.textHeight(QStringLiteral("H\r\nH")),
                       2 * (fm.ascent() + fm.descent()) * 1440 / c.device->logicalDpiY());
    }
  }
}

// A long run measures a one-off text or two on every page: a kept width
// holds on to no text of the run, and each text still gets its own width.
TEST(KeptMeasures, AKeptWidthHoldsOnToNoText) {
  MeasuringSurface::forgetMeasurements();
  QImage screen(1, 1, QImage::Format_RGB32);
  MeasuringSurface surface(&screen);
  surface.setFontName(QStringLiteral("Arial"));
  surface.setFontSize(10);
  const QFontMetricsF fm(surface.font(), &screen);
  for (int i = 0; i < 2000; ++i) {
    QString oneOff = QStringLiteral("Payee %1").arg(i);
    const double width = surface.textWidth(oneOff);
    EXPECT_TRUE(oneOff.isDetached()) << i;
    ASSERT_DOUBLE_EQ(width, fm.horizontalAdvance(oneOff) * 1440 / screen.logicalDpiX()) << i;
    ASSERT_DOUBLE_EQ(surface.textWidth(QStringLiteral("Payee %1").arg(i)), width) << i;
  }
}

} // namespace
} // namespace tq
