#include "print/preview/page_pictures.h"

#include <QColorSpace>
#include <QHash>
#include <QtEndian>

#include <libdeflate.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TQ_WIDE_PACK 1
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace tq {

namespace {

// A sum of a picture's bytes, one of the two kinds a picture's content key
// is made of. Four words at a time, in four lanes of their own, so that no
// step waits for the one before.
quint64 checkOf(const char *data, std::size_t size) {
  quint64 h[4] = {0x9e3779b97f4a7c15ull ^ size, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                  0x27d4eb2f165667c5ull};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int k = 0; k < 4; ++k) {
      quint64 w;
      std::memcpy(&w, data + i + 8 * std::size_t(k), 8);
      h[k] = (h[k] ^ w) * 0x100000001b3ull + (h[k] >> 29);
    }
  }
  for (; i + 8 <= size; i += 8) {
    quint64 w;
    std::memcpy(&w, data + i, 8);
    h[0] = (h[0] ^ w) * 0x100000001b3ull + (h[0] >> 29);
  }
  for (; i < size; ++i)
    h[0] = (h[0] ^ quint8(data[i])) * 0x100000001b3ull;
  quint64 all = h[0];
  for (int k = 1; k < 4; ++k)
    all = (all ^ h[k]) * 0x100000001b3ull + (all >> 29);
  return all;
}

// Marks pixels of two colours packed a bit each; qCompress's form starts
// with the length, which is never this large for a picture.
constexpr quint32 kTwoColours = 0xFF324331u;

} // namespace

namespace {

// A picture's shape as shapeKey gives it: its format, size, resolution,
// offset and device pixel ratio.
constexpr std::size_t kShapeBytes = 7 * sizeof(std::int32_t) + sizeof(double);

void writeShape(const QImage &image, char *out) {
  const std::int32_t shape[] = {
      std::int32_t(image.format()), image.width(),      image.height(),    image.dotsPerMeterX(),
      image.dotsPerMeterY(),        image.offset().x(), image.offset().y()};
  const double ratio = image.devicePixelRatio();
  std::memcpy(out, shape, sizeof shape);
  std::memcpy(out + sizeof shape, &ratio, sizeof ratio);
}

} // namespace

QByteArray shapeKey(const QImage &image) {
  QByteArray key;
  key.reserve(qsizetype(kShapeBytes + 3 * sizeof(quint64)));
  key.resize(qsizetype(kShapeBytes));
  writeShape(image, key.data());
  return key;
}

QByteArray pictureContentKey(const QImage &image) {
  if (image.isNull() || image.colorSpace().isValid() || !image.textKeys().isEmpty())
    return {};
  const qsizetype line = (qsizetype(image.width()) * image.depth() + 7) / 8;
  // Two sums of different kinds over the lines' pixels (not their padding),
  // and one of the colour table.
  quint64 sums[3] = {};
  const auto add = [&](const char *data, qsizetype n) {
    sums[0] = (sums[0] ^ checkOf(data, std::size_t(n))) * 0x100000001b3ull + (sums[0] >> 29);
    sums[1] = quint64(qHashBits(data, std::size_t(n), size_t(sums[1] ^ 0x2545f491)));
  };
  if (image.bytesPerLine() == line)
    add(reinterpret_cast<const char *>(image.constBits()), line * image.height());
  else
    for (int y = 0; y < image.height(); ++y)
      add(reinterpret_cast<const char *>(image.constScanLine(y)), line);
  const QList<QRgb> colours = image.colorTable();
  sums[2] = checkOf(reinterpret_cast<const char *>(colours.constData()),
                    std::size_t(colours.size()) * sizeof(QRgb));
  QByteArray key = shapeKey(image);
  key.append(reinterpret_cast<const char *>(sums), sizeof sums);
  return key;
}

namespace {

// The run of bits a packed picture keeps, bit i of it bit i % 8 of byte
// i / 8, read and written eight bytes at a time: the buffer has room for a
// word past its last bit.
quint64 bitWord(const uchar *bits, qsizetype at) {
  return qFromLittleEndian<quint64>(bits + at / 8) >> (at % 8);
}

// Copies count bits from bit from to bit to, where every bit from to on is
// still clear and the two runs do not overlap (a line that repeats the one
// above takes that line's bits).
void copyBits(uchar *bits, qsizetype from, qsizetype to, qsizetype count) {
  for (qsizetype k = 0; k < count; k += 56) {
    const qsizetype m = std::min<qsizetype>(56, count - k);
    const quint64 v = bitWord(bits, from + k) & ((quint64(1) << m) - 1);
    uchar *word = bits + (to + k) / 8;
    qToLittleEndian(qFromLittleEndian<quint64>(word) | (v << ((to + k) % 8)), word);
  }
}

#if defined(TQ_WIDE_PACK)
// packRun's middle where the processor has AVX2: 32 pixels to four bytes of
// bits, from pixel i (on a byte's edge) on. The pixel after the last it
// packed, or -1 as soon as it has seen a third colour.
__attribute__((target("avx2"))) qsizetype packWide(const char *data, qsizetype count, uchar *bits,
                                                   qsizetype at, qsizetype i, quint32 colour[2],
                                                   bool *known) {
  const __m256i first = _mm256_set1_epi32(int(colour[0]));
  __m256i second = _mm256_set1_epi32(int(colour[1]));
  __m256i both = _mm256_set1_epi32(-1);
  for (qsizetype done = 0; i + 32 <= count; i += 32) {
    const auto *q = reinterpret_cast<const __m256i *>(data + 4 * i);
    const __m256i a = _mm256_loadu_si256(q), b = _mm256_loadu_si256(q + 1), c = _mm256_loadu_si256(q + 2),
                  d = _mm256_loadu_si256(q + 3);
    const __m256i a0 = _mm256_cmpeq_epi32(a, first), b0 = _mm256_cmpeq_epi32(b, first),
                  c0 = _mm256_cmpeq_epi32(c, first), d0 = _mm256_cmpeq_epi32(d, first);
    const quint32 same = quint32(_mm256_movemask_ps(_mm256_castsi256_ps(a0))) |
                         quint32(_mm256_movemask_ps(_mm256_castsi256_ps(b0))) << 8 |
                         quint32(_mm256_movemask_ps(_mm256_castsi256_ps(c0))) << 16 |
                         quint32(_mm256_movemask_ps(_mm256_castsi256_ps(d0))) << 24;
    const quint32 other = ~same;
    if (other != 0 && !*known) {
      std::memcpy(&colour[1], data + 4 * (i + qsizetype(__builtin_ctz(other))), 4);
      *known = true;
      second = _mm256_set1_epi32(int(colour[1]));
    }
    both = _mm256_and_si256(both, _mm256_or_si256(a0, _mm256_cmpeq_epi32(a, second)));
    both = _mm256_and_si256(both, _mm256_or_si256(b0, _mm256_cmpeq_epi32(b, second)));
    both = _mm256_and_si256(both, _mm256_or_si256(c0, _mm256_cmpeq_epi32(c, second)));
    both = _mm256_and_si256(both, _mm256_or_si256(d0, _mm256_cmpeq_epi32(d, second)));
    std::memcpy(bits + (at + i) / 8, &other, 4); // little-endian: pixel i is bit 0
    // A photograph's first pixels tell: no need to read the rest.
    if (++done % 16 == 0 && _mm256_movemask_ps(_mm256_castsi256_ps(both)) != 0xFF)
      return -1;
  }
  return _mm256_movemask_ps(_mm256_castsi256_ps(both)) != 0xFF ? -1 : i;
}

const bool kWide = [] {
  __builtin_cpu_init(); // before the processor's features are asked, even this early
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Packs count pixels from data into the bits from bit at on (all clear),
// a bit set for each pixel that is not colour[0]; false as soon as a pixel
// of a third colour is seen, within a few hundred pixels of it. colour[1]
// is the first pixel that is not colour[0], taken here where it is first
// seen (*known then true): the pixels are read once.
bool packRun(const char *data, qsizetype count, uchar *bits, qsizetype at, quint32 colour[2], bool *known) {
  const auto pixel = [data](qsizetype i) {
    quint32 p;
    std::memcpy(&p, data + 4 * i, 4);
    return p;
  };
  bool third = false;
  const auto one = [&](qsizetype i) {
    const quint32 p = pixel(i);
    if (p == colour[0])
      return;
    bits[(at + i) / 8] |= uchar(1u << ((at + i) % 8));
    if (!*known) {
      colour[1] = p;
      *known = true;
    }
    third |= p != colour[1];
  };
  qsizetype i = 0;
  for (; i < count && (at + i) % 8 != 0; ++i)
    one(i);
#if defined(TQ_WIDE_PACK)
  if (kWide && !third && i + 32 <= count) {
    i = packWide(data, count, bits, at, i, colour, known);
    if (i < 0)
      return false;
  }
#endif
#if defined(__SSE2__)
  // Sixteen pixels to two bytes of bits: each lane that is neither colour
  // leaves a hole in `both`.
  const __m128i first = _mm_set1_epi32(int(colour[0]));
  __m128i second = _mm_set1_epi32(int(colour[1]));
  __m128i both = _mm_set1_epi32(-1);
  for (qsizetype done = 0; i + 16 <= count; i += 16) {
    const auto *q = reinterpret_cast<const __m128i *>(data + 4 * i);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1), c = _mm_loadu_si128(q + 2),
                  d = _mm_loadu_si128(q + 3);
    const __m128i a0 = _mm_cmpeq_epi32(a, first), b0 = _mm_cmpeq_epi32(b, first),
                  c0 = _mm_cmpeq_epi32(c, first), d0 = _mm_cmpeq_epi32(d, first);
    const int other =
        ~_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(a0, b0), _mm_packs_epi32(c0, d0))) & 0xFFFF;
    if (other != 0 && !*known) {
      colour[1] = pixel(i + qsizetype(__builtin_ctz(unsigned(other))));
      *known = true;
      second = _mm_set1_epi32(int(colour[1]));
    }
    both = _mm_and_si128(both, _mm_or_si128(a0, _mm_cmpeq_epi32(a, second)));
    both = _mm_and_si128(both, _mm_or_si128(b0, _mm_cmpeq_epi32(b, second)));
    both = _mm_and_si128(both, _mm_or_si128(c0, _mm_cmpeq_epi32(c, second)));
    both = _mm_and_si128(both, _mm_or_si128(d0, _mm_cmpeq_epi32(d, second)));
    bits[(at + i) / 8] = uchar(other);
    bits[(at + i) / 8 + 1] = uchar(other >> 8);
    // A photograph's first pixels tell: no need to read the rest.
    if (++done % 32 == 0 && _mm_movemask_ps(_mm_castsi128_ps(both)) != 0xF)
      return false;
  }
  third |= _mm_movemask_ps(_mm_castsi128_ps(both)) != 0xF;
#endif
  for (; i < count && !third; ++i)
    one(i);
  return !third;
}

} // namespace

// A picture's pixels of 32 bits in at most two colours (a code, a drawn
// rule): a bit each, far quicker than compressing them and as small. The
// bits run on from line to line (width pixels each); lines unlike the one
// above are packed as one run, and a line that repeats the one above (a
// code's modules are several lines high) takes that line's bits without a
// look at its pixels.
QByteArray packTwoColours(const char *data, qsizetype size, qsizetype width) {
  if (size <= 0 || size % 4 != 0 || size / 4 > qsizetype(std::numeric_limits<quint32>::max()))
    return {};
  const qsizetype n = size / 4;
  if (width <= 0 || n % width != 0)
    width = n;
  quint32 colour[2];
  std::memcpy(&colour[0], data, 4);
  colour[1] = colour[0]; // until another is seen
  bool known = false;
  constexpr qsizetype kSpare = 8; // a word's room past the last bit
  QByteArray packed(qsizetype(16) + (n + 7) / 8 + kSpare, '\0');
  uchar *bits = reinterpret_cast<uchar *>(packed.data() + 16);
  const qsizetype lines = n / width;
  const std::size_t lineBytes = std::size_t(4 * width);
  // Lines of a code differ mostly in their middle (their edges are the
  // quiet zone): four pixels there tell most lines from the one above
  // before all of it is compared.
  const std::size_t middle = width >= 4 ? std::size_t(4 * (width / 2 - 2)) : 0;
  const auto repeats = [&](qsizetype y) {
    const char *line = data + 4 * y * width;
    const char *above = line - lineBytes;
    if (width >= 4) {
      quint64 s[2], t[2];
      std::memcpy(s, line + middle, sizeof s);
      std::memcpy(t, above + middle, sizeof t);
      if (s[0] != t[0] || s[1] != t[1])
        return false;
    }
    return std::memcmp(line, above, lineBytes) == 0;
  };
  for (qsizetype y = 0; y < lines;) {
    // Lines unlike the one above, as one run; then the lines that repeat it.
    qsizetype end = y + 1;
    bool again = false; // whether line `end` repeats the one above
    while (end < lines && !(again = repeats(end)))
      ++end;
    if (!packRun(data + 4 * y * width, (end - y) * width, bits, y * width, colour, &known))
      return {};
    for (; again; again = end < lines && repeats(end)) {
      copyBits(bits, (end - 1) * width, end * width, width);
      ++end;
    }
    y = end;
  }
  packed.chop(kSpare);
  char *out = packed.data();
  std::memcpy(out, &kTwoColours, 4);
  const quint32 count = quint32(n);
  std::memcpy(out + 4, &count, 4);
  std::memcpy(out + 8, colour, 8);
  return packed;
}

// Kept compressed: a code or a drawn picture is mostly runs of one colour.
// Packed as qCompress packs (the length first, big-endian, then a zlib
// stream) by libdeflate, several times as quick at its quickest level.
// Empty when it cannot be packed.
QByteArray compressPixels(const char *data, qsizetype size) {
  struct Free {
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
  };
  thread_local std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(1));
  if (!compressor || size < 0 || quint64(size) > std::numeric_limits<quint32>::max())
    return {};
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), std::size_t(size));
  QByteArray packed(qsizetype(4 + bound), Qt::Uninitialized);
  qToBigEndian(quint32(size), packed.data());
  const std::size_t written =
      libdeflate_zlib_compress(compressor.get(), data, std::size_t(size), packed.data() + 4, bound);
  if (written == 0)
    return {};
  packed.truncate(qsizetype(4 + written));
  return packed;
}

QByteArray packPixels(const char *data, qsizetype size, int depth, qsizetype width) {
  if (depth == 32)
    if (QByteArray two = packTwoColours(data, size, width); !two.isEmpty())
      return two;
  return compressPixels(data, size);
}

// The pixels packPixels packed; empty when they cannot be read back.
QByteArray unpackPixels(const char *data, qsizetype size) {
  quint32 mark = 0;
  if (size >= 16)
    std::memcpy(&mark, data, 4);
  if (mark != kTwoColours)
    return qUncompress(reinterpret_cast<const uchar *>(data), size);
  quint32 count = 0, colour[2] = {};
  std::memcpy(&count, data + 4, 4);
  std::memcpy(colour, data + 8, 8);
  if (size != 16 + (qsizetype(count) + 7) / 8)
    return {};
  QByteArray pixels(qsizetype(count) * 4, Qt::Uninitialized);
  const uchar *bits = reinterpret_cast<const uchar *>(data + 16);
  for (qsizetype i = 0; i < qsizetype(count); ++i)
    std::memcpy(pixels.data() + 4 * i, &colour[(bits[i / 8] >> (i % 8)) & 1], 4);
  return pixels;
}

// The content key of a picture packed in two colours: its shape and two
// sums of its packed bytes, apart from every key pictureContentKey makes.
QByteArray twoColourKey(const QImage &image, const QByteArray &packed) {
  const quint64 sums[2] = {checkOf(packed.constData(), std::size_t(packed.size())),
                           quint64(qHashBits(packed.constData(), std::size_t(packed.size()), 0x2545f491))};
  // "2", the shape, the sums: made in one piece, as a run makes one a page.
  QByteArray key(qsizetype(1 + kShapeBytes + sizeof sums), Qt::Uninitialized);
  key[0] = '2';
  writeShape(image, key.data() + 1);
  std::memcpy(key.data() + 1 + kShapeBytes, sums, sizeof sums);
  return key;
}

QByteArray packedPixelsOf(const QImage &image) {
  const qsizetype line = (qsizetype(image.width()) * image.depth() + 7) / 8;
  QByteArray pixels;
  pixels.reserve(line * image.height());
  for (int y = 0; y < image.height(); ++y)
    pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), line);
  return packPixels(pixels.constData(), pixels.size(), image.depth(), image.width());
}

bool sameContent(const QImage &a, const QImage &b) {
  const auto plain = [](const QImage &i) {
    return !i.isNull() && !i.colorSpace().isValid() && i.textKeys().isEmpty();
  };
  // The shape first: pictures of other sizes are told apart without a look
  // at what else they carry.
  if (a.isNull() || b.isNull() || a.format() != b.format() || a.size() != b.size() ||
      a.dotsPerMeterX() != b.dotsPerMeterX() || a.dotsPerMeterY() != b.dotsPerMeterY() ||
      a.offset() != b.offset() || a.devicePixelRatio() != b.devicePixelRatio())
    return false;
  const std::size_t line = (std::size_t(a.width()) * std::size_t(a.depth()) + 7) / 8;
  const auto sameLine = [&](int y) { return std::memcmp(a.constScanLine(y), b.constScanLine(y), line) == 0; };
  // Then the middle line: codes are alike in their first lines (the quiet
  // zone, the finder patterns) and differ in the middle.
  const int middle = a.height() / 2;
  if (!sameLine(middle))
    return false;
  if (!plain(a) || !plain(b) || a.colorTable() != b.colorTable())
    return false;
  for (int y = 0; y < a.height(); ++y)
    if (y != middle && !sameLine(y))
      return false;
  return true;
}

} // namespace tq
