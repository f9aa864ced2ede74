/*
 * Turns 12 or 7 digits into an EAN-13 or EAN-8 symbol, adding the check digit itself. Both drawing
 * functions follow the same path: accept vets the text, EanCheckDigit completes it, and a chain of
 * draw calls paints guards and digits from left to right. Each call starts at the counter the
 * previous one returned, so the order of the calls is the layout of the symbol.
 */
#include "elements/picture_code/codes/barcode.h"

#include <QFontMetrics>

namespace tq {

namespace {

constexpr const char *kSetL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char *kSetG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
// Each row is the bitwise complement of the same row in kSetL, and kSetG holds these rows read
// backwards; a change to one table has to keep that relation.
constexpr const char *kSetR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                   "1001110", "1010000", "1000100", "1001000", "1110100"};
// The row is chosen by the first digit of an EAN-13, the column by the place of a left-half digit:
// O takes kSetL, E takes kSetG.
constexpr const char *kParity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                     "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};
const QString kOuterGuard = QStringLiteral("101");
const QString kCentreGuard = QStringLiteral("01010");

int digit(QChar c) {
  return c.unicode() - '0';
}

// Checks length, then characters; fills result on a refusal.
bool accept(const QString &text, int length, const QString &message, const QString &source,
            BarcodeResult &result) {
  // Length is tested first, so a text that is both too short and malformed gets only the message.
  // Passing both tests is what keeps digit within 0 to 9 for the table lookups.
  if (text.size() != length) {
    result.message = message;
    return false;
  }
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      result.errorSource = source;
      result.errorDescription = QStringLiteral("An Invalid Character Found in Bar Text");
      return false;
    }
  return true;
}

// Draws a run of modules as data bars (H high) or guard bars (H + 5 high).
int draw(QImage &image, const QString &modules, int counter, int barHeight, bool guard) {
  // Both kinds of bar start at row 10, so the 5 extra pixels of a guard stick out below the data
  // bars.
  return barcode_frame::drawModules(image, modules, counter, 10, guard ? barHeight + 5 : barHeight);
}

int surfaceHeight(bool caption, int barHeight) {
  return caption ? QFontMetrics(barcode_frame::captionFont()).height() + barHeight + 25 : barHeight + 20;
}

} // namespace

// Weights alternate 3, 1 from the right, so one function serves both lengths. 123456789012 sums to
// 92 and gives 8; 1234567 sums to 60 and gives 0, the case where 10 - sum % 10 would be 10.
int EanCheckDigit(const QString &digits) {
  const auto length = digits.size();
  int sum = 0;
  for (qsizetype i = 1; i <= length; ++i)
    sum += digit(digits[i - 1]) * ((length - i) % 2 == 0 ? 3 : 1);
  return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

BarcodeResult DrawEAN13(int zBarH, const QString &BarText, bool HasCaption) {
  BarcodeResult result;
  if (!accept(BarText, 12, QStringLiteral("需输入12位数字"), QStringLiteral("EAN-13"), result))
    return result;
  const int barHeight = zBarH * 10;
  const QString check = QString::number(EanCheckDigit(BarText));
  // The symbol has 3 + 42 + 5 + 42 + 3 = 95 modules. Starting at column 16, it leaves 17 of the
  // 128 columns free on the right.
  QImage image = barcode_frame::surface(1920 / 15, surfaceHeight(HasCaption, barHeight));
  int counter = draw(image, kOuterGuard, 5, barHeight, true);
  // The first digit gets no bars of its own; it is carried by the mix of sets in the left half. A
  // leading 4 selects OEOOEE, so the second, fifth and sixth of those digits use kSetG.
  const char *parity = kParity[digit(BarText[0])];
  for (int k = 1; k <= 6; ++k) {
    const int d = digit(BarText[k]);
    counter =
        draw(image, QLatin1String(parity[k - 1] == 'O' ? kSetL[d] : kSetG[d]), counter, barHeight, false);
  }
  counter = draw(image, kCentreGuard, counter, barHeight, true);
  for (int k = 7; k <= 11; ++k)
    counter = draw(image, QLatin1String(kSetR[digit(BarText[k])]), counter, barHeight, false);
  counter = draw(image, QLatin1String(kSetR[digit(check[0])]), counter, barHeight, false);
  draw(image, kOuterGuard, counter, barHeight, true);
  if (HasCaption) {
    // The first digit stands in the left margin, before the guard at column 16; the other two
    // groups go under their halves, which start at columns 19 and 66.
    barcode_frame::drawText(image, BarText.left(1), 5, barHeight + 5);
    barcode_frame::drawText(image, BarText.mid(1, 6), 23, barHeight + 10);
    barcode_frame::drawText(image, BarText.mid(7) + check, 68, barHeight + 10);
  }
  result.picture = image;
  return result;
}

BarcodeResult DrawEAN8(int zBarH, const QString &BarText, bool HasCaption) {
  BarcodeResult result;
  if (!accept(BarText, 7, QStringLiteral("需输入7位数字"), QStringLiteral("EAN-8"), result))
    return result;
  const int barHeight = zBarH * 10;
  const QString check = QString::number(EanCheckDigit(BarText));
  // Integer division gives 101 columns; 67 modules from column 16 on leave 18 free on the right.
  QImage image = barcode_frame::surface((7 * 8 + 20) * 20 / 15, surfaceHeight(HasCaption, barHeight));
  int counter = draw(image, kOuterGuard, 5, barHeight, true);
  // All seven digits and the check have bars here, so the left half needs no parity row and uses
  // kSetL throughout.
  for (int k = 0; k <= 3; ++k)
    counter = draw(image, QLatin1String(kSetL[digit(BarText[k])]), counter, barHeight, false);
  counter = draw(image, kCentreGuard, counter, barHeight, true);
  for (int k = 4; k <= 6; ++k)
    counter = draw(image, QLatin1String(kSetR[digit(BarText[k])]), counter, barHeight, false);
  counter = draw(image, QLatin1String(kSetR[digit(check[0])]), counter, barHeight, false);
  draw(image, kOuterGuard, counter, barHeight, true);
  if (HasCaption) {
    barcode_frame::drawText(image, BarText.left(4), 23, barHeight + 10);
    barcode_frame::drawText(image, BarText.mid(4) + check, 53, barHeight + 10);
  }
  result.picture = image;
  return result;
}

} // namespace tq
