#include "bill_page_fixture.h"
#include "pdf_words.h"

#include "elements/picture_code/module_stretch.h"
#include "platform/printing/paper_numbers.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/page_file.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <limits>
#include <set>

namespace tq {
namespace {

using test::renderPage;

// Field by field, floats and doubles by their bits (a -0 or a NaN included).
template <class F> bool same(F a, F b) {
  if constexpr (std::is_floating_point_v<F>)
    return std::memcmp(&a, &b, sizeof a) == 0;
  else
    return a == b;
}
bool sameString(const QString &a, const QString &b) {
  return a == b && a.isNull() == b.isNull();
}
bool sameImage(const QImage &a, const QImage &b) {
  return a == b && a.isNull() == b.isNull() && a.format() == b.format() && a.colorTable() == b.colorTable() &&
         a.dotsPerMeterX() == b.dotsPerMeterX() && a.dotsPerMeterY() == b.dotsPerMeterY() &&
         a.offset() == b.offset() && a.devicePixelRatio() == b.devicePixelRatio() &&
         a.colorSpace() == b.colorSpace();
}
bool sameRecord(const TextRecord &a, const TextRecord &b) {
  return sameString(a.Text, b.Text) && same(a.X, b.X) && same(a.y, b.y) && same(a.Width, b.Width) &&
         same(a.Height, b.Height) && sameString(a.FontName, b.FontName) && same(a.FontSize, b.FontSize) &&
         a.FontBold == b.FontBold && a.FontItalic == b.FontItalic && a.FontUnderline == b.FontUnderline &&
         a.FontStrikethru == b.FontStrikethru && same(a.FontHeight, b.FontHeight) &&
         same(a.FontWidth, b.FontWidth) && a.ForeColor == b.ForeColor && same(a.TextAngle, b.TextAngle) &&
         a.AlignVertical == b.AlignVertical && a.AlignHorizontal == b.AlignHorizontal &&
         a.TextStyle == b.TextStyle && same(a.RowSpace, b.RowSpace) && same(a.ColSpace, b.ColSpace) &&
         same(a.MoveX, b.MoveX) && same(a.MoveY, b.MoveY) && sameString(a.CtlName, b.CtlName) &&
         a.PageNum == b.PageNum;
}
bool sameRecord(const PictureRecord &a, const PictureRecord &b) {
  return sameImage(a.Image, b.Image) && same(a.X, b.X) && same(a.y, b.y) && same(a.Width, b.Width) &&
         same(a.Height, b.Height) && same(a.MoveX, b.MoveX) && same(a.MoveY, b.MoveY) &&
         sameString(a.CtlName, b.CtlName) && a.PageNum == b.PageNum && sameImage(a.Modules, b.Modules);
}
bool sameRecord(const LineRecord &a, const LineRecord &b) {
  return same(a.X1, b.X1) && same(a.Y1, b.Y1) && same(a.X2, b.X2) && same(a.Y2, b.Y2) &&
         a.PenColor == b.PenColor && a.PenStyle == b.PenStyle && a.PenWidth == b.PenWidth &&
         a.Rectangle == b.Rectangle && same(a.MoveX, b.MoveX) && same(a.MoveY, b.MoveY) &&
         sameString(a.CtlName, b.CtlName) && a.PageNum == b.PageNum;
}
bool sameRecord(const CircleRecord &a, const CircleRecord &b) {
  return same(a.X1, b.X1) && same(a.Y1, b.Y1) && same(a.X2, b.X2) && same(a.Y2, b.Y2) &&
         same(a.FontSize, b.FontSize) && a.FontBold == b.FontBold && a.PenColor == b.PenColor &&
         same(a.MoveX, b.MoveX) && same(a.MoveY, b.MoveY) && sameString(a.CtlName, b.CtlName) &&
         a.PageNum == b.PageNum;
}
template <class R> void expectSameLists(const QList<R> &got, const QList<R> &want, const char *what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (qsizetype i = 0; i < want.size(); ++i)
    ASSERT_TRUE(sameRecord(got[i], want[i])) << what << " " << i;
}

// A run of pages like a real one, with every field given an awkward value:
// texts (null and empty names, fractions, a -0), a line's NaN, a template picture
// shared by every page, a code picture of each page's own with its modules,
// an indexed picture, one with a colour space, lines and circles.
struct SpillRun {
  static constexpr int kPages = 60;
  QImage logo{24, 12, QImage::Format_ARGB32};
  QImage indexed{9, 5, QImage::Format_Indexed8};
  QImage profiled{6, 6, QImage::Format_RGB32};
  SpillRun() {
    for (int y = 0; y < logo.height(); ++y)
      for (int x = 0; x < logo.width(); ++x)
        logo.setPixel(x, y, qRgba(x * 10, y * 20, 7, 128 + x));
    logo.setDotsPerMeterX(3780);
    logo.setOffset({3, -2});
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(1, 2, 3)});
    for (int y = 0; y < indexed.height(); ++y)
      for (int x = 0; x < indexed.width(); ++x)
        indexed.setPixel(x, y, uint((x + y) % 3));
    profiled.fill(qRgb(10, 200, 30));
    profiled.setColorSpace(QColorSpace::SRgb);
  }
  void fill(PreviewEngine &engine) const {
    for (int p = 0; p < kPages; ++p) {
      TextRecord t = test::textRecord(QStringLiteral("Payee %1 收款人").arg(p), 10.1f + p % 7, 5.3f, 60, 8);
      t.PageNum = p;
      t.CtlName = QStringLiteral("收款人");
      t.MoveX = 0.1 * p;
      t.MoveY = -0.0;
      t.FontBold = p % 2;
      t.FontUnderline = p % 3 == 0;
      t.TextAngle = p % 5 ? 0.f : 90.f;
      t.ForeColor = 0x00112233;
      engine.DrawText(t);
      TextRecord digits = test::textRecord(QString::number(1000 + p * 37.25, 'f', 2), 70, 20, 40, 10);
      digits.PageNum = p;
      digits.ColSpace = 1.25f;
      digits.RowSpace = 0.5f;
      digits.FontName = QStringLiteral("");
      digits.AlignHorizontal = 1;
      engine.DrawText(digits);
      engine.DrawText({.Text = QString(), .X = 1, .FontName = QString(), .PageNum = p});
      QImage code(21, 21, QImage::Format_RGB32);
      code.fill(qRgb(p, 255 - p, p * 2));
      QImage modules(21, 21, QImage::Format_Mono);
      modules.fill(p % 2);
      engine.DrawPicture(code, 90, 40, 15.25f, 15.25f, 0.5, p, QStringLiteral("二维码"), p, modules);
      engine.DrawPicture(logo, 5, 60, 12, 6, 0, 0, QString(), p);
      if (p % 10 == 0) {
        engine.DrawPicture(indexed, 20, 60, 9, 5, 0, 0, QStringLiteral("i"), p);
        engine.DrawPicture(profiled, 40, 60, 6, 6, 0, 0, QString(), p);
        engine.DrawPicture(QImage(), 50, 60, 6, 6, 0, 0, QString(), p);
      }
      engine.DrawLine(5, 50 + p % 3, 110, 50, 0xFF, p % 7, 1 + p % 3, p % 4 == 0, 0.25,
                      std::numeric_limits<double>::quiet_NaN(), QString(), p);
      engine.DrawCircle(100, 5, 110, 15, 9.5f, p % 2, 0xFF00, 1, 2, QStringLiteral("c"), p);
    }
  }
};

// The same document twice: wholly in memory, and through a page file that
// takes all but a few pages.
struct TwoDocuments {
  SpillRun run;
  PreviewEngine memory;
  PreviewEngine spilled;
  TwoDocuments() {
    spilled.setSpillBounds(40, 20);
    run.fill(memory);
    run.fill(spilled);
  }
  void expectSamePages() {
    for (int p = 0; p < SpillRun::kPages; ++p) {
      memory.PageNO = spilled.PageNO = p;
      EXPECT_EQ(renderPage(memory, false, 120, 80), renderPage(spilled, false, 120, 80)) << "page " << p;
    }
  }
};

TEST(PageStore, ALongRunsPagesComeBackAsTheyWereWrittenAndDrawTheSame) {
  TwoDocuments d;
  EXPECT_FALSE(d.memory.hasSpilledPages());
  ASSERT_TRUE(d.spilled.hasSpilledPages());
  EXPECT_TRUE(QFile::exists(d.spilled.pageFileName()));
  expectSameLists(d.spilled.texts(), d.memory.texts(), "texts");
  expectSameLists(d.spilled.pictures(), d.memory.pictures(), "pictures");
  expectSameLists(d.spilled.lines(), d.memory.lines(), "lines");
  expectSameLists(d.spilled.circles(), d.memory.circles(), "circles");
  // Page by page, each record with its own index.
  EXPECT_EQ(d.spilled.billPages(), d.memory.billPages());
  for (int p = 0; p < SpillRun::kPages; p += 7) {
    const BillPageRecords a = d.spilled.billPage(p), b = d.memory.billPage(p);
    ASSERT_TRUE(a.readable);
    auto bt = b.texts.begin();
    for (const auto &[i, r] : a.texts) {
      EXPECT_EQ(i, (*bt).index);
      EXPECT_TRUE(sameRecord(r, (*bt).record));
      ++bt;
    }
    EXPECT_EQ(a.pictures.size(), b.pictures.size());
  }
  EXPECT_EQ(d.spilled.textAt(3).Text, QStringLiteral("Payee 1 收款人"));
  EXPECT_TRUE(sameRecord(d.spilled.pictureAt(2), d.memory.pictureAt(2)));
  // The shared picture stays in memory, where its pages hold it anyway;
  // each page's code is written once.
  QFile pageFile(d.spilled.pageFileName());
  ASSERT_TRUE(pageFile.open(QIODevice::ReadOnly));
  const QByteArray bytes = pageFile.readAll();
  // Pictures are written packed, their lines without padding.
  const auto written = [&](const QImage &image) { return bytes.count(packedPixelsOf(image)); };
  EXPECT_EQ(written(d.run.logo), 0);
  EXPECT_EQ(written(d.spilled.pictures()[0].Image), 1);
  d.spilled.PageNO = d.memory.PageNO = 3;
  ASSERT_FALSE(test::inkBounds(renderPage(d.spilled)).isNull());
  d.expectSamePages();
  EXPECT_TRUE(d.spilled.pagesReadable());

  const QString file = d.spilled.pageFileName();
  d.spilled.ClearDim();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(d.spilled.hasSpilledPages());
}

// Pictures of one or two colours are written eight pixels to a byte; one
// with a third colour anywhere, even in its last few pixels, must not be.
TEST(PageStore, PicturesComeBackPixelForPixelWhateverTheirColours) {
  struct Shape {
    int width, height;
    QPoint third;  // where a third colour goes; (-1, -1) for none
    int lines = 1; // lines each row of the pattern takes, as a code's modules do
  };
  const Shape shapes[] = {{1, 1, {-1, -1}},     {7, 3, {-1, -1}},   {9, 1, {8, 0}},
                          {21, 21, {-1, -1}},   {21, 21, {20, 20}}, {16, 2, {3, 1}},
                          {16, 2, {15, 0}},     {13, 5, {-1, -1}},  {78, 12, {-1, -1}, 3},
                          {29, 9, {-1, -1}, 3}, {13, 6, {4, 5}, 2}, {16, 4, {-1, -1}, 2}};
  // Each page's own, so that none is kept in memory as a shared picture.
  QList<QImage> images;
  // More than the pictures kept at hand after writing, so that the first
  // ones come back from the file.
  constexpr int kPages = 80;
  for (int p = 0; p < kPages; ++p) {
    const Shape &sh = shapes[p % std::size(shapes)];
    QImage image(sh.width, sh.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < sh.height; ++y)
      for (int x = 0; x < sh.width; ++x)
        if (((unsigned(x) * 73856093u) ^ (unsigned(y / sh.lines) * 19349663u) ^ (unsigned(p) * 83492791u)) %
                5 ==
            0)
          image.setPixel(x, y, qRgb(0, 0, 0));
    if (sh.third.x() >= 0)
      image.setPixel(sh.third, qRgb(200, 10, 10));
    images << image;
  }
  PreviewEngine engine;
  engine.setSpillBounds(4, 2);
  for (int p = 0; p < kPages; ++p)
    engine.DrawPicture(images[p], 10, 10, 20, 20, 0, 0, QStringLiteral("二维码"), p);
  ASSERT_TRUE(engine.hasSpilledPages());
  const QList<PictureRecord> back = engine.pictures();
  ASSERT_EQ(back.size(), kPages);
  for (int p = 0; p < kPages; ++p)
    EXPECT_TRUE(sameImage(back[p].Image, images[p])) << "page " << p;
}

// A code's picture that is its modules stretched, as the code element draws
// it, comes back pixel for pixel and with its resolution, however unevenly
// stretched; one that differs from the stretch in a pixel (even one changed
// after it was stretched) or in its shape comes back as itself. Codes stretched alike take little of the
// file.
TEST(PageStore, CodePicturesMadeFromTheirModulesComeBackPixelForPixel) {
  struct Case {
    QSize symbol, size;
    enum { Stretched, Made, MadeThenChanged, OnePixelOff, Resolution, Offset, Ratio } kind = Stretched;
  };
  const Case cases[] = {{{25, 25}, {100, 100}},
                        {{25, 25}, {97, 131}},
                        {{29, 29}, {20, 23}}, // under a pixel a module
                        {{61, 1}, {300, 40}}, // a barcode's one row
                        {{25, 25}, {90, 90}, Case::Made},
                        {{25, 25}, {90, 90}, Case::MadeThenChanged},
                        {{25, 25}, {90, 90}, Case::OnePixelOff},
                        {{25, 25}, {90, 90}, Case::Resolution},
                        {{25, 25}, {90, 90}, Case::Offset},
                        {{25, 25}, {90, 90}, Case::Ratio}};
  constexpr int kPages = 48;
  QList<QImage> images, symbols;
  for (int p = 0; p < kPages; ++p) {
    const Case &c = cases[p % std::size(cases)];
    QImage symbol(c.symbol, QImage::Format_RGB32);
    symbol.fill(Qt::white);
    for (int y = 0; y < symbol.height(); ++y)
      for (int x = 0; x < symbol.width(); ++x)
        if (((unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^ (unsigned(p) * 83492791u)) % 3 == 0)
          symbol.setPixel(x, y, qRgb(0, 0, 0));
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.drawImage(QRect(QPoint(0, 0), c.size), symbol);
    painter.end();
    image = image.convertToFormat(QImage::Format_RGB32);
    if (c.kind == Case::Made || c.kind == Case::MadeThenChanged)
      image = stretchModules(symbol, c.size);
    if (c.kind == Case::MadeThenChanged)
      image.setPixel(0, 0, qRgb(255, 255, 255) ^ image.pixel(0, 0));
    if (c.kind == Case::OnePixelOff)
      image.setPixel(c.size.width() - 1, c.size.height() / 2, qRgb(0, 0, 1));
    if (c.kind == Case::Resolution)
      image.setDotsPerMeterX(11811);
    if (c.kind == Case::Offset)
      image.setOffset({1, 0});
    if (c.kind == Case::Ratio)
      image.setDevicePixelRatio(2);
    images << image;
    symbols << symbol;
  }
  test::TempFolder folder;
  PreviewEngine engine;
  engine.setSpillBounds(4, 2, folder.path());
  for (int p = 0; p < kPages; ++p)
    engine.DrawPicture(images[p], 10, 10, 20, 20, 0, 0, QStringLiteral("二维码"), p, symbols[p]);
  ASSERT_TRUE(engine.hasSpilledPages());
  const auto expectBack = [&](const char *when) {
    const QList<PictureRecord> back = engine.pictures();
    ASSERT_EQ(back.size(), kPages) << when;
    for (int p = 0; p < kPages; ++p) {
      EXPECT_TRUE(sameImage(back[p].Image, images[p])) << when << " page " << p;
      EXPECT_TRUE(sameImage(back[p].Modules, symbols[p])) << when << " page " << p;
    }
  };
  expectBack("written");
  // A page shifted in adjust mode is written again when it leaves the
  // cache, its code with it.
  engine.shiftPicture(1, 0.5, 0.25);
  expectBack("shifted");
  expectBack("written again");
  EXPECT_EQ(engine.pictureAt(1).MoveX, 0.5);
  EXPECT_TRUE(engine.pagesReadable());

  // Sixty codes of 200 by 200 pixels in two colours would take 5 kB each
  // as bits; as modules they take a few hundred bytes.
  PreviewEngine codes;
  codes.setSpillBounds(4, 2, folder.path());
  for (int p = 0; p < 60; ++p)
    codes.DrawPicture(stretchModules(symbols[p % kPages], {200, 200}), 10, 10, 20, 20, 0, 0, QString(), p,
                      symbols[p % kPages]);
  ASSERT_TRUE(codes.hasSpilledPages());
  EXPECT_LT(QFileInfo(codes.pageFileName()).size(), 60 * 1024);
}

// A large photograph drawn anew with the same pixels is the picture kept
// before, whether it was kept in memory or written compressed once memory
// was full; one that differs in its last pixel is a picture of its own.
TEST(PageStore, ALargePictureDrawnAnewIsThePictureKeptBefore) {
  test::TempFolder folder;
  const auto photo = [](int seed) {
    QImage image(400, 200, QImage::Format_RGB32); // 320 kB
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, qRgb(x * seed % 251, y * 7 % 253, (x + y + seed) % 255));
    return image;
  };
  const qint64 onePhoto = photo(1).sizeInBytes();
  PageFile f(folder.path(), onePhoto); // room for one kept in memory
  QByteArray batch;
  std::vector<std::int32_t> fresh;
  std::vector<std::array<qint64, 2>> at;
  const auto id = [&](const QImage &image) { return f.imageId(image, batch, fresh, at); };
  const std::int32_t kept = id(photo(1));
  const std::int32_t written = id(photo(2)); // no room left: compressed
  EXPECT_TRUE(f.held.contains(kept));
  EXPECT_FALSE(f.held.contains(written));
  QImage lastPixelOff = photo(1);
  lastPixelOff.setPixel(399, 199, qRgb(1, 2, 3));
  const std::int32_t own = id(lastPixelOff);
  const std::int32_t ids[] = {kept, written, own};
  EXPECT_EQ(std::set<std::int32_t>(std::begin(ids), std::end(ids)).size(), 3u);
  EXPECT_EQ(id(photo(1)), kept);
  EXPECT_EQ(id(photo(2)), written);
  EXPECT_EQ(id(lastPixelOff.copy()), own);
  EXPECT_EQ(f.images.size(), 3u);
}

// Only the program reads its page file back: the file has no name in its
// folder at any time, so a killed program leaves nothing behind.
TEST(PageStore, ThePageFileHasNoNameInItsFolder) {
  test::TempFolder folder;
  PreviewEngine engine;
  engine.setSpillBounds(40, 20, folder.path());
  SpillRun().fill(engine);
  ASSERT_TRUE(engine.hasSpilledPages());
  EXPECT_EQ(
      QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
      QStringList());
  EXPECT_TRUE(engine.pagesReadable());
  engine.PageNO = 1;
  EXPECT_FALSE(test::inkBounds(renderPage(engine)).isNull());
}

TEST(PageStore, APictureOnEveryPageWeighsOnTheMemoryBoundOnlyOnce) {
  test::TempFolder folder;
  PreviewEngine engine;
  engine.setSpillBounds(64, 32, folder.path());
  // A logo of 256 kB, drawn anew on every page with the same pixels, and
  // three texts a page.
  const auto page = [&](int p) {
    QImage logo(256, 256, QImage::Format_RGB32);
    logo.fill(QColor(20, 60, 160));
    engine.DrawPicture(logo, 5, 5, 20, 10, 0, 0, QStringLiteral("标志"), p);
    for (int t = 0; t < 3; ++t) {
      TextRecord r;
      r.Text = QStringLiteral("%1-%2").arg(p).arg(t);
      r.PageNum = p;
      engine.DrawText(r);
    }
  };
  page(0);
  page(1); // the first page, logo and all, outweighs the bound
  ASSERT_TRUE(engine.hasSpilledPages());
  const qint64 written = QFileInfo(engine.pageFileName()).size();
  ASSERT_GT(written, 0);
  // The pages after it hold the logo the first one brought: a dozen of
  // them stay within the bound, in memory.
  for (int p = 2; p < 14; ++p)
    page(p);
  EXPECT_EQ(QFileInfo(engine.pageFileName()).size(), written);
  const QList<PictureRecord> pictures = engine.pictures();
  ASSERT_EQ(pictures.size(), 14);
  for (const PictureRecord &r : pictures)
    EXPECT_EQ(r.Image.pixel(100, 100), QColor(20, 60, 160).rgb()) << r.PageNum;
  EXPECT_EQ(engine.texts().size(), 42);
}

TEST(PageStore, PicturesKeptUncompressedTakeABoundedShareOfMemoryAndTheRestGoToTheFile) {
  test::TempFolder folder;
  PreviewEngine engine;
  // Records of 2 MB kept in memory: pictures kept uncompressed up to 8 MB.
  engine.setSpillBounds(4096, 2048, folder.path());
  // A photograph of its own on every page, 1 MB each, that hardly
  // compresses.
  constexpr int kPages = 20;
  QList<QImage> photos;
  QRandomGenerator noise(17);
  for (int p = 0; p < kPages; ++p) {
    QImage photo(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
      auto *line = reinterpret_cast<quint32 *>(photo.scanLine(y));
      for (int x = 0; x < photo.width(); ++x)
        line[x] = 0xff000000u | noise.generate();
    }
    photos << photo;
    engine.DrawPicture(photo, 5, 5, 50, 50, 0, 0, QStringLiteral("照片"), p);
  }
  ASSERT_TRUE(engine.hasSpilledPages());
  QFile file(engine.pageFileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const auto written = [&](const QImage &photo) { return bytes.contains(packedPixelsOf(photo).left(256)); };
  // The first ones stay in memory as they are; past the bound they are
  // written compressed.
  EXPECT_FALSE(written(photos.front()));
  EXPECT_TRUE(written(photos[12]));
  const QList<PictureRecord> back = engine.pictures();
  ASSERT_EQ(back.size(), kPages);
  for (int p = 0; p < kPages; ++p)
    EXPECT_EQ(back[p].Image, photos[p]) << p;
  EXPECT_TRUE(engine.pagesReadable());
}

TEST(PageStore, AdjustModeShiftsOnAWrittenPageStick) {
  TwoDocuments d;
  ASSERT_TRUE(d.spilled.hasSpilledPages());
  d.memory.ModifyNote = d.spilled.ModifyNote = true;
  d.memory.SelTextIndex = d.spilled.SelTextIndex = 3; // page 1's payee
  d.memory.SelPictureIndex = d.spilled.SelPictureIndex = 2;
  for (PreviewEngine *e : {&d.memory, &d.spilled}) {
    e->shiftText(3, 1.5f, -0.75f);
    e->shiftText(4, 2, 0);
    e->shiftPicture(2, 0.25, 3);
    e->shiftText(6 * 3, -1, 1); // page 6
  }
  // Every page read once more pushes the changed ones out of the cache of
  // pages read back: they are written again, and read back changed.
  d.expectSamePages();
  expectSameLists(d.spilled.texts(), d.memory.texts(), "texts");
  expectSameLists(d.spilled.pictures(), d.memory.pictures(), "pictures");
  EXPECT_FLOAT_EQ(d.spilled.textAt(3).X, d.memory.texts()[3].X);
  d.spilled.shiftText(3, -1.5f, 0.75f);
  d.memory.shiftText(3, -1.5f, 0.75f);
  d.expectSamePages();
  EXPECT_TRUE(d.spilled.pagesReadable());
}

// A job printed through the page file, as the continuous mode prints.
class PageStorePrinting : public ::testing::Test {
protected:
  PageStorePrinting() {
    for (PreviewEngine *e : {&memory, &spilled}) {
      e->Caption = PreviewEngine::kContinuousPrefix + QStringLiteral("支票");
      e->DeviceName = QStringLiteral("Bills");
      e->PaperSize = printing::kPaperA4;
      e->Orientation = 1;
      e->Copies = 1;
      e->PageWidth = 120;
      e->PageHeight = 80;
      e->PrintTop = 10;
      e->PrintLeft = 10;
      e->PageCount = SpillRun::kPages;
    }
    spilled.setSpillBounds(40, 20);
    run.fill(memory);
    run.fill(spilled);
  }
  QList<test::PdfWord> print(PreviewEngine &engine) {
    DocumentPrinter out(engine, printer);
    if (!out.PrintDoc())
      return {};
    return test::pdfWords(ui.printJobs().back().outputPath);
  }
  // A job of its own, printed as the fixture's, whose pages spill early.
  void spillingJob(PreviewEngine &engine, int pages) {
    engine.Caption = memory.Caption;
    engine.DeviceName = memory.DeviceName;
    engine.PaperSize = memory.PaperSize;
    engine.Orientation = 1;
    engine.Copies = 1;
    engine.PageCount = pages;
    engine.setSpillBounds(40, 20);
  }
  bool install() {
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")), false);
    return true;
  }

  test::ScriptedUi ui;
  test::TempFolder folder;
  bool installed = install();
  CurrentPrinter printer;
  SpillRun run;
  PreviewEngine memory;
  PreviewEngine spilled;
};

TEST_F(PageStorePrinting, APrintedRunAndItsShiftsAreThoseOfTheRunKeptInMemory) {
  ASSERT_TRUE(spilled.hasSpilledPages());
  for (PreviewEngine *e : {&memory, &spilled})
    e->shiftText(3, 4, 2); // page 1, written out
  const QList<test::PdfWord> want = print(memory);
  ASSERT_GE(want.size(), SpillRun::kPages * 2);
  const QList<test::PdfWord> got = print(spilled);
  ASSERT_EQ(got.size(), want.size());
  for (qsizetype i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].page, want[i].page);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_DOUBLE_EQ(got[i].left, want[i].left);
    EXPECT_DOUBLE_EQ(got[i].top, want[i].top);
  }
  EXPECT_EQ(spilled.PageNO, SpillRun::kPages - 1);
}

// A long run whose every page draws the template's logo anew (the same
// pixels in a picture of its own) and a code of its own.
struct PictureRun {
  static constexpr int kPages = 60;
  QImage logo{300, 200, QImage::Format_RGB32};
  PictureRun() {
    for (int y = 0; y < logo.height(); ++y)
      for (int x = 0; x < logo.width(); ++x)
        logo.setPixel(x, y, qRgb(x % 251, (x * y) % 253, y));
  }
  static QImage code(int page) {
    QImage c(120, 120, QImage::Format_RGB32);
    c.fill(Qt::white);
    for (int m = 0; m < 21 * 21; ++m)
      if ((m % 3 == 0) != (m < page)) // a pattern of each page's own
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 5; ++x)
            c.setPixel(10 + m % 21 * 5 + x, 10 + m / 21 * 5 + y, qRgb(0, 0, 0));
    return c;
  }
  void fill(PreviewEngine &engine) const {
    for (int p = 0; p < kPages; ++p) {
      engine.DrawText(test::textRecord(QStringLiteral("Payee %1").arg(p), 10, 5, 60, 8));
      engine.DrawPicture(logo.copy(), 5, 40, 30, 20, 0, 0, QStringLiteral("标志"), p);
      engine.DrawPicture(code(p), 80, 40, 20, 20, 0, 0, QStringLiteral("二维码"), p);
    }
  }
};

TEST_F(PageStorePrinting, APictureOfEveryPageIsKeptOncePrintedOnceAndEachPagesOwnIsKeptCompressed) {
  const PictureRun run;
  PreviewEngine engine;
  spillingJob(engine, PictureRun::kPages);
  engine.PageWidth = 120;
  engine.PageHeight = 80;
  run.fill(engine);
  ASSERT_TRUE(engine.hasSpilledPages());
  // In memory and back from the file, every page's logo is the one picture.
  const QList<PictureRecord> pictures = engine.pictures();
  ASSERT_EQ(pictures.size(), 2 * PictureRun::kPages);
  for (int p = 0; p < PictureRun::kPages; ++p) {
    EXPECT_EQ(pictures[2 * p].Image, run.logo);
    EXPECT_EQ(pictures[2 * p + 1].Image, PictureRun::code(p));
  }
  QFile file(engine.pageFileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The logo once and the codes compressed: far less than one raw code a page.
  EXPECT_LT(file.size(), PictureRun::code(0).sizeInBytes() * PictureRun::kPages / 10) << file.size();
  file.close();
  const QList<test::PdfWord> words = print(engine);
  ASSERT_FALSE(words.isEmpty());
  QFile pdf(ui.printJobs().back().outputPath);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // One image object for the logo, one for each page's code.
  EXPECT_EQ(pdf.readAll().count("/Subtype /Image"), 1 + PictureRun::kPages);
  // The run let go of, its page file goes at once.
  const QString path = engine.pageFileName();
  engine.ClearDim();
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PageStorePrinting, APageFileThatCannotBeMadeKeepsThePagesInMemory) {
  PreviewEngine engine;
  engine.setSpillBounds(40, 20, folder.file(QStringLiteral("no/such/folder")));
  run.fill(engine);
  EXPECT_FALSE(engine.hasSpilledPages());
  EXPECT_TRUE(engine.pageFileName().isEmpty());
  expectSameLists(engine.texts(), memory.texts(), "texts");
  expectSameLists(engine.pictures(), memory.pictures(), "pictures");
  for (int p = 0; p < SpillRun::kPages; p += 11) {
    engine.PageNO = memory.PageNO = p;
    EXPECT_EQ(renderPage(engine), renderPage(memory)) << p;
  }
}

// The file system refuses the page file more part way through the run (a
// full disk, here the process's file size limit): the pages written stay in
// the file, the rest come back to memory, and every page draws as it was.
TEST_F(PageStorePrinting, APageFileRefusedPartWayKeepsTheRestInMemory) {
  const qint64 whole = QFileInfo(spilled.pageFileName()).size();
  constexpr rlim_t kLimit = 4096;
  ASSERT_GT(whole, qint64(kLimit)); // the run cannot all go to the file
  PreviewEngine engine;
  engine.setSpillBounds(40, 20);
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = was;
  limited.rlim_cur = kLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  run.fill(engine);
  engine.texts(); // every write done while the limit stands
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, signal);
  EXPECT_TRUE(engine.hasSpilledPages());
  EXPECT_LE(QFileInfo(engine.pageFileName()).size(), qint64(kLimit));
  expectSameLists(engine.texts(), memory.texts(), "texts");
  expectSameLists(engine.pictures(), memory.pictures(), "pictures");
  expectSameLists(engine.lines(), memory.lines(), "lines");
  expectSameLists(engine.circles(), memory.circles(), "circles");
  EXPECT_TRUE(engine.pagesReadable());
  for (int p = 0; p < SpillRun::kPages; p += 7) {
    engine.PageNO = memory.PageNO = p;
    EXPECT_EQ(renderPage(engine), renderPage(memory)) << p;
  }
}

TEST_F(PageStorePrinting, APageThatCannotBeReadBackStopsThePrintingAndIsTold) {
  struct Case {
    const char *what;
    std::function<void(QFile &)> spoil;
  } cases[] = {
      {"cut short", [](QFile &f) { f.resize(100); }},
      {"overwritten",
       [](QFile &f) {
         for (qint64 at = 200; at < f.size(); at += 400) {
           f.seek(at);
           f.write("garbage");
         }
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PreviewEngine engine;
    spillingJob(engine, SpillRun::kPages);
    run.fill(engine);
    ASSERT_TRUE(engine.hasSpilledPages());
    engine.PageNO = SpillRun::kPages - 1;
    const QImage lastPage = renderPage(engine);
    QFile file(engine.pageFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    c.spoil(file);
    file.close();
    // Found at the first page printed: the job is given up, its file gone.
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok);
    DocumentPrinter out(engine, printer);
    const std::size_t jobs = ui.printJobs().size();
    EXPECT_FALSE(out.DrawPrint());
    ASSERT_EQ(ui.printJobs().size(), jobs + 1);
    EXPECT_FALSE(QFile::exists(ui.printJobs().back().outputPath)); // no half-printed run passes for the whole
    EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("无法从临时文件读回")));
    EXPECT_FALSE(engine.pagesReadable());
    EXPECT_FALSE(engine.billPage(0).readable);
    // Found when the run is checked against the sheet: no job starts.
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(out.PrintDoc());
    EXPECT_EQ(ui.printJobs().size(), jobs + 1);
    EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("无法从临时文件读回")))
        << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    // The pages still in memory draw as they were.
    engine.PageNO = SpillRun::kPages - 1;
    engine.LeftMargin = engine.TopMargin = 0;
    EXPECT_EQ(renderPage(engine), lastPage);
    engine.ClearDim();
    EXPECT_TRUE(engine.pagesReadable());
  }
}

} // namespace
} // namespace tq
