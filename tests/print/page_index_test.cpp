#include "bill_page_fixture.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>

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

// A run draws its pages in order, and a caller may still come back to a
// page drawn before, or draw one numbered lower: every page keeps all its
// own records, in the order they came, whether they were written to the
// page file or not.
TEST(PageIndex, APageDrawnAgainAfterARunInOrderKeepsAllItsRecords) {
  PreviewEngine engine;
  engine.setSpillBounds(6, 2);
  QMap<std::int32_t, QStringList> expected;
  const auto add = [&](std::int32_t page, const QString &text) {
    TextRecord t = test::textRecord(text, 10, 5, 10, 10);
    t.PageNum = page;
    engine.DrawText(t);
    expected[page] << text;
  };
  for (std::int32_t page = 0; page < 12; page += 2) {
    add(page, QStringLiteral("a%1").arg(page));
    add(page, QStringLiteral("b%1").arg(page));
  }
  const auto check = [&](const char *when) {
    for (std::int32_t page = -2; page < 13; ++page) {
      QStringList got;
      for (const auto &[i, r] : engine.billPage(page).texts)
        got << r.Text;
      EXPECT_EQ(got, expected.value(page)) << when << " page " << page;
    }
  };
  check("in order");
  EXPECT_EQ(engine.billPages(), (QList<std::int32_t>{0, 2, 4, 6, 8, 10}));
  EXPECT_TRUE(engine.hasSpilledPages());
  add(4, QStringLiteral("c4"));
  add(-1, QStringLiteral("d-1"));
  add(4, QStringLiteral("e4"));
  add(11, QStringLiteral("f11"));
  check("out of order");
  EXPECT_EQ(engine.billPages(), (QList<std::int32_t>{0, 2, 4, 6, 8, 10, -1, 11}));
}

// A long run's pages, thousands of them, many written to the page file:
// each page's records keep their places in the document's lists, as the
// record at each place says.
TEST(PageIndex, EveryPageOfALongRunKnowsWhereItsRecordsStand) {
  PreviewEngine engine;
  engine.setSpillBounds(64, 16);
  constexpr std::int32_t kPages = 3000;
  for (std::int32_t page = 0; page < kPages; ++page)
    for (int i = 0; i <= page % 3; ++i) {
      TextRecord t = test::textRecord(QStringLiteral("%1.%2").arg(page).arg(i), 10, 5, 10, 10);
      t.PageNum = page;
      engine.DrawText(t);
    }
  ASSERT_TRUE(engine.hasSpilledPages());
  qsizetype next = 0;
  for (std::int32_t page = 0; page < kPages; ++page) {
    int i = 0;
    for (const auto &[index, r] : engine.billPage(page).texts) {
      ASSERT_EQ(index, next++) << page;
      ASSERT_EQ(r.Text, QStringLiteral("%1.%2").arg(page).arg(i++)) << page;
    }
    ASSERT_EQ(i, page % 3 + 1) << page;
  }
  EXPECT_EQ(engine.textCount(), next);
  for (const qsizetype index : {qsizetype(0), qsizetype(2047), qsizetype(2048), next - 1})
    EXPECT_EQ(engine.textAt(index).Text.section(QLatin1Char('.'), 0, 0).toInt(), engine.textAt(index).PageNum)
        << index;
}

// A long run drawn in page order writes the places of its written pages to
// the page file as well: memory holds a block or two of them however long
// the run. Every page still reads back as drawn; a written page nudged in
// adjust mode keeps the nudge once it has left the pages read back; and a
// page drawn out of order afterwards finds every page's place again.
TEST(PageIndex, ALongRunKeepsTheIndexOfItsWrittenPagesInThePageFile) {
  PreviewEngine engine;
  engine.setSpillBounds(64, 16);
  constexpr std::int32_t kPages = 6000;
  QMap<std::int32_t, QStringList> expected;
  QList<std::int32_t> order;
  std::size_t most = 0;
  const auto add = [&](std::int32_t page, const QString &text) {
    TextRecord t = test::textRecord(text, 10, 5, 10, 10);
    t.PageNum = page;
    engine.DrawText(t);
    if (!expected.contains(page))
      order << page;
    expected[page] << text;
    most = std::max(most, engine.pagePlacesInMemory());
  };
  for (std::int32_t page = 0; page < kPages; ++page)
    for (int i = 0; i <= page % 2; ++i)
      add(page, QStringLiteral("%1.%2").arg(page).arg(i));
  EXPECT_LE(most, std::size_t(2100)) << "places of 6,000 pages held in memory";
  const auto check = [&](const char *when, float nudgedX, bool inOrder) {
    qsizetype next = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      const BillPageRecords records = engine.billPage(it.key());
      ASSERT_TRUE(records.readable) << when << " page " << it.key();
      QStringList got;
      for (const auto &[index, r] : records.texts) {
        if (inOrder) {
          ASSERT_EQ(index, next++) << when << " page " << it.key();
        }
        got << r.Text;
        ASSERT_EQ(r.X, it.key() == 100 && got.size() == 1 ? nudgedX : 10.0f) << when << " page " << it.key();
      }
      ASSERT_EQ(got, it.value()) << when;
    }
    EXPECT_EQ(engine.billPages(), order) << when;
    EXPECT_TRUE(engine.pagesReadable()) << when;
  };
  check("in order", 10, true);
  // Page 100's first text: 100 pages of 1 or 2 texts before it.
  engine.shiftText(150, 2.5f, 0);
  for (std::int32_t page = 3000; page < 3020; ++page)
    engine.billPage(page); // page 100 leaves the pages read back, written again
  check("nudged", 12.5f, true);
  add(5, QStringLiteral("again 5"));
  add(kPages, QStringLiteral("last"));
  check("out of order", 12.5f, false);
  EXPECT_EQ(engine.pagePlacesInMemory(), std::size_t(kPages + 2));

  // Places that cannot be read back make their pages unreadable ones, never
  // blank or another page's, before and after a page out of order.
  PreviewEngine spoilt;
  spoilt.setSpillBounds(64, 16);
  for (std::int32_t page = 0; page < kPages; ++page) {
    TextRecord t = test::textRecord(QStringLiteral("%1").arg(page), 10, 5, 10, 10);
    t.PageNum = page;
    spoilt.DrawText(t);
  }
  QFile file(spoilt.pageFileName());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.write(QByteArray(file.size(), '\0')));
  file.close();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(spoilt.billPage(1500).readable);
    EXPECT_TRUE(spoilt.textAt(1500).Text.isEmpty());
    EXPECT_FALSE(spoilt.pagesReadable());
    const BillPageRecords last = spoilt.billPage(kPages - 1);
    ASSERT_TRUE(last.readable);
    ASSERT_EQ(last.texts.size(), 1);
    EXPECT_EQ((*last.texts.begin()).record.Text, QStringLiteral("%1").arg(kPages - 1));
    TextRecord t = test::textRecord(QStringLiteral("again"), 10, 5, 10, 10);
    t.PageNum = 3;
    spoilt.DrawText(t);
  }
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

// A long run measures a one-off text or two on every page: the widths kept
// stay within a small bound however many texts come, while a text that
// comes again and again keeps its width.
TEST(KeptMeasures, KeptWidthsStayFewHoweverManyTextsAreMeasured) {
  MeasuringSurface::forgetMeasurements();
  QImage screen(1, 1, QImage::Format_RGB32);
  MeasuringSurface surface(&screen);
  surface.setFontName(QStringLiteral("Arial"));
  surface.setFontSize(10);
  const QFontMetricsF fm(surface.font(), &screen);
  const QString often = QStringLiteral("2024-05-17");
  const double oftenWidth = fm.horizontalAdvance(often) * 1440 / screen.logicalDpiX();
  const auto heapInUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return std::int64_t(m.uordblks + m.hblkhd);
  };
  const std::int64_t before = heapInUse();
  std::int64_t most = 0;
  for (int i = 0; i < 300000; ++i) {
    surface.textWidth(QStringLiteral("Payee %1").arg(i));
    if (i % 64 == 0) {
      ASSERT_DOUBLE_EQ(surface.textWidth(often), oftenWidth) << i;
      most = std::max(most, heapInUse() - before);
    }
  }
  EXPECT_LT(most, std::int64_t(1) << 20) << "bytes held for the widths of 300,000 texts";
  ASSERT_DOUBLE_EQ(surface.textWidth(QStringLiteral("Payee 7")),
                   fm.horizontalAdvance(QStringLiteral("Payee 7")) * 1440 / screen.logicalDpiX());
}

} // namespace
} // namespace tq
