/*
 * Tests a QR encoder from the bottom up: field arithmetic, Reed-Solomon parity, the split into
 * segments, codewords, symbol geometry, and the finished picture as a separate reader sees it. A
 * field must be set up before a Reed-Solomon code is built on it, and the code before a block is
 * encoded. The lower tests compare with fixed numbers, so a failure there usually explains
 * failures in the read-back tests at the end.
 */
#include "elements/picture_code/codes/fake_barcode.h"
#include "elements/picture_code/codes/finite_field.h"
#include "elements/picture_code/codes/qr_code.h"
#include "elements/picture_code/codes/reed_solomon.h"
#include "zbar_reader.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tq {
namespace {

// Pads each byte to two digits, so 0x0C prints as "0C" and the text can be compared with codeword
// lists as they are usually written.
QString hex(const std::vector<std::uint8_t> &bytes) {
  QStringList out;
  for (std::uint8_t b : bytes)
    out << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  return out.join(QLatin1Char(' '));
}

// Expects exactly one space between bytes: a double space would give an empty piece, which
// converts to 0 and adds a byte.
std::vector<std::uint8_t> bytesOf(const char *hexText) {
  std::vector<std::uint8_t> out;
  for (const QString &h : QString::fromLatin1(hexText).split(QLatin1Char(' ')))
    out.push_back(static_cast<std::uint8_t>(h.toInt(nullptr, 16)));
  return out;
}

TEST(FiniteField, Gf256TablesMatchTheQrField) {
  clsFiniteField f;
  ASSERT_TRUE(f.InitField(256, 285, 2));
  // 2 to the 8th is 0x100, and reducing it by the polynomial 285 (0x11D) leaves 0x1D. The powers
  // repeat after 255 steps, so the antilog of 255 is 1 again.
  EXPECT_EQ(f.Antilog(8), 0x1D);
  EXPECT_EQ(f.Multiply(0x80, 2), 0x1D);
  EXPECT_EQ(f.MultiplyDirect(0x80, 2), 0x1D);
  EXPECT_EQ(f.Antilog(255), 1);
  EXPECT_EQ(f.Log(1), 0);
  // Zero has no logarithm, so a product through the tables needs a case of its own for it. The
  // loop below starts at 1 for the same reason.
  EXPECT_EQ(f.Multiply(0x53, 0), 0);
  for (int x = 1; x < 256; ++x) {
    ASSERT_EQ(f.Antilog(f.Log(x)), x);
    ASSERT_EQ(f.Multiply(x, f.Inverse(x)), 1);
    ASSERT_EQ(f.Multiply(x, 0x57), f.MultiplyDirect(x, 0x57));
  }
  EXPECT_EQ(f.Power(-1), f.Inverse(2));
}

TEST(FiniteField, PrimeFieldsAndPrimitiveSearch) {
  clsFiniteField f;
  // A generator of 0 asks the field to search for one. In GF(7) the powers of 3 run 3, 2, 6, 4, 5,
  // 1 and so reach every nonzero element.
  ASSERT_TRUE(f.InitField(7, 0, 0));
  EXPECT_EQ(f.Generator(), 3); // 2 has order 3 in GF(7); 3 is the smallest primitive
  EXPECT_EQ(f.Polynomial(), 7);
  // All results are taken modulo 7: 5 + 4 = 9 gives 2, 2 - 5 = -3 gives 4, and 3 * 5 = 15 gives 1,
  // so 5 is the inverse of 3.
  EXPECT_EQ(f.Add(5, 4), 2);
  EXPECT_EQ(f.Subtract(2, 5), 4);
  EXPECT_EQ(f.Negate(3), 4);
  EXPECT_EQ(f.InverseEuclid(3), 5);
  EXPECT_EQ(f.Inverse(3), 5);
  EXPECT_EQ(f.DivideEuclid(6, 3), 2);
  EXPECT_EQ(f.Divide(6, 3), 2);
  // Dividing by zero gives 0 and no error, so a caller that cares has to check the divisor first.
  EXPECT_EQ(f.Divide(6, 0), 0);

  clsFiniteField g;
  ASSERT_TRUE(g.InitField(16, 19, 0));
  EXPECT_EQ(g.Generator(), 2);
  // The same object can be set up again. GF(2) has 1 as its only nonzero element, so that is its
  // generator.
  ASSERT_TRUE(g.InitField(2, 0, 0));
  EXPECT_EQ(g.Generator(), 1);
}

TEST(FiniteField, RefusesSizesItCannotHold) {
  clsFiniteField f;
  ASSERT_TRUE(f.InitField(256, 285, 2));
  // A refused size must leave the earlier field usable, which the size of 256 at the end confirms.
  EXPECT_FALSE(f.InitField(16385, 0, 0));
  EXPECT_FALSE(f.InitField(1, 0, 0));
  EXPECT_FALSE(f.InitField(16384, 0, 0));
  EXPECT_EQ(f.Size(), 256); // nothing changed
}

TEST(ReedSolomon, GeneratorPolynomialAndParity) {
  clsFiniteField f;
  f.InitField(256, 285, 2);
  clsReedSolomon rs;
  ASSERT_TRUE(rs.InitCode(16, 7, &f, 0, 0));
  // Exponents of 2 for the coefficients of x^0 up to x^7. The roots are 2^0 to 2^6, so the
  // constant term has exponent 0 + 1 + ... + 6 = 21, and the leading coefficient is 2^0 = 1.
  const int exponents[8] = {21, 102, 238, 149, 146, 229, 87, 0};
  for (int i = 0; i <= 7; ++i)
    EXPECT_EQ(rs.GeneratorCoefficient(i), f.Antilog(exponents[i])) << i;

  const std::vector<std::uint8_t> data = bytesOf("10 20 0C 56 61 80 EC 11 EC 11 EC 11 EC 11 EC 11");
  auto parityOf = [&](int k, int n, bool leadingZero) {
    rs.InitCode(k, n, &f, 0, 0);
    // The block holds the highest power at its last index: with k = 16 and n = 10 the data runs
    // from index 25 down to 10, and the parity lands in 9 down to 0. The leading zero of a
    // 17-symbol block sits at index 26 and adds nothing to the remainder, so the parity does not
    // change.
    std::vector<int> block(static_cast<std::size_t>(k + n), 0);
    int top = k + n - 1;
    if (leadingZero)
      block[static_cast<std::size_t>(top--)] = 0;
    for (std::size_t t = 0; t < data.size(); ++t)
      block[static_cast<std::size_t>(top) - t] = data[t];
    rs.EncodeBlock(block);
    std::vector<std::uint8_t> parity;
    for (int j = n - 1; j >= 0; --j)
      parity.push_back(static_cast<std::uint8_t>(block[static_cast<std::size_t>(j)]));
    return parity;
  };
  EXPECT_EQ(hex(parityOf(16, 10, false)), QStringLiteral("A5 24 D4 C1 ED 36 C7 87 2C 55"));
  // A short block stored with a leading zero symbol has the same parity.
  EXPECT_EQ(hex(parityOf(17, 10, true)), QStringLiteral("A5 24 D4 C1 ED 36 C7 87 2C 55"));
}

TEST(ReedSolomon, InitCodeLimits) {
  clsFiniteField f;
  f.InitField(256, 285, 2);
  clsReedSolomon rs;
  EXPECT_FALSE(rs.InitCode(10, 10, nullptr, 0, 0)); // no field yet
  // The limit is on data plus parity: 1000 + 30 is refused, while 994 + 30 = 1024 is just
  // accepted. The refusals after it leave the accepted code's generator in place.
  EXPECT_FALSE(rs.InitCode(1000, 30, &f, 0, 0));
  EXPECT_TRUE(rs.InitCode(994, 30, &f, 0, 0));
  EXPECT_FALSE(rs.InitCode(0, 30, &f, 0, 0));
  EXPECT_FALSE(rs.InitCode(10, 10, &f, 0, -1));
  EXPECT_EQ(rs.Generator(), 2);
}

TEST(QrCode, CodewordsOfTheStandardExamples) {
  clsQRCode qr;
  // The arguments after the length are the version, where 0 picks the smallest that fits, the
  // level from 1 to 4, and the mask.
  auto hello = qr.EncodeSymbol("HELLO WORLD", 11, 0, 3, 0);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->version, 1);
  EXPECT_EQ(hex(hello->dataCodewords), QStringLiteral("20 5B 0B 78 D1 72 DC 4D 43 40 EC 11 EC"));
  // A null output with the last argument true only counts the bits: 4 for the mode, 9 for the
  // count, 5 * 11 + 6 for eleven characters and 4 for the terminator make 78. Level 4 holds 72
  // bits in version 1, which is why it moves on to version 2.
  EXPECT_EQ(qr.EncodeData(nullptr, "HELLO WORLD", 11, 1, true), 78);
  EXPECT_EQ(qr.EncodeSymbol("HELLO WORLD", 11, 0, 1, 0)->version, 1);
  EXPECT_EQ(qr.EncodeSymbol("HELLO WORLD", 11, 0, 2, 0)->version, 1);
  EXPECT_EQ(qr.EncodeSymbol("HELLO WORLD", 11, 0, 4, 0)->version, 2);

  auto digits = qr.EncodeSymbol("01234567", 8, 0, 2, 0);
  ASSERT_TRUE(digits);
  EXPECT_EQ(digits->version, 1);
  // 4 + 10 header bits, 10 + 10 + 7 for the digit groups 012, 345 and 67, and a terminator of 4.
  EXPECT_EQ(qr.EncodeData(nullptr, "01234567", 8, 1, true), 45);
  EXPECT_EQ(hex(digits->dataCodewords), QStringLiteral("10 20 0C 56 61 80 EC 11 EC 11 EC 11 EC 11 EC 11"));
  // Version 1 has a single block, so the parity follows the 16 data codewords directly. These are
  // the same ten values as in the Reed-Solomon test.
  EXPECT_EQ(hex({digits->codewords.begin() + 16, digits->codewords.end()}),
            QStringLiteral("A5 24 D4 C1 ED 36 C7 87 2C 55"));

  // Empty text is still a valid symbol: the terminator fills up to one zero byte, and EC and 11
  // alternate through the rest of the 16 codewords.
  auto empty = qr.EncodeSymbol("", 0, 0, 2, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->version, 1);
  EXPECT_EQ(hex(empty->dataCodewords), QStringLiteral("00 EC 11 EC 11 EC 11 EC 11 EC 11 EC 11 EC 11 EC"));
}

struct SegmentCase {
  const char *text;
  int version;
  // Mode 0 is bytes, 1 digits and 2 alphanumeric. Neighbouring segments of one mode count as one
  // entry.
  std::vector<std::pair<int, int>> segments; // mode, bytes
  int bits;                                  // with the terminator; 0 = not checked
};

TEST(QrCode, SegmentationTakesTheCheapestModes) {
  const QString lower300(300, QLatin1Char('x'));
  // The cases keep only a pointer to the text, so this string has to outlive them.
  const std::string lower300s = lower300.toStdString();
  const SegmentCase cases[] = {
      {"abc123456789012", 1, {{0, 3}, {1, 12}}, 94},
      {"12345678901234567890abc", 1, {{1, 20}, {0, 3}}, 0},
      {"0123456789ABCDEFGHIJ", 1, {{1, 10}, {2, 10}}, 0},
      {"ABCDEFabcdef", 1, {{2, 6}, {0, 6}}, 0},
      // 300 bytes: two byte segments (255 and 45, each with its header) at
      // version 5, one at version 10 with its 16-bit count.
      {lower300s.c_str(), 5, {{0, 300}}, 2 * (4 + 8) + 300 * 8 + 4},
      {lower300s.c_str(), 10, {{0, 300}}, 4 + 16 + 300 * 8 + 4},
  };
  clsQRCode qr;
  for (const SegmentCase &c : cases) {
    const QByteArray data(c.text);
    const std::vector<int> modes = qr.SegmentModes(data, static_cast<int>(data.size()), c.version);
    std::vector<std::pair<int, int>> runs;
    // SegmentModes gives one mode per input byte, and this folds equal neighbours into runs. Two
    // byte segments in a row look like one run here, so only the bit count shows that 300 bytes
    // are split at version 5.
    for (int m : modes) {
      if (runs.empty() || runs.back().first != m)
        runs.push_back({m, 0});
      ++runs.back().second;
    }
    EXPECT_EQ(runs, c.segments) << c.text;
    std::vector<std::uint8_t> bits;
    const int written = qr.EncodeData(&bits, data, static_cast<int>(data.size()), c.version, false);
    // The counting pass must agree with the writing pass bit for bit, because each element of the
    // output is one bit.
    EXPECT_EQ(written, qr.EncodeData(nullptr, data, static_cast<int>(data.size()), c.version, true))
        << c.text;
    EXPECT_EQ(written, static_cast<int>(bits.size()));
    if (c.bits) {
      EXPECT_EQ(written, c.bits) << c.text;
    }
  }
}

TEST(QrCode, CapacityOfVersion40L) {
  clsQRCode qr;
  // Version 40 at level 1 has 23648 data bits. 2953 bytes take 4 + 16 + 23624 = 23644, leaving
  // just the 4-bit terminator. 7089 digits take 4 + 14 + 23630 = 23648, leaving none, so a full
  // symbol must be allowed to drop its terminator.
  const struct {
    char fill;
    int most;
  } kinds[] = {{'a', 2953}, {'7', 7089}, {'A', 4296}};
  for (const auto &k : kinds) {
    const QByteArray fits(k.most, k.fill);
    const QByteArray over(k.most + 1, k.fill);
    auto symbol = qr.EncodeSymbol(fits, k.most, 0, 1, 0);
    ASSERT_TRUE(symbol) << k.fill;
    EXPECT_EQ(symbol->version, 40);
    EXPECT_TRUE(qr.EncodeSymbol(fits, k.most, 40, 1, 0));
    EXPECT_FALSE(qr.EncodeSymbol(over, k.most + 1, 0, 1, 0)) << k.fill;
    EXPECT_FALSE(qr.EncodeSymbol(over, k.most + 1, 40, 1, 0)) << k.fill;
    EXPECT_TRUE(qr.EncodeToPicture(over, k.most + 1, 0, 1, 0, 2).isNull());
  }
  // A negative version is refused, unlike 41, which a later test shows is treated as a request to
  // pick one.
  EXPECT_FALSE(qr.EncodeSymbol("HELLO", 5, -1, 1, 0));
  // Too much for the requested version.
  EXPECT_FALSE(qr.EncodeSymbol(QByteArray(30, 'a'), 30, 1, 1, 0));
}

TEST(QrCode, BlocksOfVersion5Q) {
  clsQRCode qr;
  const QByteArray data(40, 'a');
  auto symbol = qr.EncodeSymbol(data, 40, 5, 3, 0);
  ASSERT_TRUE(symbol);
  ASSERT_EQ(symbol->dataCodewords.size(), 62u);
  // 62 data codewords and 18 parity codewords for each of the 4 blocks make 134.
  ASSERT_EQ(symbol->codewords.size(), 134u);
  const auto &d = symbol->dataCodewords;
  const auto &c = symbol->codewords;
  // Blocks of 15, 15, 16 and 16 taken column by column; the 16th codewords
  // of the two long blocks come last.
  EXPECT_EQ(c[0], d[0]);
  // The blocks start at data indexes 0, 15, 30 and 46. Their 16th codewords are therefore 30 + 15
  // = 45 and 46 + 15 = 61, which close the data part at positions 60 and 61.
  EXPECT_EQ(c[1], d[15]);
  EXPECT_EQ(c[2], d[30]);
  EXPECT_EQ(c[3], d[46]);
  EXPECT_EQ(c[4], d[1]);
  EXPECT_EQ(c[60], d[45]);
  EXPECT_EQ(c[61], d[61]);
}

TEST(QrCode, OutOfRangeLevelsVersionsAndMasks) {
  clsQRCode qr;
  // The index counts from 0, so a level outside 1 to 4 is handled as level 2.
  EXPECT_EQ(qr.EncodeSymbol("HELLO WORLD", 11, 0, 0, 0)->levelIndex, 1);
  EXPECT_EQ(qr.EncodeSymbol("HELLO WORLD", 11, 0, 5, 0)->levelIndex, 1);
  EXPECT_EQ(qr.EncodeSymbol("HELLO WORLD", 11, 41, 2, 0)->version, 1);
  for (int mask : {-1, 8}) {
    auto s = qr.EncodeSymbol("HELLO WORLD", 11, 0, 2, mask);
    auto zero = qr.EncodeSymbol("HELLO WORLD", 11, 0, 2, 0);
    EXPECT_EQ(s->mask, 0);
    EXPECT_EQ(s->matrix, zero->matrix);
  }
}

TEST(QrCode, FormatAndVersionWords) {
  // Binary conversion drops leading zeros, so words such as the one for index 2 and mask 7 have to
  // be padded back to full width.
  auto bits = [](int word, int width) {
    return QString::number(word, 2).rightJustified(width, QLatin1Char('0'));
  };
  EXPECT_EQ(bits(clsQRCode::FormatWord(0, 0), 15), QStringLiteral("111011111000100"));
  // Level index 1 with mask 0 has five zero data bits, so this word is the fixed XOR pattern
  // alone.
  EXPECT_EQ(bits(clsQRCode::FormatWord(1, 0), 15), QStringLiteral("101010000010010"));
  EXPECT_EQ(bits(clsQRCode::FormatWord(2, 7), 15), QStringLiteral("010101111101101"));
  EXPECT_EQ(bits(clsQRCode::FormatWord(3, 7), 15), QStringLiteral("000100000111011"));
  // The upper 6 bits are the version itself, 000111 for 7, and the lower 12 are its check bits.
  EXPECT_EQ(bits(clsQRCode::VersionWord(7), 18), QStringLiteral("000111110010010100"));
  EXPECT_EQ(bits(clsQRCode::VersionWord(8), 18), QStringLiteral("001000010110111100"));
  EXPECT_EQ(bits(clsQRCode::VersionWord(40), 18), QStringLiteral("101000110001101001"));
}

TEST(QrCode, SymbolGeometry) {
  // The count takes in parity as well as data: version 1 has 26 codewords, the 16 data and 10
  // parity codewords seen at level 2 above.
  EXPECT_EQ(clsQRCode::DataCodewordCount(1), 26);
  EXPECT_EQ(clsQRCode::DataCodewordCount(2), 44);
  EXPECT_EQ(clsQRCode::DataCodewordCount(7), 196);
  EXPECT_EQ(clsQRCode::DataCodewordCount(40), 3706);
  // Modules left over once the codewords are placed: version 2 has 359 data modules, which is 44 *
  // 8 + 7.
  const int remainder[] = {0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3,
                           4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0};
  for (int v = 1; v <= 40; ++v)
    EXPECT_EQ(clsQRCode::DataModuleCount(v) % 8, remainder[v - 1]) << v;

  clsQRCode qr;
  // The last centre is always 7 less than the symbol's width, such as 25 - 7 = 18 for version 2.
  // The first gap may differ from the others, as at version 32 with 28 and then 26.
  EXPECT_EQ(qr.AlignmentPositions(2), (std::vector<int>{6, 18}));
  EXPECT_EQ(qr.AlignmentPositions(7), (std::vector<int>{6, 22, 38}));
  EXPECT_EQ(qr.AlignmentPositions(32), (std::vector<int>{6, 34, 60, 86, 112, 138}));
  EXPECT_EQ(qr.AlignmentPositions(40), (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));

  auto v1 = qr.EncodeSymbol("A", 1, 1, 1, 3);
  EXPECT_EQ(v1->size, 21);
  // This module beside the lower left finder is dark in every symbol, whatever the mask.
  EXPECT_EQ(v1->module(8, 13), 1);
  // Version 7: alignment centres are dark, and none overlaps a finder.
  std::vector<std::uint8_t> fm(48 * 48, 0);
  qr.DrawFunctionPatterns(fm, 7);
  // Rows are 48 apart, because the 45 modules of version 7 are rounded up to a multiple of 8. A 1
  // is dark and a 2 is a light module that belongs to a pattern.
  auto at = [&](int x, int y) { return fm[static_cast<std::size_t>(y) * 48 + x]; };
  for (auto [x, y] : {std::pair{22, 22}, {38, 22}, {22, 38}, {38, 38}, {6, 22}, {22, 6}}) {
    EXPECT_EQ(at(x, y), 1);
    EXPECT_EQ(at(x + 1, y), 2);
    EXPECT_EQ(at(x + 2, y), 1);
  }
  EXPECT_EQ(at(38, 7), 2); // the top-right finder's separator, not an alignment pattern at (38, 6)
}

TEST(QrCode, FormatBitsSitBesideTheFinders) {
  clsQRCode qr;
  for (int level = 1; level <= 4; ++level)
    for (int mask = 0; mask < 8; ++mask) {
      // Version 2 is given because level 4 does not fit this text into version 1. EncodeSymbol
      // counts levels from 1 and FormatWord from 0, hence the subtraction below.
      auto s = qr.EncodeSymbol("HELLO WORLD", 11, 2, level, mask);
      const int word = clsQRCode::FormatWord(level - 1, mask);
      EXPECT_EQ(s->module(s->size - 8, 8), (word >> 7) & 1);
      EXPECT_EQ(s->module(8, s->size - 8), 1);
      EXPECT_EQ(s->module(0, 8), (word >> 14) & 1);
    }
}

TEST(MatrixToPicture, MarginsAndModules) {
  std::vector<std::uint8_t> matrix(24 * 21, 0);
  matrix[0] = 1;
  matrix[5 * 24 + 7] = 1;
  matrix[20 * 24 + 20] = 2;
  // Matrix column 7 in row 5 appears at (9, 7) after the margins of 2. Values 0, 1 and 2 become
  // white, black and mid grey, so function modules can be told apart.
  const QImage p = mdlFakeBarCode::MatrixToPicture(matrix.data(), 21, 21, 2, 2, 2, 2);
  ASSERT_EQ(p.size(), QSize(25, 25));
  EXPECT_EQ(p.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(p.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(p.pixel(2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(p.pixel(9, 7), qRgb(0, 0, 0));
  EXPECT_EQ(p.pixel(22, 22), qRgb(128, 128, 128));
  EXPECT_EQ(p.pixel(3, 2), qRgb(255, 255, 255));
  EXPECT_EQ(mdlFakeBarCode::MatrixToPicture(matrix.data(), 21, 21, 0, 0, 0, 0).size(), QSize(21, 21));
  // A negative margin cuts modules off: with 1 column gone on the left, matrix column 7 moves to x
  // = 6.
  const QImage cut = mdlFakeBarCode::MatrixToPicture(matrix.data(), 21, 21, -1, 0, 0, 0);
  ASSERT_EQ(cut.size(), QSize(20, 21));
  EXPECT_EQ(cut.pixel(6, 5), qRgb(0, 0, 0));
  // Cutting 11 columns from both sides of 21 leaves no width, and the result is a null picture.
  EXPECT_TRUE(mdlFakeBarCode::MatrixToPicture(matrix.data(), 21, 21, -11, 0, -11, 0).isNull());
}

// An independent reader must read back exactly what was encoded.
TEST(QrCodeDecoded, StandardTextsReadBack) {
  clsQRCode qr;
  EXPECT_EQ(test::zbarReadOne(qr.EncodeToPicture("HELLO WORLD", 11, 0, 3, 0, 2)),
            QStringLiteral("HELLO WORLD"));
  EXPECT_EQ(test::zbarReadOne(qr.EncodeToPicture("01234567", 8, 0, 2, 5, 2)), QStringLiteral("01234567"));

  QString chinese;
  const QString phrase = QStringLiteral("票据打印二维码测试中文文本");
  while (chinese.size() < 200)
    chinese += phrase;
  // Whole phrases of 13 characters overshoot to 208, so the text is cut to 200 characters, which
  // are 600 bytes in UTF-8.
  chinese.truncate(200);
  const QByteArray utf8 = chinese.toUtf8();
  const QImage picture = qr.EncodeToPicture(utf8, static_cast<int>(utf8.size()), 0, 2, 0, 2);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(test::zbarReadOne(picture, 3), chinese);
}

TEST(QrCodeDecoded, LargestVersion40LPayload) {
  clsQRCode qr;
  QByteArray payload;
  // Lower-case letters fit neither the digit nor the alphanumeric mode, so the payload stays in
  // byte mode and fills the symbol to its last byte.
  for (int i = 0; i < 2953; ++i)
    payload += static_cast<char>('a' + i % 26);
  const QImage picture = qr.EncodeToPicture(payload, static_cast<int>(payload.size()), 0, 1, 0, 2);
  // Version 40 is 17 + 4 * 40 = 177 modules wide, with a quiet zone of 2 on either side.
  ASSERT_EQ(picture.size(), QSize(177 + 4, 177 + 4));
  EXPECT_EQ(test::zbarReadBytes(picture, 3), payload);
  EXPECT_TRUE(qr.EncodeToPicture(payload + 'a', static_cast<int>(payload.size()) + 1, 0, 1, 0, 2).isNull());
}

TEST(QrCodeDecoded, EveryVersionLevelAndMaskReadsBack) {
  clsQRCode qr;
  QList<QImage> pictures;
  QStringList expected;
  for (int v = 1; v <= 40; ++v)
    for (int level = 1; level <= 4; ++level) {
      // Mixed text, about half the symbol's room, so that the symbol holds
      // several segment modes and pad codewords.
      QByteArray text = QStringLiteral("V%1L%2").arg(v).arg(level).toLatin1();
      const QByteArray filler("0123456789ABCDEFGHIJKLabc");
      // Adds nothing where the label already fills half the room: version 1 at level 4 holds 9
      // codewords, and "V1L4" has the 4 characters needed.
      for (int i = 0; text.size() < clsQRCode::DataCount(v, level - 1) / 2; ++i)
        text += filler[i % filler.size()];
      // Over the 40 versions each level meets each of the 8 masks five times, without encoding
      // every combination.
      pictures << qr.EncodeToPicture(text, static_cast<int>(text.size()), v, level, (v + level) % 8, 4);
      ASSERT_FALSE(pictures.last().isNull()) << v << " " << level;
      expected << QString::fromLatin1(text);
    }
  QStringList read = test::zbarRead(pictures, 2);
  // Sorting makes the order of reading irrelevant. The version and level at the start of each text
  // keep them distinct, so a lost or misread symbol still shows.
  read.sort();
  expected.sort();
  EXPECT_EQ(read, expected);
}

TEST(QrCodeDecoded, KanjiOnlyForShiftJisText) {
  clsQRCode qr;
  // UTF-8 of 中文 holds byte pairs that look like Shift JIS kanji; they must
  // stay bytes, or a reader would show other characters.
  const QByteArray utf8 = QStringLiteral("中文中文中文").toUtf8();
  for (int m : qr.SegmentModes(utf8, static_cast<int>(utf8.size()), 1))
    EXPECT_EQ(m, clsQRCode::ModeByte);

  const QByteArray sjis("\x93\x5F\x93\x5F\x93\x5F", 6); // 点点点 in Shift JIS
  // The setting belongs to the encoder object, so a second one is used and the first stays in its
  // default state.
  clsQRCode japanese;
  japanese.setShiftJisText(true);
  for (int m : japanese.SegmentModes(sjis, 6, 1))
    EXPECT_EQ(m, clsQRCode::ModeKanji);
  EXPECT_EQ(japanese.EncodeData(nullptr, sjis, 6, 1, true), 4 + 8 + 3 * 13 + 4);
  EXPECT_EQ(test::zbarReadOne(japanese.EncodeToPicture(sjis, 6, 0, 2, 0, 2)), QStringLiteral("点点点"));
}

} // namespace
} // namespace tq
