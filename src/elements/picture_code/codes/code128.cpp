/*
 * Turns text into a Code 128 symbol and paints it. Text that passes isCode128Text goes to
 * Code128Modules, which builds one string of dark and light modules and sums the weighted check
 * value as it goes, opening in set B or set C. DrawCode128 then sizes the surface from the symbol
 * count of that same call and has barcode_frame draw the string, so count and modules must stay in
 * step.
 */
#include "elements/picture_code/codes/barcode.h"

#include <QFontMetrics>

namespace tq {

namespace {

// Bar and space widths of the symbol characters 0 ... 105, in value order.
constexpr const char *kWidths[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};

constexpr int kCodeC = 99;
constexpr int kStartB = 104;
constexpr int kStartC = 105;

// Expands six widths, bar first, into 11 modules: value 0, 212222, becomes 11011001100.
QString pattern(int value) {
  QString modules;
  bool bar = true;
  for (const char *w = kWidths[value]; *w; ++w, bar = !bar)
    modules += QString(*w - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
  return modules;
}

// Seven elements and 13 modules, two more than pattern yields, so it is kept as finished modules
// rather than as a row of kWidths.
const QString kStop = QStringLiteral("1100011101011");

bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Also keeps c - 32 within 0 to 94, which drawB uses as an index into kWidths. An empty text
// passes.
bool isCode128Text(const QString &text) {
  for (QChar c : text)
    if (c.unicode() < 32 || c.unicode() > 126)
      return false;
  return true;
}

QString Code128Modules(const QString &text, int *symbolCount) {
  if (symbolCount)
    *symbolCount = 0;
  // Code set B has values for the printable ASCII characters only.
  if (!isCode128Text(text))
    return QString();
  enum { None, SetB, SetC } set = None;
  // Long texts overflow 16 bits in the weighted sum; int holds any length.
  long long sum = 0;
  // The start symbol adds its value without moving position, so the first symbol after it has
  // weight 1.
  int position = 0;
  int count = 0;
  QString modules;

  auto drawB = [&](QChar c) {
    const int value = c.unicode() - 32;
    ++position;
    sum += static_cast<long long>(position) * value;
    if (set == None) {
      sum += kStartB;
      set = SetB;
      modules += pattern(kStartB);
    }
    modules += pattern(value);
    ++count;
  };
  // At the start of a text the start symbol alone selects set C; after set B the switch symbol is
  // needed, and it takes a position, a weight and a place in the count like a data symbol. The run
  // must have an even length, as the loop would skip a last single digit.
  auto drawC = [&](const QString &digits) {
    if (set == None) {
      sum += kStartC;
      modules += pattern(kStartC);
    } else {
      ++position;
      sum += static_cast<long long>(position) * kCodeC;
      modules += pattern(kCodeC);
      ++count;
    }
    set = SetC;
    for (int i = 0; i + 1 < digits.size(); i += 2) {
      const int value = (digits[i].unicode() - '0') * 10 + (digits[i + 1].unicode() - '0');
      modules += pattern(value);
      ++position;
      sum += static_cast<long long>(position) * value;
      ++count;
    }
  };

  int waiting = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++waiting;
      continue;
    }
    // The digits held back did not end the text, so they go out in set B along with the character
    // that broke the run.
    for (int k = i - waiting; k <= i; ++k)
      drawB(text[k]);
    waiting = 0;
  }
  // Code set C pays off only for a run of four or more digits that ends the text.
  QString tail = text.right(waiting);
  if (waiting >= 4) {
    // Set C packs digits in pairs, so an odd run gives its first digit to set B: 12345 becomes 1,
    // the switch, 23 and 45.
    if (waiting % 2 == 1) {
      drawB(tail[0]);
      tail.remove(0, 1);
    }
    drawC(tail);
  } else {
    for (QChar c : tail)
      drawB(c);
  }
  // For AB1234 the sum is 104 + 1*33 + 2*34 + 3*99 + 4*12 + 5*34 = 720, and 720 % 103 gives check
  // value 102.
  modules += pattern(static_cast<int>(sum % 103));
  modules += kStop;
  if (symbolCount)
    *symbolCount = count;
  return modules;
}

BarcodeResult DrawCode128(int zBarH, const QString &BarText, bool HasCaption) {
  BarcodeResult result;
  if (!isCode128Text(BarText)) {
    // Refused before anything is drawn: the set has no value for it.
    result.errorSource = QStringLiteral("Code 128");
    result.errorDescription = QStringLiteral("An Invalid Character Found in Bar Text");
    return result;
  }
  // Code128Modules emits a start symbol only with the first character, so an empty text ends here
  // with neither picture nor refusal.
  if (BarText.isEmpty())
    return result;

  const int barHeight = zBarH * 10;
  int symbols = 0;
  const QString modules = Code128Modules(BarText, &symbols);
  const int height =
      HasCaption ? QFontMetrics(barcode_frame::captionFont()).height() + barHeight + 25 : barHeight + 20;
  // The 3 stands for start, check and stop. Of the 25 further columns, 12 are the left margin, 2
  // the longer stop and 11 the right margin.
  QImage image = barcode_frame::surface((symbols + 3) * 11 + 25, height);
  const int e = barcode_frame::drawModules(image, modules, 1, 10, barHeight);
  if (HasCaption)
    barcode_frame::drawCentredCaption(image, BarText, e, barHeight);
  result.picture = image;
  return result;
}

} // namespace tq
