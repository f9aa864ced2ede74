/*
 * Checks where a picture lands in its box, first as plain rectangles and then as painted pixels,
 * and how pictures turn into JPEG bytes and back. The placement tests compare what PlacePicture
 * returns. The drawing tests build picture bytes in memory, paint them onto a white QImage and
 * look at which pixels changed. Each painter lives in an inner block, so that it has ended before
 * its target is read.
 */
#include "elements/picture_code/cgdip.h"
#include "elements/picture_code/load_image.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

namespace tq {
namespace {

using LoadImage::PlacePicture;

// PNG keeps colours exactly, so what is drawn from these bytes differs from the white target only
// where the picture lies.
QByteArray pngOf(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The rectangle of target pixels that are not white.
QRect painted(const QImage &image) {
  // Starts null, and uniting a null rectangle with a pixel gives that pixel. A target left all
  // white therefore returns a null rectangle, which the tests for "nothing drawn" ask for. The
  // result is a bounding box, so white gaps inside it go unnoticed.
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255))
        r |= QRect(x, y, 1, 1);
  return r;
}

QImage white(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

TEST(PicturePlacement, PlacementTable) {
  // Mode 0 with zoom 0 fits the picture: 200x200 in 100x50 scales by 50/200 to 50x50, and x is
  // (100 - 50) / 2 = 25. A zoom is a percentage: 40x20 at 150 is 60x30, centred at (20, 35). Mode
  // 4 on the stream entry shrinks but does not enlarge: 128x64 in 64x64 becomes 64x32 at y = 16.
  const struct {
    QSize picture;
    int ox, oy, bw, bh, mode, zoom;
    bool stream;
    QRect expected;
  } cases[] = {
      {{200, 200}, 0, 0, 100, 50, 0, 0, false, {25, 0, 50, 50}},
      {{200, 200}, 7, 3, 100, 50, 0, 0, false, {32, 3, 50, 50}},
      {{40, 20}, 0, 0, 100, 100, 0, 150, false, {20, 35, 60, 30}},
      {{100, 100}, 0, 0, 100, 100, 0, 200, false, {-50, -50, 200, 200}}, // cut evenly
      {{300, 100}, 5, 5, 200, 200, 2, 0, false, {0, 50, 300, 100}},      // no origin, cut right
      {{300, 100}, 5, 5, 200, 150, 1, 0, false, {0, 0, 200, 150}},       // stretch ignores origin
      {{16, 16}, 0, 0, 64, 64, 4, 0, true, {24, 24, 16, 16}},            // never enlarged
      {{16, 16}, 10, 20, 64, 64, 4, 0, true, {34, 44, 16, 16}},
      {{128, 64}, 0, 0, 64, 64, 4, 0, true, {0, 16, 64, 32}},
      {{16, 16}, 5, 5, 64, 64, 4, 0, false, {0, 0, 16, 16}}, // mode 4 only on the stream entry
      {{16, 16}, 5, 5, 64, 64, 3, 0, true, {0, 0, 16, 16}},
      {{15, 15}, 0, 0, 20, 20, 0, 100, false, {2, 2, 15, 15}}, // 2.5 rounds to even
  };
  // The 0 between mode and zoom turns random placing off for the whole table; the next test passes
  // 1 there.
  for (const auto &c : cases)
    EXPECT_EQ(PlacePicture(c.picture, c.ox, c.oy, c.bw, c.bh, c.mode, 0, c.zoom, c.stream), c.expected)
        << c.mode << " " << c.picture.width() << "x" << c.picture.height();
}

TEST(PicturePlacement, RandomPlaceStaysInTheBox) {
  // A fixed draw of 0.5 makes the random place predictable: half the free room, so x = (100 - 20)
  // / 2 = 40 and y = (50 - 10) / 2 = 20. The origin (9, 9) is not added.
  auto half = [] { return 0.5; };
  EXPECT_EQ(PlacePicture({20, 10}, 9, 9, 100, 50, 0, 1, 100, false, half), QRect(40, 20, 20, 10));
  // As wide as the box: x stays 0, y is still random.
  EXPECT_EQ(PlacePicture({100, 10}, 0, 0, 100, 50, 2, 1, 0, false, half), QRect(0, 20, 100, 10));
  // Without a generator argument the places vary, so only the bounds can be checked: a 30x30
  // picture in 100x60 may start at x 0 to 70 and y 0 to 30.
  for (int i = 0; i < 50; ++i) {
    const QRect r = PlacePicture({30, 30}, 0, 0, 100, 60, 2, 1, 0, false);
    EXPECT_TRUE(QRect(0, 0, 100, 60).contains(r)) << r.x() << "," << r.y();
  }
}

TEST(PictureRenderer, DrawsBytesAndFilesWhereThePlacementSays) {
  const QByteArray red = pngOf({40, 20}, Qt::red);
  QImage target = white(100, 100);
  {
    QPainter p(&target);
    // After the box come the mode, the random flag, the zoom, the angle and the shift. These
    // values repeat the 150 percent row of the placement table, so the pixels must give the same
    // rectangle.
    LoadImage::DrawImageStream(p, red, 0, 0, 100, 100, 0, 0, 150, 0, 0, 0);
  }
  EXPECT_EQ(painted(target), QRect(20, 35, 60, 30));

  test::TempFolder folder;
  const QString file = folder.write(QStringLiteral("logo.png"), red);
  QImage fromFile = white(100, 100);
  {
    QPainter p(&fromFile);
    LoadImage::DrawImageFile(p, file, 0, 0, 100, 100, 0, 0, 150, 0, 10, 0);
  }
  EXPECT_EQ(painted(fromFile), QRect(30, 35, 60, 30)); // shifted 10 to the right
}

TEST(PictureRenderer, RotationTurnsAboutTheTargetCorner) {
  const QByteArray red = pngOf({20, 10}, Qt::red);
  QImage out = white(50, 50);
  {
    QPainter p(&out);
    // A quarter turn sends (x, y) to (-y, x), so the 20x10 picture covers x from -10 to 0 and y
    // from 0 to 20. The shift of 10 in the second drawing brings just that area back into view.
    LoadImage::DrawImageStream(p, red, 0, 0, 50, 50, 3, 0, 0, 90, 0, 0);
  }
  EXPECT_TRUE(painted(out).isNull()); // turned out of view, to the left
  QImage back = white(50, 50);
  {
    QPainter p(&back);
    LoadImage::DrawImageStream(p, red, 0, 0, 50, 50, 3, 0, 0, 90, 10, 0);
  }
  EXPECT_EQ(painted(back), QRect(0, 0, 10, 20));
}

// A picture read before is drawn again only from the same bytes: pictures
// of one shape whose bytes are as long (uncompressed ones) each draw their
// own, whether the bytes are the ones given before or a copy of them.
TEST(PictureRenderer, BytesDrawnAgainDrawTheirOwnPicture) {
  const auto ppm = [](QColor colour) {
    QByteArray bytes("P6 8 4 255\n");
    // Red is FF 00 00, so the append below has to pass the count 3; the zero bytes would end a C
    // string.
    const char pixel[] = {char(colour.red()), char(colour.green()), char(colour.blue())};
    for (int i = 0; i < 8 * 4; ++i)
      bytes.append(pixel, 3);
    return bytes;
  };
  // Both are an 11-byte header and 32 pixels of 3 bytes, 107 bytes in all, so neither length nor
  // picture size can tell them apart.
  const QByteArray red = ppm(Qt::red), green = ppm(Qt::green);
  ASSERT_EQ(red.size(), green.size());
  const QByteArray redAgain(red.constData(), red.size());
  const std::pair<const QByteArray *, QRgb> draws[] = {{&red, qRgb(255, 0, 0)},
                                                       {&green, qRgb(0, 255, 0)},
                                                       {&redAgain, qRgb(255, 0, 0)},
                                                       {&green, qRgb(0, 255, 0)}};
  for (const auto &[bytes, colour] : draws) {
    QImage target = white(16, 8);
    {
      QPainter p(&target);
      LoadImage::DrawImageStream(p, *bytes, 0, 0, 16, 8, 1, 0, 0, 0, 0, 0);
    }
    // Mode 1 stretches the 8x4 picture over the whole 16x8 target, so this pixel lies well inside
    // it.
    EXPECT_EQ(target.pixel(8, 4), colour);
  }
}

TEST(PictureRenderer, UnreadablePicturesDrawNothing) {
  QImage target = white(30, 30);
  {
    QPainter p(&target);
    LoadImage::DrawImageStream(p, QByteArray("not a picture"), 0, 0, 30, 30, 1, 0, 0, 0, 0, 0);
    LoadImage::DrawImageStream(p, QByteArray(), 0, 0, 30, 30, 1, 0, 0, 0, 0, 0);
    LoadImage::DrawImageFile(p, QStringLiteral("/nonexistent/x.png"), 0, 0, 30, 30, 1, 0, 0, 0, 0, 0);
  }
  EXPECT_TRUE(painted(target).isNull());
}

TEST(Cgdip, JpegBytesAtAClampedQuality) {
  CGDIP gdip;
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  // The quality is passed by reference, and the value really used is written back: 150 becomes
  // 100, and -5 further down becomes 0.
  int quality = 150;
  const QByteArray jpeg = gdip.GetJpgArrayForm24Dib(picture, quality);
  EXPECT_EQ(quality, 100);
  ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
  const QImage back = gdip.ArrayToPicture(jpeg);
  EXPECT_EQ(back.size(), QSize(64, 32));
  // JPEG is lossy, so blue may be off by 2 even at full quality.
  EXPECT_LE(qAbs(QColor(back.pixel(10, 10)).blue() - 255), 2);
  quality = -5;
  EXPECT_FALSE(gdip.GetJpgArrayForm24Dib(picture, quality).isEmpty());
  EXPECT_EQ(quality, 0);

  // The type name matches whatever its letter case. The result is an index, so 0 counts as found
  // and -1 means no such encoder.
  EXPECT_GE(CGDIP::GetEncoderClsid(QStringLiteral("Image/JPEG"), nullptr), 0);
  EXPECT_EQ(CGDIP::GetEncoderClsid(QStringLiteral("image/none"), nullptr), -1);
  EXPECT_TRUE(gdip.ArrayToPicture(QByteArray("junk")).isNull());
  // GIF needs an encoder; without one the bytes are empty, never wrong.
  const QByteArray gif = gdip.GetGifArrayForm24Dib(picture);
  EXPECT_TRUE(gif.isEmpty() || gif.startsWith("GIF8"));
}

TEST(Cgdip, ShowImageFormArrayStretchesIntoTheRectangle) {
  CGDIP gdip;
  QImage picture(10, 10, QImage::Format_RGB32);
  picture.fill(Qt::black);
  int quality = 100;
  const QByteArray jpeg = gdip.GetJpgArrayForm24Dib(picture, quality);
  QImage target = white(100, 100);
  {
    QPainter p(&target);
    // The call returns false for the JPEG it draws just as for empty bytes, so only the pixels
    // checked below tell the two apart. Had the empty array painted anything, the rectangle would
    // be larger than 80x40.
    EXPECT_FALSE(gdip.ShowImageFormArray(jpeg, p, 10, 20, 80, 40));
    EXPECT_FALSE(gdip.ShowImageFormArray(QByteArray(), p, 0, 0, 100, 100));
  }
  EXPECT_EQ(painted(target), QRect(10, 20, 80, 40));
}

} // namespace
} // namespace tq
