#include "bill_page_fixture.h"
#include "elements/picture_code/module_stretch.h"
#include "print/preview/page_pictures.h"
#include "print/preview/preview_engine.h"

#include <QTemporaryDir>

#include <QColorSpace>
#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tq {
namespace {

// Two colours a bit each, as the page file keeps them, worked out pixel by
// pixel: the first pixel's colour, the first other one (or the first again),
// then bit i set where pixel i is not the first colour; empty with a third.
QByteArray packedByHand(const QImage &image) {
  const qsizetype n = qsizetype(image.width()) * image.height();
  const auto at = [&](qsizetype i) {
    return quint32(image.pixel(int(i % image.width()), int(i / image.width())));
  };
  quint32 colour[2] = {at(0), at(0)};
  for (qsizetype i = 1; i < n && colour[1] == colour[0]; ++i)
    colour[1] = at(i);
  QByteArray packed(16 + (n + 7) / 8, '\0');
  const quint32 mark = 0xFF324331u, count = quint32(n);
  std::memcpy(packed.data(), &mark, 4);
  std::memcpy(packed.data() + 4, &count, 4);
  std::memcpy(packed.data() + 8, colour, 8);
  for (qsizetype i = 0; i < n; ++i) {
    if (at(i) != colour[0] && at(i) != colour[1])
      return {};
    if (at(i) != colour[0])
      packed[16 + i / 8] = char(packed[16 + i / 8] | (1 << (i % 8)));
  }
  return packed;
}

QByteArray packed(const QImage &image) {
  return packTwoColours(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes(),
                        image.width());
}

// Widths on and off a byte's and a word's edge, lines that repeat the one
// above in runs (as a stretched code's do) or never, a quiet zone round
// the pattern (the second colour then first seen far into the pixels, as
// in a code's symbol), and a third colour in the first, a middle or the
// very last pixel.
TEST(PagePictures, TwoColourPixelsPackBitForBitAsTheyAreCounted) {
  struct Case {
    int width, height, lines; // lines: how many lines each row of the pattern takes
  };
  const Case cases[] = {{1, 1, 1},   {1, 9, 3},    {3, 5, 1},   {7, 7, 2},   {8, 4, 1},
                        {9, 9, 4},   {29, 29, 1},  {29, 87, 3}, {57, 13, 5}, {64, 3, 1},
                        {65, 65, 7}, {130, 40, 2}, {80, 80, 3}, {200, 9, 9}, {333, 17, 16}};
  for (const Case &c : cases)
    for (const int quiet : {0, 4})
      for (int third = -1; third < 3; ++third) {
        const int width = c.width + 2 * quiet, height = c.height + 2 * quiet;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < c.height; ++y)
          for (int x = 0; x < c.width; ++x)
            if (((unsigned(x) * 2654435761u) ^ (unsigned(y / c.lines) * 40503u)) % 3 == 0)
              image.setPixel(quiet + x, quiet + y, qRgb(0, 0, 0));
        const QPoint spots[] = {{0, 0}, {width / 2, height / 2}, {width - 1, height - 1}};
        if (third >= 0)
          image.setPixel(spots[third], qRgb(200, 10, 10));
        const QByteArray want = packedByHand(image);
        const QByteArray got = packed(image);
        EXPECT_EQ(got, want) << c.width << "x" << c.height << " by " << c.lines << ", quiet " << quiet
                             << ", third " << third;
        if (!want.isEmpty()) {
          const QByteArray back = unpackPixels(got.constData(), got.size());
          ASSERT_EQ(back.size(), image.sizeInBytes());
          EXPECT_EQ(std::memcmp(back.constData(), image.constBits(), std::size_t(back.size())), 0);
        }
      }
  // A photograph is told within its first pixels and left to compression.
  QImage photo(500, 400, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x)
      photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  EXPECT_TRUE(packed(photo).isEmpty());
}

// Comparing two pictures tells what their content keys tell, wherever they
// differ: in the first line, the middle one, the last pixel, their shape,
// resolution or colour table.
TEST(PagePictures, PicturesCompareAsTheirContentKeys) {
  QImage code(81, 81, QImage::Format_RGB32);
  code.fill(Qt::white);
  for (int y = 0; y < code.height(); ++y)
    for (int x = 0; x < code.width(); ++x)
      if ((x / 3 + y / 3) % 2)
        code.setPixel(x, y, qRgb(0, 0, 0));
  const auto changed = [&](auto change) {
    QImage other = code.copy();
    change(other);
    return other;
  };
  const QImage others[] = {
      code.copy(),
      changed([](QImage &i) { i.setPixel(5, 0, qRgb(1, 2, 3)); }),
      changed([](QImage &i) { i.setPixel(40, 40, qRgb(255, 255, 255) ^ i.pixel(40, 40)); }),
      changed([](QImage &i) { i.setPixel(80, 80, qRgb(9, 9, 9)); }),
      changed([](QImage &i) { i.setPixel(0, 39, qRgb(9, 9, 9)); }),
      changed([](QImage &i) { i.setDotsPerMeterX(i.dotsPerMeterX() + 1); }),
      code.copy(0, 0, 81, 80),
      code.convertToFormat(QImage::Format_ARGB32),
      code.convertToFormat(QImage::Format_Indexed8),
  };
  for (std::size_t k = 0; k < std::size(others); ++k) {
    EXPECT_EQ(sameContent(code, others[k]), pictureContentKey(code) == pictureContentKey(others[k])) << k;
    EXPECT_EQ(sameContent(others[k], code), sameContent(code, others[k])) << k;
  }
  EXPECT_TRUE(sameContent(code, others[0]));
  // One that carries more than its pixels is never taken for another.
  const QImage spaced = changed([](QImage &i) { i.setColorSpace(QColorSpace::SRgb); });
  EXPECT_FALSE(sameContent(code, spaced));
}

// A picture drawn anew on the next page is held as the one before only
// when every pixel is the same, wherever the one that differs lies.
TEST(PagePictures, APictureDrawnAnewIsHeldOnlyWithAllItsPixels) {
  QImage code(81, 81, QImage::Format_RGB32);
  code.fill(Qt::white);
  for (int y = 0; y < code.height(); ++y)
    for (int x = 0; x < code.width(); ++x)
      if ((x / 3 * 7 + y / 3 * 3) % 5 == 0)
        code.setPixel(x, y, qRgb(0, 0, 0));
  const auto with = [&](QPoint at) {
    QImage other = code.copy();
    other.setPixel(at, other.pixel(at) == qRgb(0, 0, 0) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return other;
  };
  const struct {
    QImage image;
    bool held;
  } pages[] = {{code, false},          {code.copy(), true},     {with({4, 0}), false},
               {with({0, 40}), false}, {with({80, 80}), false}, {code.copy(), true}};
  PreviewEngine engine;
  for (int p = 0; p < int(std::size(pages)); ++p)
    engine.DrawPicture(pages[p].image, 10, 10, 20, 20, 0, 0, QStringLiteral("码"), p);
  const QList<PictureRecord> drawn = engine.pictures();
  ASSERT_EQ(drawn.size(), qsizetype(std::size(pages)));
  for (int p = 0; p < int(std::size(pages)); ++p) {
    EXPECT_EQ(drawn[p].Image.cacheKey() == drawn[0].Image.cacheKey(), p == 0 || pages[p].held) << p;
    EXPECT_EQ(drawn[p].Image, pages[p].image) << p;
  }
}

// A logo on every page beside a code of each page's own, more codes than
// are kept for sharing: the logo stays shared, each page keeps its own
// pixels, and a code drawn again is shared only while it is among the
// recent ones.
TEST(PagePictures, ALogoStaysSharedWhileEveryPageAddsAPictureOfItsOwn) {
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(qRgb(10, 120, 200));
  const auto codeOf = [](int page) {
    QImage code(33, 33, QImage::Format_RGB32);
    code.fill(Qt::white);
    for (int y = 0; y < code.height(); ++y)
      for (int x = 0; x < code.width(); ++x)
        if (((unsigned(x) * 2654435761u) ^ (unsigned(y) * 40503u) ^ unsigned(page) * 97u) % 3 == 0)
          code.setPixel(x, y, qRgb(0, 0, 0));
    return code;
  };
  constexpr int kPages = 20;
  std::vector<QImage> codes;
  PreviewEngine engine;
  for (int p = 0; p < kPages; ++p) {
    codes.push_back(codeOf(p));
    engine.DrawPicture(logo.copy(), 5, 2, 20, 10, 0, 0, QStringLiteral("标志"), p);
    engine.DrawPicture(codes.back(), 180, 50, 20, 20, 0, 0, QStringLiteral("码"), p);
  }
  // Drawn again: one of the last few codes, and the first one, long gone.
  engine.DrawPicture(codeOf(kPages - 3), 180, 50, 20, 20, 0, 0, QStringLiteral("码"), kPages);
  engine.DrawPicture(codeOf(0), 180, 50, 20, 20, 0, 0, QStringLiteral("码"), kPages + 1);
  const QList<PictureRecord> drawn = engine.pictures();
  ASSERT_EQ(drawn.size(), 2 * kPages + 2);
  for (int p = 0; p < kPages; ++p) {
    EXPECT_EQ(drawn[2 * p].Image.cacheKey(), drawn[0].Image.cacheKey()) << p;
    EXPECT_EQ(drawn[2 * p].Image, logo) << p;
    EXPECT_EQ(drawn[2 * p + 1].Image.cacheKey(), codes[std::size_t(p)].cacheKey()) << p;
    EXPECT_EQ(drawn[2 * p + 1].Image, codes[std::size_t(p)]) << p;
  }
  EXPECT_EQ(drawn[2 * kPages].Image.cacheKey(), codes[kPages - 3].cacheKey());
  EXPECT_EQ(drawn[2 * kPages + 1].Image, codes[0]);
  EXPECT_NE(drawn[2 * kPages + 1].Image.cacheKey(), codes[0].cacheKey());
}

// A code handed on by its modules and size alone makes the document its
// stretched picture makes: the same pictures, held alike, drawn the same on
// screen and on paper, spilled to the page file and read back alike. Codes
// repeat (held without being made), small ones take fewer pixels than
// modules, and a plain picture comes with a code's pixels (held as the
// code, made then).
TEST(PagePictures, ACodeByItsModulesAloneMakesWhatItsStretchMakes) {
  const auto symbolOf = [](int n) {
    QImage symbol(21, 21, QImage::Format_RGB32);
    for (int y = 0; y < symbol.height(); ++y)
      for (int x = 0; x < symbol.width(); ++x)
        symbol.setPixel(x, y,
                        ((unsigned(x) * 2654435761u) ^ (unsigned(y) * 40503u) ^ unsigned(n) * 97u) % 3
                            ? qRgb(255, 255, 255)
                            : qRgb(0, 0, 0));
    return symbol;
  };
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(qRgb(10, 120, 200));
  const QSize size(130, 97);
  constexpr int kPages = 14;
  QTemporaryDir folder;
  PreviewEngine stretched, byModules;
  for (PreviewEngine *e : {&stretched, &byModules})
    e->setSpillBounds(120, 60, folder.path());
  for (int p = 0; p < kPages; ++p) {
    // Each third page repeats the code before; page 7 also shows page 6's
    // code as a plain picture.
    const QImage symbol = symbolOf(p - (p % 3 == 2 ? 1 : 0));
    for (PreviewEngine *e : {&stretched, &byModules})
      e->DrawPicture(logo.copy(), 5, 2, 20, 10, 0, 0, QStringLiteral("标志"), p);
    stretched.DrawPicture(stretchModules(symbol, size), 60, 30, 34, 25, 0, 0, QStringLiteral("码"), p,
                          symbol.copy());
    byModules.DrawStretchedPicture(symbol.copy(), size, 60, 30, 34, 25, 0, 0, QStringLiteral("码"), p);
    // A small code: fewer pixels than modules, and one of another shape.
    const QImage small = p % 4 == 3 ? symbolOf(p).copy(0, 0, 25, 17) : symbol;
    stretched.DrawPicture(stretchModules(small, QSize(15, 12)), 100, 60, 8, 6, 0, 0, QString(), p,
                          small.copy());
    byModules.DrawStretchedPicture(small.copy(), QSize(15, 12), 100, 60, 8, 6, 0, 0, QString(), p);
    if (p == 7)
      for (PreviewEngine *e : {&stretched, &byModules})
        e->DrawPicture(stretchModules(symbolOf(6), size), 5, 40, 34, 25, 0, 0, QString(), p);
  }
  EXPECT_TRUE(stretched.hasSpilledPages());
  EXPECT_EQ(byModules.hasSpilledPages(), stretched.hasSpilledPages());
  const QList<PictureRecord> want = stretched.pictures(), got = byModules.pictures();
  ASSERT_EQ(got.size(), want.size());
  for (qsizetype i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Image, want[i].Image) << i;
    EXPECT_EQ(got[i].Image.dotsPerMeterX(), want[i].Image.dotsPerMeterX()) << i;
    EXPECT_EQ(got[i].Modules, want[i].Modules) << i;
    EXPECT_EQ(got[i].Stretched, want[i].Stretched) << i;
    EXPECT_EQ(got[i].Modules.cacheKey() == got[0].Modules.cacheKey(),
              want[i].Modules.cacheKey() == want[0].Modules.cacheKey())
        << i;
    if (i > 0) { // a repeated code shares its modules with the one before
      EXPECT_EQ(got[i].Modules.cacheKey() == got[i - 1].Modules.cacheKey() && !got[i].Modules.isNull(),
                want[i].Modules.cacheKey() == want[i - 1].Modules.cacheKey() && !want[i].Modules.isNull())
          << i;
    }
  }
  for (int p = 0; p < kPages; ++p) {
    stretched.PageNO = byModules.PageNO = p;
    for (const bool printing : {false, true})
      EXPECT_EQ(test::renderPage(byModules, printing, 120, 80),
                test::renderPage(stretched, printing, 120, 80))
          << "page " << p << (printing ? " on paper" : " on screen");
  }
}

} // namespace
} // namespace tq
