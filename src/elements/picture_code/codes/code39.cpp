/*
 * Turns text into a Code 39 symbol and paints it. DrawCode39 first normalises the text with
 * cleaned and refuses it if a character is not in kCharacters; only then may Code39Modules and
 * Code39CheckCharacter see it, since they look characters up without testing the result. The
 * cleaned text, not the original, is also what the caption shows.
 */
#include "elements/picture_code/codes/barcode.h"

#include <QFontMetrics>

#include <cmath>

namespace tq {

namespace {

// A character's position is both its row in kWide and its check value. The asterisk, used as start
// and stop, sits last at 43, outside the modulo 43 range.
const QString kCharacters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");

// Wide (1) or narrow (0) for the five bars and four spaces of each character.
constexpr const char *kWide[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};

// Three wide elements of 2 modules and six narrow ones of 1 make 12 modules per character.
QString pattern(int value) {
  QString modules;
  bool bar = true;
  for (const char *w = kWide[value]; *w; ++w, bar = !bar)
    modules += QString(*w == '1' ? 2 : 1, bar ? QLatin1Char('1') : QLatin1Char('0'));
  return modules;
}

// Drops asterisks, so that none can appear as data between start and stop, and raises a to z:
// "ab*1" becomes "AB1".
QString cleaned(const QString &text) {
  QString out;
  for (QChar c : text) {
    if (c == QLatin1Char('*'))
      continue;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
    out += c;
  }
  return out;
}

} // namespace

// CODE39 sums to 12 + 24 + 13 + 14 + 3 + 9 = 75, and 75 % 43 = 32 is W. An empty text gives 0.
QChar Code39CheckCharacter(const QString &cleanedText) {
  int sum = 0;
  for (QChar c : cleanedText)
    sum += static_cast<int>(kCharacters.indexOf(c));
  return kCharacters[sum % 43];
}

// Each character, the stop included, is followed by one light module, so it takes 13 columns in
// all.
QString Code39Modules(const QString &cleanedText, bool withCheckSum) {
  const QString gap = QStringLiteral("0");
  QString modules = pattern(43) + gap;
  for (QChar c : cleanedText)
    modules += pattern(static_cast<int>(kCharacters.indexOf(c))) + gap;
  if (withCheckSum)
    modules += pattern(static_cast<int>(kCharacters.indexOf(Code39CheckCharacter(cleanedText)))) + gap;
  modules += pattern(43) + gap;
  return modules;
}

BarcodeResult DrawCode39(int zBarH, const QString &BarText, bool zWithCheckSum, bool HasCaption) {
  BarcodeResult result;
  const QString text = cleaned(BarText);
  for (QChar c : text)
    if (kCharacters.indexOf(c) < 0) {
      result.errorSource = QStringLiteral("Bar 39");
      result.errorDescription = QStringLiteral("An Invalid Character Found in Bar Text");
      return result;
    }

  const int barHeight = zBarH * 10;
  // Start and stop count as two characters, the check as a third. An empty text is still drawn,
  // with these alone.
  const int characters = static_cast<int>(text.size()) + (zWithCheckSum ? 3 : 2);
  // 16 twips to the pixel for 12 columns a character; a long text outgrows
  // that, so the surface is widened to keep the stop character whole.
  const int width = static_cast<int>(std::nearbyint(((characters * 12) + 20) * 16 / 15.0));
  // Left margin of 12 plus 13 columns a character. At 50 characters width is 661 and needed 662,
  // so needed takes over.
  const int needed = 12 + 13 * characters;
  const int height =
      HasCaption ? QFontMetrics(barcode_frame::captionFont()).height() + barHeight + 25 : barHeight + 20;
  QImage image = barcode_frame::surface(qMax(width, needed), height);
  const int e = barcode_frame::drawModules(image, Code39Modules(text, zWithCheckSum), 1, 10, barHeight);
  if (HasCaption)
    barcode_frame::drawCentredCaption(image, text, e, barHeight);
  result.picture = image;
  return result;
}

} // namespace tq
