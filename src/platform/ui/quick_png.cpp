#include "platform/ui/quick_png.h"

#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tq {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

quint32 be32(const char *p) {
  return qFromBigEndian<quint32>(p);
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void addRow(uchar *row, const uchar *prev, qsizetype n) {
  using Bytes16 = uchar __attribute__((vector_size(16)));
  qsizetype i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 a, b;
    std::memcpy(&a, row + i, 16);
    std::memcpy(&b, prev + i, 16);
    a += b;
    std::memcpy(row + i, &a, 16);
  }
  for (; i < n; ++i)
    row[i] = uchar(row[i] + prev[i]);
}

// Undoes one row's filter in place; `prev` is the row above, already undone
// (null for the first row). `bpp` is the filter's byte distance.
bool unfilter(uchar type, uchar *row, const uchar *prev, qsizetype n, int bpp) {
  switch (type) {
  case 0:
    return true;
  case 1:
    for (qsizetype i = bpp; i < n; ++i)
      row[i] = uchar(row[i] + row[i - bpp]);
    return true;
  case 2:
    // The filter of most rows of a scan: apart, the two rows add up a
    // vector at a time.
    if (prev)
      addRow(row, prev, n);
    return true;
  case 3:
    for (qsizetype i = 0; i < n; ++i) {
      const int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
      row[i] = uchar(row[i] + ((left + up) >> 1));
    }
    return true;
  case 4:
    for (qsizetype i = 0; i < n; ++i) {
      const int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
      const int upLeft = prev && i >= bpp ? prev[i - bpp] : 0;
      row[i] = uchar(row[i] + paeth(left, up, upLeft));
    }
    return true;
  default:
    return false;
  }
}

struct Header {
  int width = 0, height = 0, depth = 0, colourType = 0;
  int channels() const {
    switch (colourType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
    }
  }
  // The forms read here; the rest (16 bits, odd depths) goes to Qt's reader.
  bool handled() const {
    if (colourType == 0 || colourType == 3)
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    return (colourType == 2 || colourType == 4 || colourType == 6) && depth == 8;
  }
};

// One row of undone bytes into the image's scan line, as Qt's reader lays
// it out for the same form.
void convertRow(const Header &h, const uchar *src, uchar *line) {
  const int w = h.width;
  auto *argb = reinterpret_cast<QRgb *>(line);
  switch (h.colourType) {
  case 0:
    if (h.depth == 1) { // Mono, black as 1: the file's white bits turned over
      for (int i = 0; i < (w + 7) / 8; ++i)
        line[i] = uchar(~src[i]);
      return;
    }
    [[fallthrough]];
  case 3:
    if (h.depth == 8 || (h.colourType == 3 && h.depth == 1)) {
      std::memcpy(line, src, size_t(h.depth == 8 ? w : (w + 7) / 8));
      return;
    }
    // 2 and 4 bits: one byte a pixel.
    for (int x = 0; x < w; ++x) {
      const int bit = x * h.depth;
      line[x] = uchar((src[bit >> 3] >> (8 - h.depth - (bit & 7))) & ((1 << h.depth) - 1));
    }
    return;
  case 2: {
    // Four pixels from three big-endian words.
    int x = 0;
    for (; x + 4 <= w; x += 4, src += 12) {
      const quint32 a = qFromBigEndian<quint32>(src), b = qFromBigEndian<quint32>(src + 4),
                    c = qFromBigEndian<quint32>(src + 8);
      argb[x] = (a >> 8) | 0xff000000u;
      argb[x + 1] = (a << 16 | b >> 16) | 0xff000000u;
      argb[x + 2] = (b << 8 | c >> 24) | 0xff000000u;
      argb[x + 3] = c | 0xff000000u;
    }
    for (; x < w; ++x, src += 3)
      argb[x] = qRgb(src[0], src[1], src[2]);
    return;
  }
  case 4:
    for (int x = 0; x < w; ++x, src += 2)
      argb[x] = qRgba(src[0], src[0], src[0], src[1]);
    return;
  default:
    for (int x = 0; x < w; ++x, src += 4) {
      const quint32 rgba = qFromBigEndian<quint32>(src);
      argb[x] = (rgba >> 8) | (rgba << 24);
    }
  }
}

QImage::Format formatOf(const Header &h) {
  switch (h.colourType) {
  case 0:
    return h.depth == 1   ? QImage::Format_Mono
           : h.depth == 8 ? QImage::Format_Grayscale8
                          : QImage::Format_Indexed8;
  case 3:
    return h.depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
  case 2:
    return QImage::Format_RGB32;
  default:
    return QImage::Format_ARGB32;
  }
}

// The colours of a picture of indices: a palette with its alphas, the grey
// levels of a grey one of few bits, black on white for one bit.
QList<QRgb> colourTable(const Header &h, QList<QRgb> palette, const QByteArray &alphas) {
  if (h.colourType == 0 && h.depth == 1)
    return {qRgb(255, 255, 255), qRgb(0, 0, 0)};
  if (h.colourType == 0 && h.depth < 8) {
    const int n = 1 << h.depth;
    QList<QRgb> greys;
    for (int i = 0; i < n; ++i)
      greys << qRgb(i * 255 / (n - 1), i * 255 / (n - 1), i * 255 / (n - 1));
    return greys;
  }
  if (h.colourType != 3)
    return {};
  for (qsizetype i = 0; i < std::min(alphas.size(), palette.size()); ++i)
    palette[i] = qRgba(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]), uchar(alphas[i]));
  // A mono picture has two colours, the second transparent black where the
  // palette has one only.
  if (h.depth == 1)
    palette.resize(2, QRgb(0));
  return palette;
}

// A converted line's pixels as colours.
const QRgb *rgbOf(QImage::Format format, const uchar *line, int width, const QList<QRgb> &table,
                  std::vector<QRgb> &buffer) {
  if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
    return reinterpret_cast<const QRgb *>(line);
  buffer.resize(size_t(width));
  for (int x = 0; x < width; ++x)
    buffer[size_t(x)] = format == QImage::Format_Grayscale8 ? qRgb(line[x], line[x], line[x])
                        : format == QImage::Format_Mono     ? table[(line[x >> 3] >> (7 - (x & 7))) & 1]
                                                            : table[line[x]];
  return buffer.data();
}

// A picture made smaller as its rows come: each pixel of the result is the
// mean of the pixels its box covers (by their alpha where they have one),
// so that fine lines of a scanned form stay as grey as they look.
class BoxScaler {
public:
  BoxScaler(QSize from, QSize to, bool alpha)
      : from_(from), image_(to, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32), alpha_(alpha),
        ends_(size_t(to.width())), sums_(4 * size_t(to.width())) {
    // Column c of the result takes the columns x with x * to / from == c.
    for (int c = 0; c < to.width(); ++c)
      ends_[size_t(c)] = int((qint64(c + 1) * from.width() + to.width() - 1) / to.width());
  }
  bool isNull() const { return image_.isNull(); }

  // A row of bytes: grey (1 a pixel), RGB (3) or RGBA (4).
  void addRow(int y, const uchar *p, int channels) {
    startRow(y);
    quint64 *sum = sums_.data();
    for (int c = 0, x = 0; c < int(ends_.size()); ++c, sum += 4) {
      const int end = ends_[size_t(c)];
      quint64 r = 0, g = 0, b = 0, w = 0;
      if (channels == 4) {
        for (; x < end; ++x, p += 4) {
          r += uint(p[0]) * p[3];
          g += uint(p[1]) * p[3];
          b += uint(p[2]) * p[3];
          w += p[3];
        }
      } else if (channels == 3) {
        w = quint64(end - x);
        for (; x < end; ++x, p += 3) {
          r += p[0];
          g += p[1];
          b += p[2];
        }
      } else {
        w = quint64(end - x);
        for (; x < end; ++x, ++p)
          r += p[0];
        g = b = r;
      }
      sum[0] += r;
      sum[1] += g;
      sum[2] += b;
      sum[3] += w;
    }
  }
  // A row of colours.
  void addRow(int y, const QRgb *pixels) {
    startRow(y);
    quint64 *sum = sums_.data();
    for (int c = 0, x = 0; c < int(ends_.size()); ++c, sum += 4)
      for (const int end = ends_[size_t(c)]; x < end; ++x) {
        const QRgb p = pixels[x];
        const uint a = alpha_ ? qAlpha(p) : 1;
        sum[0] += qRed(p) * a;
        sum[1] += qGreen(p) * a;
        sum[2] += qBlue(p) * a;
        sum[3] += a;
      }
  }
  QImage finish() {
    flush();
    return image_;
  }

private:
  void startRow(int y) {
    const int row = int(qint64(y) * image_.height() / from_.height());
    if (row != row_)
      flush();
    row_ = row;
    ++rows_;
  }
  void flush() {
    if (rows_ == 0)
      return;
    auto *out = reinterpret_cast<QRgb *>(image_.scanLine(row_));
    for (int c = 0, x = 0; c < image_.width(); x = ends_[size_t(c)], ++c) {
      const quint64 *sum = &sums_[4 * size_t(c)];
      const quint64 weight = sum[3], count = quint64(ends_[size_t(c)] - x) * quint64(rows_);
      auto mean = [weight](quint64 v) { return int((v + weight / 2) / weight); };
      out[c] = weight == 0 ? 0
                           : qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]),
                                   alpha_ ? int((weight + count / 2) / count) : 255);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    rows_ = 0;
  }

  QSize from_;
  QImage image_;
  bool alpha_;
  std::vector<int> ends_;     // where each of the result's columns ends
  std::vector<quint64> sums_; // red, green, blue (by alpha), and the weight
  int row_ = 0, rows_ = 0;
};

} // namespace

bool looksLikePng(QByteArrayView bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

namespace {

std::optional<QImage> decode(QByteArrayView bytes, qint64 maxPixels, QSize room) {
  if (!looksLikePng(bytes))
    return std::nullopt;
  const char *data = bytes.data();
  const qsizetype size = bytes.size();
  Header h;
  QList<QRgb> palette;
  QByteArray alphas; // tRNS of a palette picture
  QByteArray stream;
  bool sawHeader = false, sawEnd = false, inData = false, dataDone = false;
  for (qsizetype at = 8; at + 12 <= size && !sawEnd;) {
    const quint32 length = be32(data + at);
    if (qint64(length) > size - at - 12)
      return std::nullopt;
    const QByteArrayView type(data + at + 4, 4);
    const char *body = data + at + 8;
    for (const char c : type)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return std::nullopt;
    const bool critical = (type[0] & 0x20) == 0;
    const bool used = critical || type == "tRNS";
    if (used && libdeflate_crc32(0, data + at + 4, size_t(length) + 4) != be32(body + length))
      return std::nullopt;
    if (!sawHeader && type != "IHDR")
      return std::nullopt;
    if (type == "IHDR") {
      if (sawHeader || length != 13 || body[10] != 0 || body[11] != 0 || body[12] != 0) // interlaced too
        return std::nullopt;
      sawHeader = true;
      const quint32 w = be32(body), ht = be32(body + 4);
      if (w == 0 || ht == 0 || w > 0x7fffffffu || ht > 0x7fffffffu || qint64(w) * qint64(ht) > maxPixels)
        return std::nullopt;
      h = {int(w), int(ht), uchar(body[8]), uchar(body[9])};
      if (!h.handled())
        return std::nullopt;
    } else if (type == "PLTE") {
      if (inData || !palette.isEmpty() || length % 3 != 0 || length == 0 || length > 256 * 3)
        return std::nullopt;
      for (quint32 i = 0; i < length; i += 3)
        palette << qRgb(uchar(body[i]), uchar(body[i + 1]), uchar(body[i + 2]));
      // As libpng, a palette picture keeps the colours its depth can name.
      if (h.colourType == 3 && palette.size() > (1 << h.depth))
        palette.resize(1 << h.depth);
    } else if (type == "tRNS") {
      // A colour key of grey or RGB pictures is left to Qt's reader, and so
      // are alphas it would set aside (libpng keeps the first of several,
      // and drops an empty one or one longer than the palette).
      if (h.colourType != 3 || inData || palette.isEmpty() || !alphas.isNull() || length == 0 ||
          length > quint32(palette.size()))
        return std::nullopt;
      alphas = QByteArray(body, qsizetype(length));
    } else if (type == "IDAT") {
      if (dataDone)
        return std::nullopt;
      inData = true;
      stream.append(body, qsizetype(length));
    } else if (type == "IEND") {
      sawEnd = true;
    } else if (critical) {
      return std::nullopt;
    }
    if (inData && type != "IDAT")
      dataDone = true;
    at += 12 + qsizetype(length);
  }
  if (!sawEnd || stream.isEmpty() || (h.colourType == 3 && palette.isEmpty()))
    return std::nullopt;

  const int bitsPerPixel = h.depth * h.channels();
  const qsizetype rowBytes = (qsizetype(h.width) * bitsPerPixel + 7) / 8;
  const int bpp = std::max(1, bitsPerPixel / 8);
  const size_t rawSize = size_t(h.height) * size_t(rowBytes + 1);
  // Not cleared: the stream fills every byte or is refused.
  const std::unique_ptr<uchar[]> raw(new (std::nothrow) uchar[rawSize]);
  const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  // The whole stream must fill the rows exactly: short or long is damage.
  if (!raw || !inflater ||
      libdeflate_zlib_decompress(inflater.get(), stream.constData(), size_t(stream.size()), raw.get(),
                                 rawSize, nullptr) != LIBDEFLATE_SUCCESS)
    return std::nullopt;

  const QList<QRgb> table = colourTable(h, palette, alphas);
  const QSize full(h.width, h.height);
  const bool scaled = room.isValid() && (full.width() > room.width() || full.height() > room.height());
  // Scaled down, each row goes through a line of its own into the sums.
  QImage image(scaled ? QSize(h.width, 1) : full, formatOf(h));
  if (image.isNull())
    return std::nullopt;
  image.setColorTable(table);
  const bool alpha = h.colourType == 4 || h.colourType == 6 ||
                     std::any_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) < 255; });
  std::optional<BoxScaler> scaler;
  if (scaled) {
    scaler.emplace(full, full.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)), alpha);
    if (scaler->isNull())
      return std::nullopt;
  }
  std::vector<QRgb> rgb;
  const uchar *prev = nullptr;
  for (int y = 0; y < h.height; ++y) {
    uchar *row = raw.get() + size_t(y) * size_t(rowBytes + 1);
    if (!unfilter(row[0], row + 1, prev, rowBytes, bpp))
      return std::nullopt;
    prev = row + 1;
    // Grey, RGB and RGBA bytes are summed as they are.
    if (scaler && h.depth == 8 && h.colourType != 3 && h.colourType != 4) {
      scaler->addRow(y, row + 1, h.channels());
      continue;
    }
    uchar *line = image.scanLine(scaled ? 0 : y);
    convertRow(h, row + 1, line);
    // An index past the palette shows its first colour, as in Qt's reader.
    if (image.format() == QImage::Format_Indexed8 && h.colourType == 3)
      for (int x = 0; x < h.width; ++x)
        if (line[x] >= palette.size())
          line[x] = 0;
    if (scaler)
      scaler->addRow(y, rgbOf(image.format(), line, h.width, table, rgb));
  }
  return scaler ? scaler->finish() : image;
}

} // namespace

std::optional<QImage> decodePng(QByteArrayView bytes, qint64 maxPixels) {
  return decode(bytes, maxPixels, QSize());
}

std::optional<QImage> decodePngToFit(QByteArrayView bytes, QSize room, qint64 maxPixels) {
  return decode(bytes, maxPixels, room);
}

} // namespace tq
