/*
 * Draws the shapes first with one red pen, then the two texts through a helper that changes only
 * the font, so the text comes out in the same red.
 */
#include "bill/records/bill_stamp.h"

#include <QApplication>
#include <QPainter>

namespace tq::bill {

namespace {

// Points to pixels at the screen's 96 dots per inch.
int pixels(int points) {
  // Whole-number division drops the fraction: 14 points give 18 pixels (1344 / 72), 24 give 32.
  return points * 96 / 72;
}

void drawLine(QPainter &p, const QRectF &box, const QString &text, int points) {
  QFont f = QApplication::font();
  f.setPixelSize(pixels(points));
  p.setFont(f);
  p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace

QImage BillStamp::draw(const QString &number, const QString &status) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor red(255, 0, 0);
  p.setPen(QPen(red, 1));
  p.setBrush(Qt::NoBrush);
  // Twips over 15: centre (885, 1328), 850 across and 340 up and down.
  p.drawEllipse(QPointF(885 / 15.0, 1328 / 15.0), 850 / 15.0, 340 / 15.0);
  p.drawLine(QPointF(0, 59), QPointF(118, 59));
  p.drawRect(QRectF(0.5, 0.5, 117.5, 117.5));
  drawLine(p, QRectF(0, 0, 118, 59), number, 14);
  drawLine(p, QRectF(0, 59, 118, 59), status, 24);
  return image;
}

} // namespace tq::bill
