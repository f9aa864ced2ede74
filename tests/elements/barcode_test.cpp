/*
 * Checks Code 128, Code 39 and EAN drawing in two ways: zbar decodes finished pictures, and pixel
 * probes compare bar positions and picture sizes with module arithmetic. The Draw functions return
 * a BarcodeResult with a picture or the reason for its absence, while the Modules functions return
 * the bar pattern as a string of 0 and 1. A module is one pixel wide, and the first bar sits at
 * column 12 for Code 128 and Code 39 and at 16 for EAN; the column numbers in the tests rest on
 * that.
 */
#include "elements/picture_code/codes/barcode.h"
#include "zbar_reader.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace tq {
namespace {

// Only opaque pure black counts, so a grey or transparent pixel reads as light. x and y must lie
// inside the image.
bool dark(const QImage &image, int x, int y) {
  return image.pixel(x, y) == qRgb(0, 0, 0);
}

// The columns (left to right) that hold a dark module on row y.
std::pair<int, int> darkSpan(const QImage &image, int y) {
  // A row with nothing dark gives {-1, -1}. Light gaps between the two ends go unnoticed.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    if (dark(image, x, y)) {
      if (first < 0)
        first = x;
      last = x;
    }
  return {first, last};
}

// Rows (top to bottom) that column x is dark on.
std::pair<int, int> barRows(const QImage &image, int x) {
  // The scan covers the full height, so a caption under the bar would stretch the result; the
  // callers use pictures without one.
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    if (dark(image, x, y)) {
      if (first < 0)
        first = y;
      last = y;
    }
  return {first, last};
}

TEST(BarcodeDecoded, EachSymbologyReadsBack) {
  vemoBarcode barcode;
  const QList<QImage> pictures{
      barcode.EAN13(6, QStringLiteral("490123456789"), true).picture,
      barcode.EAN8(6, QStringLiteral("1234567"), true).picture,
      barcode.Code128(6, QStringLiteral("4901234567894"), true).picture,
      barcode.Code128(6, QStringLiteral("ABC"), false).picture,
      barcode.Code39(6, QStringLiteral("ABC"), true, false).picture,
  };
  // Paired with pictures by index. The EAN inputs lack their check digit and come back with it;
  // Code 39 hands its check character over as text, hence ABCX.
  const QStringList expected{QStringLiteral("4901234567894"), QStringLiteral("12345670"),
                             QStringLiteral("4901234567894"), QStringLiteral("ABC"), QStringLiteral("ABCX")};
  for (int i = 0; i < pictures.size(); ++i)
    EXPECT_EQ(test::zbarReadOne(pictures[i], 3), expected[i]) << i;
}

// Every symbol character of the tables, read back by an independent reader.
TEST(BarcodeDecoded, WholeCharacterTablesReadBack) {
  QString printable;
  for (char16_t c = 32; c <= 126; ++c)
    printable += QChar(c);
  QString pairs;
  // Padding to two digits gives 000102...99, which set C takes as the 100 values 0 to 99.
  for (int v = 0; v < 100; ++v)
    pairs += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
  const QString code39Set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
  vemoBarcode barcode;
  // Code 128 in three pieces of printable characters (zbar stops at long
  // symbols with spaces around them poorly), then all digit pairs in set C.
  EXPECT_EQ(test::zbarReadOne(barcode.Code128(6, printable.left(32), false).picture, 3), printable.left(32));
  EXPECT_EQ(test::zbarReadOne(barcode.Code128(6, printable.mid(32, 32), false).picture, 3),
            printable.mid(32, 32));
  EXPECT_EQ(test::zbarReadOne(barcode.Code128(6, printable.mid(64), false).picture, 3), printable.mid(64));
  EXPECT_EQ(test::zbarReadOne(barcode.Code128(6, pairs, false).picture, 3), pairs);
  const QImage c39 = barcode.Code39(6, code39Set, false, false).picture;
  EXPECT_EQ(test::zbarReadOne(c39, 3), code39Set);
}

// The module helper refuses what the drawing refuses: characters outside
// 32 to 126 have no value in code set B.
TEST(Code128, ModulesRefuseCharactersOutsideTheSet) {
  for (const QString &text : {QString::fromUtf8("中"), QString::fromUtf8("AB中"), QString::fromUtf8("é"),
                              QStringLiteral("A\tB"), QString(QChar(127)), QStringLiteral("1234\n")}) {
    // Starts at -1 so that the 0 expected below proves the count is written on refusal too.
    int s = -1;
    EXPECT_TRUE(Code128Modules(text, &s).isEmpty()) << qPrintable(text);
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(DrawCode128(6, text, false).errorDescription.isEmpty());
  }
  EXPECT_FALSE(Code128Modules(QStringLiteral(" ~")).isEmpty()); // both ends of the set
}

TEST(Code128, CodeSetsAndWidths) {
  const struct {
    const char *text;
    // Counts data symbols and code set switches, but not start, check or stop. 4901234567894 is
    // one digit, the switch to set C and six pairs, so 8; in AB12CD the two digits stay in set B,
    // so 6.
    int symbols;
  } cases[] = {{"4901234567894", 8}, {"123456", 3}, {"12345", 4}, {"AB12CD", 6}, {"AB12", 4}, {"ABC", 3}};
  for (const auto &c : cases) {
    int s = 0;
    const QString modules = Code128Modules(QString::fromLatin1(c.text), &s);
    EXPECT_EQ(s, c.symbols) << c.text;
    // Start, check and each counted symbol take 11 modules, the stop 13. For ABC that is 5 * 11 +
    // 13 = 68.
    EXPECT_EQ(modules.size(), (s + 2) * 11 + 13) << c.text;
    const QImage picture = DrawCode128(6, QString::fromLatin1(c.text), false).picture;
    // The picture adds 23 light columns to the modules, 12 before and 11 after: 68 + 23 = 91 for
    // ABC.
    EXPECT_EQ(picture.width(), (s + 3) * 11 + 25) << c.text;
    EXPECT_EQ(picture.height(), 80);
  }
  // Start C for an even run of digits; Start B, "1", Code C for an odd one.
  EXPECT_TRUE(Code128Modules(QStringLiteral("123456")).startsWith(QStringLiteral("11010011100")));
  EXPECT_TRUE(Code128Modules(QStringLiteral("12345")).startsWith(QStringLiteral("11010010000")));
  EXPECT_EQ(DrawCode128(6, QStringLiteral("4901234567894"), false).picture.width(), 146);

  const QImage abc = DrawCode128(6, QStringLiteral("ABC"), false).picture;
  EXPECT_EQ(abc.width(), 91);
  // 68 modules starting at column 12 end at 79.
  EXPECT_EQ(darkSpan(abc, 40), std::make_pair(12, 79));
  EXPECT_EQ(barRows(abc, 12), std::make_pair(10, 69));

  const QImage captioned = DrawCode128(6, QStringLiteral("ABC"), true).picture;
  // Measured from the font at run time, so the expectation does not depend on which font is
  // installed.
  EXPECT_EQ(captioned.height(), 85 + QFontMetrics(barcode_frame::captionFont()).height());
}

TEST(Code128, RefusesCharactersOutsideItsSet) {
  for (const QString &text : {QStringLiteral("AB\tC"), QStringLiteral("票据"), QStringLiteral("A\nB")}) {
    const BarcodeResult r = DrawCode128(6, text, true);
    EXPECT_TRUE(r.picture.isNull());
    EXPECT_EQ(r.errorDescription, QStringLiteral("An Invalid Character Found in Bar Text"));
    EXPECT_EQ(r.errorSource, QStringLiteral("Code 128"));
  }
  // An empty text yields no picture, yet it is not treated as a refusal.
  const BarcodeResult empty = DrawCode128(6, QString(), true);
  EXPECT_TRUE(empty.picture.isNull());
  EXPECT_FALSE(empty.refused());
}

TEST(Code128, LongTextsAreDrawnWhole) {
  // Set C pairs past position 330 overflow 16 bits in the weighted sum; such
  // a text is still drawn, check character and stop included.
  QString text = QStringLiteral("A");
  for (int i = 0; i < 800; ++i)
    text += QChar(u'0' + i % 10);
  int symbols = 0;
  const QString modules = Code128Modules(text, &symbols);
  // The letter A, the switch to set C and 400 digit pairs.
  EXPECT_EQ(symbols, 1 + 1 + 400);
  EXPECT_TRUE(modules.endsWith(QStringLiteral("1100011101011")));
  const QImage picture = DrawCode128(6, text, false).picture;
  EXPECT_EQ(picture.width(), (symbols + 3) * 11 + 25);
  // The stop ends on a dark module, so 404 * 11 + 13 = 4457 modules from column 12 must reach
  // column 4468. Anything less means a cut symbol.
  EXPECT_EQ(darkSpan(picture, 40).second, 11 + static_cast<int>(modules.size()));
}

TEST(Code39, SizesCheckCharacterAndCleaning) {
  // A, B and C count 10, 11 and 12; the sum 33 is the value of X.
  EXPECT_EQ(Code39CheckCharacter(QStringLiteral("ABC")), QLatin1Char('X'));
  // The widths fit 15 twips to the pixel, rounded: 1472 / 15 = 98.1 and 704 / 15 = 46.9. One more
  // character adds 192 twips, or 12.8 pixels.
  EXPECT_EQ(DrawCode39(6, QStringLiteral("ABC"), true, false).picture.width(), 98);  // 1472 twips
  EXPECT_EQ(DrawCode39(6, QStringLiteral("ABC"), false, false).picture.width(), 85); // 1280 twips
  EXPECT_EQ(DrawCode39(6, QString(), false, false).picture.width(), 47);             // 704 twips
  // Lower case is raised and enclosing stars are dropped before drawing, so both texts give the
  // same bars.
  EXPECT_EQ(DrawCode39(6, QStringLiteral("abc"), false, false).picture,
            DrawCode39(6, QStringLiteral("*ABC*"), false, false).picture);
  // Without text the check sum is 0, so the character 0 stands between the start and stop stars.
  // Each takes 13 modules, the light gap included.
  EXPECT_EQ(Code39Modules(QString(), true), Code39Modules(QStringLiteral(""), false).left(13) +
                                                QStringLiteral("1010011011010") +
                                                Code39Modules(QString(), false).mid(13));

  const QImage abc = DrawCode39(6, QStringLiteral("ABC"), false, false).picture;
  EXPECT_EQ(abc.height(), 80);
  EXPECT_EQ(barRows(abc, 12), std::make_pair(10, 69));
  EXPECT_EQ(darkSpan(abc, 40).first, 12);
  // Three letters and two stars fill 65 modules, columns 12 to 76. The last is the light gap, so
  // the bars end at 75.
  EXPECT_EQ(darkSpan(abc, 40).second, 11 + 5 * 13 - 1);
  EXPECT_EQ(test::zbarReadOne(DrawCode39(6, QStringLiteral("a b"), false, false).picture, 3),
            QStringLiteral("A B"));
}

TEST(Code39, RefusesCharactersOutsideItsSet) {
  for (const QString &text : {QStringLiteral("AB#"), QStringLiteral("A_B"), QStringLiteral("中")}) {
    const BarcodeResult r = DrawCode39(6, text, true, false);
    EXPECT_TRUE(r.picture.isNull());
    EXPECT_EQ(r.errorSource, QStringLiteral("Bar 39"));
    EXPECT_EQ(r.errorDescription, QStringLiteral("An Invalid Character Found in Bar Text"));
  }
}

TEST(Code39, LongTextKeepsItsStopCharacter) {
  const QString text(70, QLatin1Char('Z'));
  const QImage picture = DrawCode39(6, text, true, false).picture;
  // The 3 stands for the two stars and the check character.
  const int characters = 70 + 3;
  // By the twips scale above, the width would be 704 + 71 * 192 = 14336 twips, about 956 pixels,
  // but the bars need 12 + 13 * 73 = 961. The picture has to grow with the bars or the stop is
  // lost.
  EXPECT_GE(picture.width(), 12 + 13 * characters);
  EXPECT_EQ(darkSpan(picture, 40).second, 11 + 13 * characters - 1);
  // Z counts 35, and 70 * 35 = 2450 leaves 42 modulo 43, which is the character %.
  EXPECT_EQ(test::zbarReadOne(picture, 2), text + Code39CheckCharacter(text));
}

TEST(Ean, CheckDigitsColumnsAndSizes) {
  // Weights of 3 and 1 alternate from the right: 34 * 3 + 24 = 126, and 4 more reaches 130.
  EXPECT_EQ(EanCheckDigit(QStringLiteral("490123456789")), 4);
  EXPECT_EQ(EanCheckDigit(QStringLiteral("1234567")), 0);

  const QImage ean13 = DrawEAN13(6, QStringLiteral("490123456789"), false).picture;
  EXPECT_EQ(ean13.size(), QSize(128, 80));
  // 95 modules: two guards of 3, a centre of 5 and twelve digits of 7.
  EXPECT_EQ(darkSpan(ean13, 40), std::make_pair(16, 110));
  EXPECT_EQ(barRows(ean13, 16), std::make_pair(10, 74)); // guard: H + 5
  // The centre guard opens with a light module at 61, so 62 is its first dark column.
  EXPECT_EQ(barRows(ean13, 62), std::make_pair(10, 74)); // centre guard 61 ... 65
  EXPECT_EQ(barRows(ean13, 108), std::make_pair(10, 74));
  EXPECT_EQ(barRows(ean13, 22), std::make_pair(10, 69)); // data bar: H

  const QImage ean8 = DrawEAN8(6, QStringLiteral("1234567"), false).picture;
  EXPECT_EQ(ean8.size(), QSize(101, 80));
  // 67 modules, with eight digits in place of twelve. The centre guard starts at 47, so 48 is
  // dark.
  EXPECT_EQ(darkSpan(ean8, 40), std::make_pair(16, 82));
  EXPECT_EQ(barRows(ean8, 48), std::make_pair(10, 74));
}

TEST(Ean, RefusalsLengthBeforeCharacters) {
  const struct {
    bool ean13;
    const char *text;
    // A wrong length is reported here, before any character is looked at; a bad character in a
    // text of the right length sets the source instead. The trailing blank in one case counts
    // towards the 12 characters, so it is refused as a character and not trimmed.
    const char *message;
    const char *source;
  } cases[] = {
      {true, "4901234567894", "需输入12位数字", ""}, {true, "", "需输入12位数字", ""},
      {true, "49012345678A", "", "EAN-13"},          {true, "49012345678 ", "", "EAN-13"},
      {false, "123456", "需输入7位数字", ""},        {false, "123456X", "", "EAN-8"},
  };
  for (const auto &c : cases) {
    const QString text = QString::fromLatin1(c.text);
    const BarcodeResult r = c.ean13 ? DrawEAN13(6, text, true) : DrawEAN8(6, text, true);
    EXPECT_TRUE(r.picture.isNull()) << c.text;
    EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.text;
    EXPECT_EQ(r.errorSource, QString::fromLatin1(c.source)) << c.text;
  }
}

} // namespace
} // namespace tq
