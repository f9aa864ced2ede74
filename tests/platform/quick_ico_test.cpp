// Our icon decoder against Qt's icon reader, on the icons the build makes and
// on icons of the same forms with every kind of pixel and odd sizes.
#include "platform/ui/program_folder.h"
#include "platform/ui/quick_ico.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tq {
namespace {

QImage qtReads(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, "ico");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

// The same pixels (and the same form, as the picture is handed on as it is).
void expectSamePicture(const QByteArray &bytes, const std::string &what) {
  const QImage expected = qtReads(bytes);
  ASSERT_FALSE(expected.isNull()) << what;
  const std::optional<QImage> ours = decodeIco(bytes);
  ASSERT_TRUE(ours.has_value()) << what;
  EXPECT_EQ(ours->format(), expected.format()) << what;
  EXPECT_TRUE(ours->convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32))
      << what;
}

// An icon written by Qt's writer (32 bits a pixel and a mask from the alpha):
// opaque, half-transparent and transparent pixels in bands.
QByteArray writtenIcon(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba(x * 9 & 0xff, y * 17 & 0xff, (x + y) * 5 & 0xff, (x % 3) * 127));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "ico");
  EXPECT_TRUE(writer.write(image));
  return buffer.data();
}

TEST(QuickIco, GivesQtsPixelsForOurIconForms) {
  for (const char *name : {"Bin/MyIcon.ico", "Bin/DropDown.ico"}) {
    QFile file(ProgramFolder::resolve(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    expectSamePicture(file.readAll(), name);
  }
  for (const QSize size : {QSize(32, 32), QSize(13, 7), QSize(1, 40), QSize(33, 2), QSize(256, 256)})
    expectSamePicture(writtenIcon(size.width(), size.height()),
                      std::to_string(size.width()) + "x" + std::to_string(size.height()));
}

TEST(QuickIco, LeavesOtherFormsAndShortBytesToQt) {
  const QByteArray good = writtenIcon(16, 16);
  QByteArray threeBytes = good; // 24 bits a pixel
  qToLittleEndian<quint16>(24, threeBytes.data() + 22 + 14);
  QByteArray compressed = good;
  qToLittleEndian<quint32>(1, compressed.data() + 22 + 16);
  QByteArray farOffset = good;
  qToLittleEndian<quint32>(0xFFFFFFF0u, farOffset.data() + 6 + 12);
  const struct {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"not an icon", QByteArray("GIF89a not an icon at all, but long enough")},
      {"cut short", good.left(good.size() - 1)},
      {"24 bits", threeBytes},
      {"compressed", compressed},
      {"picture past the end", farOffset},
  };
  for (const auto &c : cases)
    EXPECT_FALSE(decodeIco(c.bytes).has_value()) << c.what;
}

} // namespace
} // namespace tq
