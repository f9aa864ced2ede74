/*
 * Passes the public barcode calls on to their drawing methods and supplies the shared drawing
 * helpers: a white surface, the bars from a string of modules, and the captions. drawModules
 * writes pixels directly and relies on the 32-bit format that surface creates.
 */
#include "elements/picture_code/codes/barcode.h"

#include <QFontMetrics>
#include <QPainter>

namespace tq {

BarcodeResult vemoBarcode::Code128(int zBarH, const QString &BarText, bool HasCaption) const {
  return DrawCode128(zBarH, BarText, HasCaption);
}

BarcodeResult vemoBarcode::Code39(int zBarH, const QString &BarText, bool zWithCheckSum,
                                  bool HasCaption) const {
  return DrawCode39(zBarH, BarText, zWithCheckSum, HasCaption);
}

BarcodeResult vemoBarcode::EAN13(int zBarH, const QString &BarText, bool HasCaption) const {
  return DrawEAN13(zBarH, BarText, HasCaption);
}

BarcodeResult vemoBarcode::EAN8(int zBarH, const QString &BarText, bool HasCaption) const {
  return DrawEAN8(zBarH, BarText, HasCaption);
}

namespace barcode_frame {

QFont captionFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  return font;
}

QImage surface(int width, int height) {
  // At least 1 by 1, because a QImage without area is null and cannot be painted on.
  QImage image(qMax(1, width), qMax(1, height), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Draws one pixel column per module, "1" black and others white, clipped to the image. With
// counterStart 0 the first module lands at x = 11. The returned counter lets a next group continue
// where this one ended.
int drawModules(QImage &image, const QString &modules, int counterStart, int top, int height) {
  int counter = counterStart;
  for (QChar module : modules) {
    ++counter;
    const int x = counter + 10;
    if (x < 0 || x >= image.width())
      continue;
    const QRgb colour = module == QLatin1Char('1') ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    for (int y = top; y < top + height && y < image.height(); ++y)
      if (y >= 0)
        reinterpret_cast<QRgb *>(image.scanLine(y))[x] = colour;
  }
  return counter;
}

void drawText(QImage &image, const QString &text, int x, int y) {
  QPainter painter(&image);
  painter.setFont(captionFont());
  painter.setPen(Qt::black);
  // Qt draws text from its baseline, so the ascent is added to make y the top.
  painter.drawText(QPointF(x, y + QFontMetricsF(captionFont()).ascent()), text);
}

void drawCentredCaption(QImage &image, const QString &text, int e, int barHeight) {
  const double width = QFontMetricsF(captionFont()).horizontalAdvance(text);
  // With e = 95 and text 60 wide, x is 57.5 - 30 = 27.5.
  const double x = (e + 20) / 2.0 - width / 2.0;
  QPainter painter(&image);
  painter.setFont(captionFont());
  painter.setPen(Qt::black);
  painter.drawText(QPointF(x, barHeight + 15 + QFontMetricsF(captionFont()).ascent()), text);
}

} // namespace barcode_frame

} // namespace tq
