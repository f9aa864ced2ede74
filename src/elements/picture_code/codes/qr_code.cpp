/*
 * Turns a byte string into a QR symbol matrix and, through EncodeToPicture, into an image.
 * EncodeSymbol drives the work: EncodeData writes the bits in the modes chooseModes picks by cost,
 * then the bits are padded to codewords, split into blocks, given Reed-Solomon parity, interleaved
 * and handed to buildMatrix. There DrawFunctionPatterns has to run first, because its nonzero
 * cells tell the zigzag fill which modules to skip, and the version and format words go in last.
 * The Kanji flag, the finite field and the Reed-Solomon coder stay in the object between calls.
 */
#include "elements/picture_code/codes/qr_code.h"

#include "elements/picture_code/codes/fake_barcode.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace tq {

namespace {

// Error correction blocks and parity codewords per block, by version and
// level (L, M, Q, H), as the standard's table gives them.
constexpr std::uint8_t kBlocks[40][4] = {
    {1, 1, 1, 1},     {1, 1, 1, 1},     {1, 1, 2, 2},     {1, 2, 2, 4},     {1, 2, 4, 4},
    {2, 4, 4, 4},     {2, 4, 6, 5},     {2, 4, 6, 6},     {2, 5, 8, 8},     {4, 5, 8, 8},
    {4, 5, 8, 11},    {4, 8, 10, 11},   {4, 9, 12, 16},   {4, 9, 16, 16},   {6, 10, 12, 18},
    {6, 10, 17, 16},  {6, 11, 16, 19},  {6, 13, 18, 21},  {7, 14, 21, 25},  {8, 16, 20, 25},
    {8, 17, 23, 25},  {9, 17, 23, 34},  {9, 18, 25, 30},  {10, 20, 27, 32}, {12, 21, 29, 35},
    {12, 23, 34, 37}, {12, 25, 34, 40}, {13, 26, 35, 42}, {14, 28, 38, 45}, {15, 29, 40, 48},
    {16, 31, 43, 51}, {17, 33, 45, 54}, {18, 35, 48, 57}, {19, 37, 51, 60}, {19, 38, 53, 63},
    {20, 40, 56, 66}, {21, 43, 59, 70}, {22, 45, 62, 74}, {24, 47, 65, 77}, {25, 49, 68, 81},
};

// Indexed like kBlocks by version - 1 and level index. Version 1 at M has one block with 10 parity
// codewords, so 16 of its 26 codewords carry data.
constexpr std::uint8_t kParity[40][4] = {
    {7, 10, 13, 17},  {10, 16, 22, 28}, {15, 26, 18, 22}, {20, 18, 26, 16}, {26, 24, 18, 22},
    {18, 16, 24, 28}, {20, 18, 18, 26}, {24, 22, 22, 26}, {30, 22, 20, 24}, {18, 26, 24, 28},
    {20, 30, 28, 24}, {24, 22, 26, 28}, {26, 22, 24, 22}, {30, 24, 20, 24}, {22, 24, 30, 24},
    {24, 28, 24, 30}, {28, 28, 28, 28}, {30, 26, 28, 28}, {28, 26, 26, 26}, {28, 26, 30, 28},
    {28, 26, 28, 30}, {28, 28, 30, 24}, {30, 28, 30, 30}, {30, 28, 30, 30}, {26, 28, 30, 30},
    {28, 28, 28, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
};

// Widths of the character count fields by version class and mode.
constexpr int kCountBits[3][4] = {{8, 10, 9, 8}, {16, 12, 11, 10}, {16, 14, 13, 12}};

// The bit stream buffer holds this many bits; more never fits a symbol.
constexpr int kMaxBits = 32768;

// Picks the row of kCountBits. The count fields widen at versions 10 and 27, so the same text can
// cost more bits in a larger version.
int versionClass(int version) {
  return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}

int levelIndexOf(int level) {
  return (level < 1 || level > 4) ? 1 : level - 1;
}

// Appends numbers most significant bit first, one vector element per bit: put(5, 4) adds 0, 1, 0,
// 1. The vector belongs to the caller and must outlive the writer.
class BitWriter {
public:
  explicit BitWriter(std::vector<std::uint8_t> *bits) : bits_(bits) {}
  void put(int value, int count) {
    for (int i = count - 1; i >= 0; --i)
      bits_->push_back(static_cast<std::uint8_t>((value >> i) & 1));
  }

private:
  std::vector<std::uint8_t> *bits_;
};

} // namespace

clsQRCode::clsQRCode() {
  field_.InitField(256, 285, 2);
  // Distance between neighbouring alignment centres, counted down from size - 7. Up to version 6
  // the step of 255 exceeds any coordinate, so the loops that subtract it stop after one centre.
  // Version 7 gets 16, which gives centres 38 and 22, with 6 added separately.
  for (int v = 1; v <= 40; ++v) {
    int step;
    if (v <= 6)
      step = 255;
    else if (v <= 13)
      step = 2 * v + 2;
    else if (v <= 20)
      step = 2 * ((2 * v + 4) / 3);
    else if (v <= 27)
      step = (v + 2) / 2 * 2;
    else if (v <= 34)
      step = 2 * (v / 3) + 6;
    else
      step = 2 * (v / 3) + 2;
    alignmentStep_[v] = static_cast<std::uint8_t>(step);
  }
}

// The result doubles as a Mode value. Digits report numeric only, although they are valid in
// alphanumeric segments too; chooseModes allows for that.
int clsQRCode::CharMode(std::uint8_t c) {
  if (c >= '0' && c <= '9')
    return 1;
  // strchr also matches the terminating zero of its string, so a zero byte has to be ruled out
  // first or it would count as alphanumeric.
  if ((c >= 'A' && c <= 'Z') || c == ' ' || (c != 0 && std::strchr("$%*+-./:", c) != nullptr))
    return 2;
  return 0;
}

// Gives 0 to 44. An unsupported character also yields 0, the value of '0', so callers must pass
// only characters that CharMode puts in mode 1 or 2.
int clsQRCode::AlphanumericValue(std::uint8_t c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  static const char kRest[] = " $%*+-./:";
  for (int i = 0; kRest[i]; ++i)
    if (kRest[i] == c)
      return 36 + i;
  return 0;
}

bool clsQRCode::IsKanjiPair(std::uint8_t first, std::uint8_t second) {
  // The upper bound keeps the packed value within 13 bits: EB BF becomes 42 * 192 + 127 = 8191,
  // the largest that fits.
  if (first == 0xEB)
    return second >= 0x40 && second < 0xC0;
  return second >= 0x40 && ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEA));
}

// Counts the modules left for codewords. The first term takes the finders, timing lines and format
// areas off the square. The alignment term removes a * a - 3 squares of 25 modules and gives back
// the 5 modules each edge square shares with a timing line. Version 1: 21 * 19 - 191 = 208
// modules, or 26 codewords.
int clsQRCode::DataModuleCount(int version) {
  const int s = SymbolSize(version);
  int result = s * (s - 2) - 191;
  if (version >= 2) {
    const int a = AlignmentCount(version);
    result -= (25 * a - 10) * a;
    result += 55;
  }
  // Two copies of the 18-bit version word.
  if (version >= 7)
    result -= 36;
  return result;
}

int clsQRCode::BlockCount(int version, int levelIndex) {
  return kBlocks[version - 1][levelIndex];
}

int clsQRCode::ParityCount(int version, int levelIndex) {
  return kParity[version - 1][levelIndex];
}

// Dynamic programming over the bytes: table[i][m] holds the lowest cost found for the bytes up to
// i when byte i ends in mode m, with the mode before it and the characters in the current segment.
// Walking the predecessors back yields one mode per byte. The length must be at least 1, since the
// last row is read unconditionally. In version 1, "12A" ends at 30 bits as one alphanumeric
// segment (4 + 9 + 11 + 6), against 36 as bytes.
std::vector<int> clsQRCode::chooseModes(const std::uint8_t *data, int length, int version,
                                        long long *cost) const {
  const int cls = versionClass(version);
  int width[4], maxCount[4], start[4];
  for (int m = 0; m < 4; ++m) {
    width[m] = kCountBits[cls][m];
    maxCount[m] = (1 << width[m]) - 1;
  }
  // Cost of opening a segment: 4 bits of mode indicator, the count field and the first character.
  start[ModeByte] = 4 + width[ModeByte] + 8;
  start[ModeNumeric] = 4 + width[ModeNumeric] + 4;
  start[ModeAlphanumeric] = 4 + width[ModeAlphanumeric] + 6;
  start[ModeKanji] = 4 + width[ModeKanji] + 13;
  // Cost of one more character after count others. Three digits take 4 + 3 + 3 = 10 bits and two
  // alphanumerics 6 + 5 = 11, matching the groups EncodeData writes.
  auto more = [](int mode, int count) {
    switch (mode) {
    case ModeByte:
      return 8;
    case ModeNumeric:
      return count % 3 == 0 ? 4 : 3;
    case ModeAlphanumeric:
      return count % 2 == 1 ? 5 : 6;
    default:
      return 13;
    }
  };

  constexpr long long kNone = 1LL << 40; // a state that cannot exist
  struct State {
    long long cost;
    int pred;
    int count;
  };
  std::vector<std::array<State, 4>> table(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    const int cm = CharMode(data[i]);
    for (int m = 0; m < 4; ++m) {
      State &s = table[i][m];
      // Byte mode exists at every position, so each row has at least one reachable state. A Kanji
      // state sits on the second byte of its pair.
      bool exists = m == ModeByte || (m == ModeNumeric && cm == 1) ||
                    (m == ModeAlphanumeric && (cm == 1 || cm == 2)) ||
                    (m == ModeKanji && shiftJis_ && i >= 1 && IsKanjiPair(data[i - 1], data[i]));
      if (!exists) {
        s = {kNone, -1, 0};
        continue;
      }
      const bool atStart = m == ModeKanji ? i == 1 : i == 0;
      if (atStart) {
        s = {start[m], -1, 1};
        continue;
      }
      // A Kanji character consumes two bytes, so its predecessor is the state before the pair.
      const auto &prev = table[m == ModeKanji ? i - 2 : i - 1];
      for (int j = 0; j < 4; ++j) {
        // A segment whose count field is full cannot be continued; staying in the same mode then
        // pays for a new header. EncodeData splits its runs at the same limit, which keeps the
        // counted and written lengths equal.
        const bool cont = j == m && prev[j].count < maxCount[m];
        const long long candidate = prev[j].cost + (cont ? more(m, prev[j].count) : start[m]);
        // The first candidate must be taken unconditionally, because s does not hold a valid cost
        // yet. On a tie the lower mode number stays.
        if (j == 0 || candidate < s.cost)
          s = {candidate, j, cont ? prev[j].count + 1 : 1};
      }
    }
  }

  std::vector<int> modes(static_cast<std::size_t>(length), ModeByte);
  int i = length - 1;
  int m = 0;
  for (int k = 1; k < 4; ++k)
    if (table[i][k].cost < table[i][m].cost)
      m = k;
  *cost = table[i][m].cost;
  for (;;) {
    modes[i] = m;
    // The first byte of a pair has to be marked here, since the walk steps over it.
    if (m == ModeKanji)
      modes[i - 1] = m;
    const int p = table[i][m].pred;
    if (p < 0)
      break;
    i -= m == ModeKanji ? 2 : 1;
    m = p;
  }
  return modes;
}

std::vector<int> clsQRCode::SegmentModes(const QByteArray &data, int length, int version) const {
  length = std::clamp(length, 0, static_cast<int>(data.size()));
  // chooseModes needs at least one byte.
  if (length == 0)
    return {};
  long long cost = 0;
  return chooseModes(reinterpret_cast<const std::uint8_t *>(data.constData()), length, version, &cost);
}

// Writes the segments, each as mode indicator, count and packed characters, followed by the
// terminator. When only counting, the cost from chooseModes gives the size, bits is never touched
// and may be null. Empty input consists of the terminator alone.
int clsQRCode::EncodeData(std::vector<std::uint8_t> *bits, const QByteArray &data, int length, int version,
                          bool countOnly) const {
  length = std::clamp(length, 0, static_cast<int>(data.size()));
  if (!countOnly)
    bits->clear();
  if (length <= 0) {
    if (!countOnly)
      BitWriter(bits).put(0, 4);
    return 4;
  }
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.constData());
  long long cost = 0;
  const std::vector<int> modes = chooseModes(bytes, length, version, &cost);
  if (countOnly)
    return static_cast<int>(std::min<long long>(cost + 4, 1 << 30));

  const int cls = versionClass(version);
  BitWriter out(bits);
  int pos = 0;
  while (pos < length) {
    const int m = modes[pos];
    const int maxCount = (1 << kCountBits[cls][m]) - 1;
    // The modes are per byte but a Kanji count is per pair, so the byte limit doubles. Without the
    // limit a long run would overflow its count field: 300 bytes in version class 0 are written as
    // 255 and 45.
    const int maxBytes = m == ModeKanji ? 2 * maxCount : maxCount;
    int run = 1;
    while (pos + run < length && modes[pos + run] == m && run < maxBytes)
      ++run;
    const std::uint8_t *seg = bytes + pos;
    switch (m) {
    case ModeByte:
      out.put(0b0100, 4);
      out.put(run, kCountBits[cls][m]);
      for (int k = 0; k < run; ++k)
        out.put(seg[k], 8);
      break;
    case ModeNumeric: {
      out.put(0b0001, 4);
      out.put(run, kCountBits[cls][m]);
      int k = 0;
      // Three digits pack into 10 bits, and a rest of two or one into 7 or 4. "12345" is written
      // as 123 and 45, 17 bits in all.
      for (; k + 3 <= run; k += 3)
        out.put((seg[k] & 15) * 100 + (seg[k + 1] & 15) * 10 + (seg[k + 2] & 15), 10);
      if (run - k == 1)
        out.put(seg[k] & 15, 4);
      else if (run - k == 2)
        out.put((seg[k] & 15) * 10 + (seg[k + 1] & 15), 7);
      break;
    }
    case ModeAlphanumeric: {
      out.put(0b0010, 4);
      out.put(run, kCountBits[cls][m]);
      int k = 0;
      // Pairs form a number in base 45: "AC" gives 45 * 10 + 12 = 462. The largest, 2024, still
      // fits 11 bits.
      for (; k + 2 <= run; k += 2)
        out.put(45 * AlphanumericValue(seg[k]) + AlphanumericValue(seg[k + 1]), 11);
      if (k < run)
        out.put(AlphanumericValue(seg[k]), 6);
      break;
    }
    default: {
      out.put(0b1000, 4);
      out.put(run / 2, kCountBits[cls][m]);
      for (int k = 0; k + 1 < run; k += 2) {
        const int first = seg[k];
        const int second = seg[k + 1];
        // Closes the gap between lead bytes 9F and E0 so the values run on without a break. 93 5F
        // gives 18 * 192 + 31 = 3487.
        const int value =
            first <= 0x9F ? (first - 0x81) * 0xC0 + (second - 0x40) : (first - 0xC1) * 0xC0 + (second - 0x40);
        out.put(value, 13);
      }
    }
    }
    pos += run;
  }
  // The terminator must stay the last four bits: EncodeSymbol relies on that when it shortens a
  // full stream.
  out.put(0, 4);
  return static_cast<int>(bits->size());
}

// Gives no symbol when the version is negative or the data does not fit. The mask is normalised on
// the way, so symbol.mask can differ from the argument.
std::optional<QrSymbol> clsQRCode::EncodeSymbol(const QByteArray &data, int length, int version, int level,
                                                int mask) {
  const int li = levelIndexOf(level);
  if (version < 0)
    return std::nullopt;
  length = std::clamp(length, 0, static_cast<int>(data.size()));
  // Even all digits take 10 bits per 3; a longer text cannot fit the bit
  // buffer, and there is no point segmenting it.
  if (static_cast<long long>(length) * 10 > 3LL * kMaxBits)
    return std::nullopt;

  if (version == 0 || version > 40) {
    // Zero marks "not found yet" for the search below, so versions above 40 are folded into it.
    version = 0;
    const int classes[3][2] = {{1, 9}, {10, 26}, {27, 40}};
    for (const auto &range : classes) {
      // One count serves a whole class, because the version affects the bit count only through the
      // field widths. The next class must be counted again with its wider fields.
      const int bits = EncodeData(nullptr, data, length, range[0], true);
      for (int v = range[0]; v <= range[1] && version == 0; ++v)
        if (8LL * DataCount(v, li) >= bits - 4)
          version = v;
      if (version != 0)
        break;
    }
    if (version == 0)
      return std::nullopt;
  }

  std::vector<std::uint8_t> bits;
  // A version given by the caller has not been tested for capacity yet, so the check after this
  // call applies to it as well.
  const int bitCount = EncodeData(&bits, data, length, version, false);
  const int dataCount = DataCount(version, li);
  if (bitCount > kMaxBits || 8 * dataCount < bitCount - 4)
    return std::nullopt;
  // Only the terminator may be cut short when the data fills the symbol.
  if (bitCount > 8 * dataCount) {
    bits.resize(static_cast<std::size_t>(8 * dataCount));
  } else {
    // Zero bits complete the last byte, then EC and 11 alternate up to capacity. "HELLO WORLD" in
    // version 1 at M takes 78 bits with the terminator, grows to 80 and gets 6 pad bytes to reach
    // 128.
    while (bits.size() % 8 != 0)
      bits.push_back(0);
    for (int pad = 0xEC; bits.size() < static_cast<std::size_t>(8 * dataCount); pad ^= 0xEC ^ 0x11)
      BitWriter(&bits).put(pad, 8);
  }

  QrSymbol symbol;
  symbol.version = version;
  symbol.levelIndex = li;
  symbol.size = SymbolSize(version);
  symbol.dataCodewords.resize(static_cast<std::size_t>(dataCount));
  for (int i = 0; i < dataCount; ++i) {
    int value = 0;
    for (int b = 0; b < 8; ++b)
      value = value << 1 | bits[static_cast<std::size_t>(8 * i + b)];
    symbol.dataCodewords[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
  }

  const int blocks = BlockCount(version, li);
  const int parity = ParityCount(version, li);
  // Blocks differ by at most one data codeword, and the short ones come first. Version 5 at Q has
  // 62 data codewords in 4 blocks: two of 15, then two of 16.
  const int longLength = (dataCount + blocks - 1) / blocks;
  const int shortBlocks = dataCount % blocks == 0 ? 0 : blocks - dataCount % blocks;
  if (!reedSolomon_)
    reedSolomon_ = std::make_unique<clsReedSolomon>();
  // The coder is set up once for the long length; the short blocks reuse it with a zero in front.
  reedSolomon_->InitCode(longLength, parity, &field_, 0, 0);

  std::vector<std::vector<std::uint8_t>> blockData(static_cast<std::size_t>(blocks));
  std::vector<std::vector<std::uint8_t>> blockParity(static_cast<std::size_t>(blocks));
  std::vector<int> work(static_cast<std::size_t>(longLength + parity), 0);
  int next = 0;
  for (int b = 0; b < blocks; ++b) {
    const bool isShort = b < shortBlocks;
    const int count = isShort ? longLength - 1 : longLength;
    // work is shared by the blocks. A short block leaves this highest entry unused, so it must be
    // zero; a leading zero does not change the parity.
    work[static_cast<std::size_t>(longLength + parity - 1)] = 0;
    const int top = isShort ? longLength + parity - 2 : longLength + parity - 1;
    for (int t = 0; t < count; ++t) {
      const std::uint8_t cw = symbol.dataCodewords[static_cast<std::size_t>(next++)];
      blockData[b].push_back(cw);
      work[static_cast<std::size_t>(top - t)] = cw;
    }
    reedSolomon_->EncodeBlock(work);
    for (int j = parity - 1; j >= 0; --j)
      blockParity[b].push_back(static_cast<std::uint8_t>(work[static_cast<std::size_t>(j)]));
  }

  symbol.codewords.reserve(static_cast<std::size_t>(DataCodewordCount(version)));
  // Interleaves column by column: the first codeword of each block, then the second, and so on.
  // Short blocks drop out of the last column.
  for (int t = 0; t < longLength; ++t)
    for (int b = 0; b < blocks; ++b)
      if (t < static_cast<int>(blockData[b].size()))
        symbol.codewords.push_back(blockData[b][t]);
  for (int t = 0; t < parity; ++t)
    for (int b = 0; b < blocks; ++b)
      symbol.codewords.push_back(blockParity[b][t]);

  symbol.matrix = buildMatrix(symbol.codewords, version, li, &mask);
  symbol.mask = mask;
  return symbol;
}

QImage clsQRCode::EncodeToPicture(const QByteArray &data, int length, int version, int level, int mask,
                                  int quietZone) {
  const std::optional<QrSymbol> symbol = EncodeSymbol(data, length, version, level, mask);
  if (!symbol)
    return {};
  return mdlFakeBarCode::MatrixToPicture(symbol->matrix.data(), symbol->size, symbol->size, quietZone,
                                         quietZone, quietZone, quietZone);
}

// Centre coordinates in ascending order, with 6 always in front: version 7 gives 6, 22, 38.
// Version 1 and invalid versions give an empty list.
std::vector<int> clsQRCode::AlignmentPositions(int version) const {
  std::vector<int> positions;
  if (version < 2 || version > 40)
    return positions;
  const int size = SymbolSize(version);
  const int step = alignmentStep_[version];
  for (int p = size - 7; p >= 18; p -= step)
    positions.insert(positions.begin(), p);
  positions.insert(positions.begin(), 6);
  return positions;
}

// Marks cells 1 for dark, 2 for light and leaves 0 for data, so a light function module stays
// distinguishable from a free one. fm needs (size + 3) squared entries, zeroed beforehand. The
// order counts where patterns overlap, as later ones overwrite earlier ones.
void clsQRCode::DrawFunctionPatterns(std::vector<std::uint8_t> &fm, int version) const {
  if (version < 1 || version > 40)
    return;
  const int size = SymbolSize(version);
  const int stride = size + 3;
  auto set = [&](int x, int y, int value) {
    fm[static_cast<std::size_t>(y) * stride + x] = static_cast<std::uint8_t>(value);
  };

  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const bool light = i == 7 || j == 7 || ((i == 1 || i == 5) && j >= 1 && j <= 5) ||
                         ((j == 1 || j == 5) && i >= 1 && i <= 5);
      const int value = light ? 2 : 1;
      set(j, i, value);
      set(size - 1 - j, i, value);
      set(j, size - 1 - i, value);
    }
  // Reserves the format strips as light; buildMatrix writes the real bits later. The dark module
  // at (8, size - 8) lies inside a strip, so it is set after the loop.
  for (int i = 0; i < 8; ++i) {
    set(i, 8, 2);
    set(8, i, 2);
    set(size - 1 - i, 8, 2);
    set(8, size - 1 - i, 2);
  }
  set(8, 8, 2);
  set(8, size - 8, 1);
  // Reserves the two version areas. Index 6 belongs to the timing lines, which are drawn next and
  // overwrite it.
  if (version >= 7)
    for (int y = size - 11; y <= size - 9; ++y)
      for (int j = 0; j <= 6; ++j) {
        set(j, y, 2);
        set(y, j, 2);
      }
  for (int i = 8; i <= size - 9; ++i) {
    const int value = i % 2 == 0 ? 1 : 2;
    set(i, 6, value);
    set(6, i, value);
  }
  if (version >= 2) {
    auto square = [&](int cx, int cy) {
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int ring = std::max(std::abs(dx), std::abs(dy));
          set(cx + dx, cy + dy, ring == 1 ? 2 : 1);
        }
    };
    const int step = alignmentStep_[version];
    for (int y = size - 7; y >= 18; y -= step)
      for (int x = size - 7; x >= 18; x -= step)
        square(x, y);
    // Squares centred on row or column 6 start one step further in, because the outermost position
    // would fall on a finder.
    for (int p = size - 7 - step; p >= 18; p -= step) {
      square(p, 6);
      square(6, p);
    }
  }
}

// Inverts the whole data matrix, even under the function patterns, whose cells buildMatrix takes
// from fm instead. Returns the mask used, with 0 replacing anything outside 0 to 7, so that the
// format word names the right one.
int clsQRCode::ApplyMask(std::vector<std::uint8_t> &dm, int size, int mask) {
  if (mask < 0 || mask > 7)
    mask = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool invert;
      switch (mask) {
      case 0:
        invert = (y + x) % 2 == 0;
        break;
      case 1:
        invert = y % 2 == 0;
        break;
      case 2:
        invert = x % 3 == 0;
        break;
      case 3:
        invert = (y + x) % 3 == 0;
        break;
      case 4:
        invert = (y / 2 + x / 3) % 2 == 0;
        break;
      case 5:
        invert = (y * x) % 2 + (y * x) % 3 == 0;
        break;
      case 6:
        invert = ((y * x) % 2 + (y * x) % 3) % 2 == 0;
        break;
      default:
        invert = ((y + x) % 2 + (y * x) % 3) % 2 == 0;
      }
      if (invert)
        dm[static_cast<std::size_t>(y) * size + x] ^= 1;
    }
  return mask;
}

// Remainder of value, shifted left by steps bits, divided by the polynomial over GF(2). top is the
// polynomial's highest bit, and value must be below it.
int clsQRCode::BCHCode(int value, int polynomial, int top, int steps) {
  for (int i = 0; i < steps; ++i) {
    value <<= 1;
    if (value & top)
      value = (value ^ polynomial) & (top - 1);
  }
  return value;
}

int clsQRCode::FormatWord(int levelIndex, int mask) {
  // The symbol's level bits are 1, 0, 3, 2 for L, M, Q, H, which flipping the lowest index bit
  // yields. M with mask 0 has all-zero data, so the XOR alone makes its word 0x5412.
  const int data = (levelIndex ^ 1) * 8 + mask;
  return (data * 1024 + BCHCode(data, 1335, 1024, 10)) ^ 0x5412;
}

int clsQRCode::VersionWord(int version) {
  // Version 7 gives the remainder 0xC94 and the word 0x7C94.
  return version * 4096 + BCHCode(version, 7973, 4096, 12);
}

std::vector<std::uint8_t> clsQRCode::buildMatrix(const std::vector<std::uint8_t> &codewords, int version,
                                                 int levelIndex, int *mask) const {
  const int size = SymbolSize(version);
  const int stride = size + 3;
  std::vector<std::uint8_t> fm(static_cast<std::size_t>(stride) * stride, 0);
  DrawFunctionPatterns(fm, version);

  std::vector<std::uint8_t> dm(static_cast<std::size_t>(size) * size, 0);
  const std::size_t totalBits = codewords.size() * 8;
  std::size_t bit = 0;
  // Fills strips two modules wide from the right edge. The size is one more than a multiple of 4,
  // so the first strip runs upward in each version and the direction then alternates.
  for (int right = size - 1; right >= 1; right -= 2) {
    if (right == 6)
      right = 5; // the vertical timing column belongs to no strip
    const bool upward = ((right + 1) & 2) == 0;
    for (int step = 0; step < size; ++step) {
      const int y = upward ? size - 1 - step : step;
      for (int j = 0; j < 2; ++j) {
        const int x = right - j;
        // Modules left over after the last codeword stay 0 but are still masked. Version 2 has 359
        // data modules for 352 bits, which leaves 7.
        if (fm[static_cast<std::size_t>(y) * stride + x] != 0 || bit >= totalBits)
          continue;
        dm[static_cast<std::size_t>(y) * size + x] = (codewords[bit / 8] >> (7 - bit % 8)) & 1;
        ++bit;
      }
    }
  }

  *mask = ApplyMask(dm, size, *mask);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t &m = fm[static_cast<std::size_t>(y) * stride + x];
      // The final & 1 turns the marker 2 into light, after which reserved and free cells can no
      // longer be told apart.
      m = (m != 0 ? m : dm[static_cast<std::size_t>(y) * size + x]) & 1;
    }
  auto set = [&](int x, int y, int value) {
    fm[static_cast<std::size_t>(y) * stride + x] = static_cast<std::uint8_t>(value & 1);
  };

  if (version >= 7) {
    const int word = VersionWord(version);
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 3; ++i) {
        const int value = word >> (3 * j + i);
        set(j, size - 11 + i, value);
        set(size - 11 + i, j, value);
      }
  }
  const int word = FormatWord(levelIndex, *mask);
  // Each of the 15 bits goes in twice, once around the top left finder and once split between the
  // other two. Bits 6 to 8 have cases of their own because the first copy must step over the
  // timing lines at 6.
  for (int k = 0; k < 15; ++k) {
    const int value = word >> k;
    if (k >= 9) {
      set(14 - k, 8, value);
      set(8, size - 15 + k, value);
    } else if (k == 8) {
      set(7, 8, value);
      set(8, size - 7, value);
    } else if (k == 7) {
      set(8, 8, value);
      set(size - 8, 8, value);
    } else if (k == 6) {
      set(8, 7, value);
      set(size - 7, 8, value);
    } else {
      set(8, k, value);
      set(size - 1 - k, 8, value);
    }
  }
  set(8, size - 8, 1);
  return fm;
}

QImage QrRequest::encode(clsQRCode &encoder) const {
  // The setting stays on the encoder after the call.
  encoder.setShiftJisText(shiftJis);
  return encoder.EncodeToPicture(data, length, version, level, mask, quietZone);
}

// Covers the same fields as the defaulted operator==, so equal requests hash alike.
size_t qHash(const QrRequest &r, size_t seed) {
  return qHashMulti(seed, r.data, r.length, r.version, r.level, r.mask, r.quietZone, r.shiftJis);
}

} // namespace tq
