#include "platform/ui/quick_ico.h"

#include "platform/ui/quick_png.h"

#include <cstring>

namespace tq {

namespace {

quint32 le16(QByteArrayView b, qsizetype at) {
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}
quint32 le32(QByteArrayView b, qsizetype at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

constexpr qsizetype kDirSize = 6, kEntrySize = 16, kInfoSize = 40;

} // namespace

std::optional<QImage> decodeIco(QByteArrayView bytes) {
  if (bytes.size() < kDirSize + kEntrySize || le16(bytes, 0) != 0 || le16(bytes, 2) != 1 ||
      le16(bytes, 4) == 0)
    return std::nullopt;
  // The first entry: the picture a reader gives first.
  const qsizetype entry = kDirSize;
  const qint64 size = le32(bytes, entry + 8);
  const qint64 offset = le32(bytes, entry + 12);
  if (offset > bytes.size() || size > bytes.size() - offset)
    return std::nullopt;
  const QByteArrayView data = bytes.sliced(offset, size);
  if (looksLikePng(data))
    return decodePng(data);
  if (data.size() < kInfoSize || le32(data, 0) != kInfoSize)
    return std::nullopt;
  const quint32 bits = le16(data, 14) ? le16(data, 14) : le16(bytes, entry + 6);
  if (bits != 32 || le32(data, 16) != 0) // 32 bits a pixel, not compressed
    return std::nullopt;
  // A width or height of 0 in the entry stands for 256; the header's
  // height counts the picture and its mask.
  const int w = quint8(bytes[entry]) ? quint8(bytes[entry]) : int(le32(data, 4));
  const int h = quint8(bytes[entry + 1]) ? quint8(bytes[entry + 1]) : int(le32(data, 8) / 2);
  if (w <= 0 || h <= 0 || w > 256 || h > 256)
    return std::nullopt;
  const qsizetype colourLine = qsizetype(w) * 4, maskLine = (qsizetype(w) + 31) / 32 * 4;
  if (data.size() - kInfoSize < (colourLine + maskLine) * h)
    return std::nullopt;

  // Rows are stored from the bottom up, in blue, green, red, alpha; the
  // mask's set bits are the transparent pixels, and it is laid over the
  // picture's own alpha as Qt's reader does.
  QImage image(w, h, QImage::Format_ARGB32);
  QImage mask(w, h, QImage::Format_Mono);
  if (image.isNull() || mask.isNull())
    return std::nullopt;
  mask.setColorCount(2);
  mask.setColor(0, qRgba(255, 255, 255, 0xff));
  mask.setColor(1, qRgba(0, 0, 0, 0xff));
  const char *colours = data.data() + kInfoSize;
  const char *masks = colours + colourLine * h;
  for (int y = 0; y < h; ++y) {
    const uchar *from = reinterpret_cast<const uchar *>(colours + colourLine * (h - 1 - y));
    auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < w; ++x, from += 4)
      to[x] = qRgba(from[2], from[1], from[0], from[3]);
    std::memcpy(mask.scanLine(y), masks + maskLine * (h - 1 - y),
                size_t(std::min(maskLine, qsizetype(mask.bytesPerLine()))));
  }
  image.setAlphaChannel(mask);
  return image;
}

} // namespace tq
