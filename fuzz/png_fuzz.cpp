// PNG pictures from outside (template backgrounds, icons, picture files):
// the gallery's own reader never reads past its input, what it reads is
// what Qt's reader reads, and read to fit a room it fits.
#include "fuzz_support.h"

#include "platform/ui/quick_png.h"

#include <QImage>
#include <QtEndian>

#include <zlib.h>

// The checksums set right, so that changed bytes reach the decoding rather
// than stop at the first check.
QByteArray withRightChecksums(QByteArray png) {
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
    if (length > quint32(png.size() - at - 12))
      break;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + at + 4), uInt(length + 4));
    qToBigEndian<quint32>(quint32(crc), png.data() + at + 8 + length);
    at += 12 + qsizetype(length);
  }
  return png;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1 << 16))
    return 0;
  const QByteArray bytes =
      withRightChecksums(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  const std::optional<QImage> quick = tq::decodePng(bytes, 1 << 16);
  const std::optional<QImage> fitted = tq::decodePngToFit(bytes, QSize(7, 5), 1 << 16);
  if (quick.has_value() != fitted.has_value())
    std::abort();
  if (!quick)
    return 0;
  const QSize room(7, 5), full = quick->size();
  const bool fits = full.width() <= room.width() && full.height() <= room.height();
  if (fitted->size() != (fits ? full : full.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))))
    std::abort();
  const QImage qt = QImage::fromData(bytes, "PNG");
  if (qt.isNull() || qt.size() != quick->size() || qt.format() != quick->format())
    std::abort();
  for (int y = 0; y < qt.height(); ++y)
    for (int x = 0; x < qt.width(); ++x)
      if (qt.pixel(x, y) != quick->pixel(x, y))
        std::abort();
  return 0;
}
