#include "platform/ui/quick_png.h"

#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace tq {
namespace {

void appendChunk(QByteArray &png, const char *type, const QByteArray &body) {
  char length[4];
  qToBigEndian<quint32>(quint32(body.size()), length);
  png.append(length, 4);
  const QByteArray typed = QByteArray(type, 4) + body;
  png += typed;
  char crc[4];
  qToBigEndian<quint32>(
      quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))), crc);
  png.append(crc, 4);
}

int paethOf(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

struct Form {
  int colourType, depth;
  bool interlaced = false;
};

// A PNG of the form given, its rows filtered in turn by each of the five
// filters, the pixels varied so that every filter has work.
// `cut` bytes are left off the end of the compressed rows.
QByteArray makePng(const Form &f, int width, int height, int cut = 0) {
  const int channels = f.colourType == 2 ? 3 : f.colourType == 4 ? 2 : f.colourType == 6 ? 4 : 1;
  const int bitsPerPixel = channels * f.depth;
  const int rowBytes = (width * bitsPerPixel + 7) / 8, bpp = std::max(1, bitsPerPixel / 8);
  QByteArray raw, prev(rowBytes, '\0');
  for (int y = 0; y < height; ++y) {
    QByteArray row(rowBytes, '\0');
    for (int i = 0; i < rowBytes; ++i)
      row[i] = char((i * 7 + y * 13 + (i * y) % 5) & 0xff);
    if (f.colourType == 3) // a palette of four: indices below four
      for (char &c : row)
        c = char(uchar(c) & (f.depth <= 2 ? 0xff : f.depth == 4 ? 0x33 : 0x03));
    const int filter = y % 5;
    QByteArray out(rowBytes, '\0');
    for (int i = 0; i < rowBytes; ++i) {
      const int x = uchar(row[i]), a = i >= bpp ? uchar(row[i - bpp]) : 0, b = uchar(prev[i]);
      const int c = i >= bpp ? uchar(prev[i - bpp]) : 0;
      const int predicted = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paethOf(a, b, c)
                                          : 0;
      out[i] = char((x - predicted) & 0xff);
    }
    raw += char(filter);
    raw += out;
    prev = row;
  }
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray header(13, '\0');
  qToBigEndian<quint32>(quint32(width), header.data());
  qToBigEndian<quint32>(quint32(height), header.data() + 4);
  header[8] = char(f.depth);
  header[9] = char(f.colourType);
  header[12] = char(f.interlaced ? 1 : 0);
  appendChunk(png, "IHDR", header);
  if (f.colourType == 3) {
    appendChunk(png, "PLTE", QByteArray("\x10\x20\x30\xf0\xe0\xd0\x00\x80\xff\xff\x00\x40", 12));
    appendChunk(png, "tRNS", QByteArray("\xff\x80", 2));
  }
  QByteArray packed(int(compressBound(uLong(raw.size()))), '\0');
  uLongf packedSize = uLongf(packed.size());
  compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
  packed.truncate(int(packedSize) - cut);
  // Two data chunks, as writers split them.
  appendChunk(png, "IDAT", packed.left(packed.size() / 2));
  appendChunk(png, "IDAT", packed.mid(packed.size() / 2));
  appendChunk(png, "IEND", QByteArray());
  return png;
}

// Each form a scanned page comes in decodes to the pixels, the format and
// the colours Qt's own reader gives, whatever filter each row carries.
TEST(QuickPngTest, EachFormGivesQtsOwnPixels) {
  const Form forms[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {2, 8}, {3, 1},
                        {3, 2}, {3, 4}, {3, 8}, {4, 8}, {6, 8}};
  for (const Form &f : forms)
    for (const QSize size : {QSize(1, 1), QSize(13, 7), QSize(37, 11)}) {
      SCOPED_TRACE(testing::Message() << "colour type " << f.colourType << ", " << f.depth << " bits, "
                                      << size.width() << "x" << size.height());
      const QByteArray png = makePng(f, size.width(), size.height());
      const QImage qt = QImage::fromData(png, "PNG");
      ASSERT_FALSE(qt.isNull());
      const std::optional<QImage> quick = decodePng(png);
      ASSERT_TRUE(quick.has_value());
      EXPECT_EQ(quick->format(), qt.format());
      EXPECT_EQ(quick->size(), qt.size());
      for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
          ASSERT_EQ(quick->pixel(x, y), qt.pixel(x, y)) << "at " << x << "," << y;
    }
}

// Made smaller to fit a room, each pixel is the mean of the box of pixels
// it covers (by their alpha), for every form, and fits the room as Qt
// scales a size.
TEST(QuickPngTest, ToFitEachPixelIsTheMeanOfItsBox) {
  const Form forms[] = {{0, 1}, {0, 4}, {0, 8}, {2, 8}, {3, 2}, {3, 8}, {4, 8}, {6, 8}};
  for (const Form &f : forms)
    for (const QSize room : {QSize(5, 5), QSize(16, 3), QSize(1, 1)}) {
      SCOPED_TRACE(testing::Message() << "colour type " << f.colourType << ", " << f.depth << " bits, room "
                                      << room.width() << "x" << room.height());
      const QByteArray png = makePng(f, 37, 11);
      const QImage full = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
      const std::optional<QImage> fitted = decodePngToFit(png, room);
      ASSERT_TRUE(fitted.has_value());
      const QSize size = full.size().scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
      ASSERT_EQ(fitted->size(), size);
      std::vector<std::array<qint64, 5>> boxes(size_t(size.width() * size.height()));
      for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
          const QRgb p = full.pixel(x, y);
          auto &box = boxes[size_t(y * size.height() / full.height() * size.width() +
                                   x * size.width() / full.width())];
          box = {box[0] + qRed(p) * qAlpha(p), box[1] + qGreen(p) * qAlpha(p), box[2] + qBlue(p) * qAlpha(p),
                 box[3] + qAlpha(p), box[4] + 1};
        }
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const auto &b = boxes[size_t(y * size.width() + x)];
          auto mean = [&](qint64 v) { return int((v + b[3] / 2) / b[3]); };
          const QRgb want =
              b[3] == 0 ? 0 : qRgba(mean(b[0]), mean(b[1]), mean(b[2]), int((b[3] + b[4] / 2) / b[4]));
          ASSERT_EQ(fitted->pixel(x, y), want) << "at " << x << "," << y;
        }
    }
  // No larger than the room: the picture itself.
  const QByteArray small = makePng({2, 8}, 4, 3);
  EXPECT_EQ(decodePngToFit(small, QSize(4, 3))->pixel(3, 2), QImage::fromData(small).pixel(3, 2));
}

// What it does not read, or reads as damaged, it leaves to Qt's reader.
TEST(QuickPngTest, OtherFormsAndDamageAreLeftToQtsReader) {
  const QByteArray good = makePng({2, 8}, 20, 10);
  ASSERT_TRUE(decodePng(good).has_value());
  QByteArray badChecksum = good;
  badChecksum[badChecksum.indexOf("IDAT") + 6] ^= 0x01;
  struct Case {
    const char *what;
    QByteArray bytes;
    qint64 maxPixels;
  } cases[] = {
      {"16 bits", makePng({2, 16}, 4, 4), 1 << 20},
      {"interlaced", makePng({2, 8, true}, 4, 4), 1 << 20},
      {"a wrong checksum", badChecksum, 1 << 20},
      {"a stream cut short", makePng({2, 8}, 20, 10, 8), 1 << 20},
      {"larger than allowed", good, 199},
      {"no end", good.left(good.lastIndexOf("IEND") - 4), 1 << 20},
      {"not a PNG", QByteArray("GIF89a") + good.mid(6), 1 << 20},
      {"nothing", QByteArray(), 1 << 20},
  };
  for (const Case &c : cases)
    EXPECT_FALSE(decodePng(c.bytes, c.maxPixels).has_value()) << c.what;
  EXPECT_TRUE(decodePng(good, 200).has_value());

  // The last chunk claims one byte more than the picture has; the byte
  // after it in memory would make its checksum right.
  QByteArray longEnd = good.left(good.lastIndexOf("IEND") - 4);
  appendChunk(longEnd, "IEND", QByteArray(1, 'x'));
  EXPECT_FALSE(decodePng(QByteArrayView(longEnd).chopped(1)).has_value());
  EXPECT_TRUE(decodePng(longEnd).has_value());
}

// Palette alphas Qt's reader would read otherwise than they stand (a second
// tRNS, one longer than the palette, an empty one), beside chunks nobody
// knows: the picture shows as Qt's reader shows it.
TEST(QuickPngTest, PaletteAlphasAsQtsReaderTakesThem) {
  const QByteArray base = makePng({3, 8}, 8, 3);
  const qsizetype afterAlphas = base.indexOf("IDAT") - 4;
  const auto with = [&](const std::vector<std::pair<const char *, QByteArray>> &chunks) {
    QByteArray extra;
    for (const auto &[type, body] : chunks)
      appendChunk(extra, type, body);
    return base.left(afterAlphas) + extra + base.mid(afterAlphas);
  };
  // The picture's tRNS (two alphas) in place of the one given.
  const auto alphas = [](QByteArray png, const QByteArray &body) {
    png.replace(png.indexOf("tRNS") - 4, 14, QByteArray());
    QByteArray chunk;
    appendChunk(chunk, "tRNS", body);
    return png.insert(png.indexOf("IDAT") - 4, chunk);
  };
  const std::pair<const char *, QByteArray> cases[] = {
      {"a second tRNS", with({{"quXk", "?"}, {"tRNS", QByteArray("\x10\x20\x30", 3)}})},
      {"a tRNS longer than the palette", alphas(base, QByteArray("\x40\x50\x60\x70\x80", 5))},
      // Of a palette of four a 1-bit picture uses two: four alphas are too many.
      {"a tRNS longer than the palette a 1-bit picture uses",
       alphas(makePng({3, 1}, 8, 3), QByteArray("\x00\x01\x00\x00", 4))},
      {"tRNS, an unknown chunk and tRNS again",
       with({{"tRNS", QByteArray(1, '\0')}, {"zzZz", QByteArray(3, 'z')}, {"tRNS", QByteArray()}})},
  };
  for (const auto &[what, png] : cases) {
    SCOPED_TRACE(what);
    const QImage qt = QImage::fromData(png, "PNG");
    ASSERT_FALSE(qt.isNull());
    const std::optional<QImage> quick = decodePng(png);
    if (!quick)
      continue; // left to Qt's reader
    ASSERT_EQ(quick->size(), qt.size());
    for (int y = 0; y < qt.height(); ++y)
      for (int x = 0; x < qt.width(); ++x)
        EXPECT_EQ(quick->pixel(x, y), qt.pixel(x, y)) << x << "," << y;
  }
}

} // namespace
} // namespace tq
