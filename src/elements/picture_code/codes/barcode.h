#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace tq {

// What a barcode drawing gives back: the symbol at its natural size (one
// pixel per module, white margins, optional caption), or why there is none.
struct BarcodeResult {
  // Error number of a refused character (an application-defined error).
  static constexpr unsigned ErrorNumber = 0x80040201u;

  QImage picture;           // null when nothing was drawn
  QString message;          // a refusal the user is told about ("需输入12位数字")
  QString errorSource;      // a refused character: the symbology ("Bar 39", "EAN-13", ...)
  QString errorDescription; // and its description

  bool refused() const { return !message.isEmpty() || !errorDescription.isEmpty(); }
  // The text to show the user for a refusal.
  QString refusalText() const { return message.isEmpty() ? errorDescription : message; }
};

// The one entry for one-dimensional barcodes. zBarH is the bar height in tens
// of pixels; the caption, when asked for, is drawn under the bars.
class vemoBarcode {
public:
  BarcodeResult Code128(int zBarH, const QString &BarText, bool HasCaption) const;
  BarcodeResult Code39(int zBarH, const QString &BarText, bool zWithCheckSum, bool HasCaption) const;
  BarcodeResult EAN13(int zBarH, const QString &BarText, bool HasCaption) const;
  BarcodeResult EAN8(int zBarH, const QString &BarText, bool HasCaption) const;
};

BarcodeResult DrawCode128(int zBarH, const QString &BarText, bool HasCaption);
BarcodeResult DrawCode39(int zBarH, const QString &BarText, bool zWithCheckSum, bool HasCaption);
BarcodeResult DrawEAN13(int zBarH, const QString &BarText, bool HasCaption);
BarcodeResult DrawEAN8(int zBarH, const QString &BarText, bool HasCaption);

// The module rows ("1" dark, "0" light) of the symbols, without margins.
// symbolCount gets the Code 128 symbol characters between start and check.
// A text with a character outside 32 to 126 has no symbol: the result is
// empty and symbolCount 0.
bool isCode128Text(const QString &text);
QString Code128Modules(const QString &text, int *symbolCount = nullptr);
QString Code39Modules(const QString &cleanedText, bool withCheckSum);
QChar Code39CheckCharacter(const QString &cleanedText);
int EanCheckDigit(const QString &digits);

namespace barcode_frame {
// The caption font: a plain sans face, sized in pixels so that the symbol
// does not depend on the screen.
QFont captionFont();
// A white surface of the given size in pixels.
QImage surface(int width, int height);
// Draws one module per column from column counterStart + 11 on, from y = top
// for height pixels; returns the final column counter.
int drawModules(QImage &image, const QString &modules, int counterStart, int top, int height);
// Caption centred on the symbol whose final column counter is e.
void drawCentredCaption(QImage &image, const QString &text, int e, int barHeight);
void drawText(QImage &image, const QString &text, int x, int y);
} // namespace barcode_frame

} // namespace tq
