#include "template_artwork.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(0x1F, 0x4E, 0x8C);
const QColor kMagenta(0xFF, 0x00, 0xFF);

// Two 16 x 16 icons side by side, the empty box and the ticked box, on
// magenta, which the property grid takes as the transparent colour.
QImage checkImage() {
  QImage img(32, 16, QImage::Format_RGB32);
  img.fill(kMagenta);
  QPainter p(&img);
  for (int i = 0; i < 2; ++i) {
    const QRectF box(i * 16 + 2.5, 2.5, 11, 11);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor(0xDC, 0xE6, 0xF4));
    g.setColorAt(1, Qt::white);
    p.setPen(QPen(QColor(0x1C, 0x51, 0x80), 1));
    p.setBrush(g);
    p.drawRect(box);
    if (i == 1) {
      // No antialiasing: the magenta around must stay pure to be keyed out.
      p.setPen(QPen(QColor(0x21, 0xA1, 0x21), 2));
      p.drawLine(QPointF(16 + 5, 8), QPointF(16 + 7, 10.5));
      p.drawLine(QPointF(16 + 7, 10.5), QPointF(16 + 11, 5));
    }
  }
  return img;
}

// A magnifying glass with + or -, the lens centre being the hot spot.
QImage zoomCursor(bool in) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF lens(2, 2, 16, 16);
  p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16, 16), QPointF(27, 27));
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16, 16), QPointF(27, 27));
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(QColor(255, 255, 255, 230));
  p.drawEllipse(lens);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(QPointF(6, 10), QPointF(14, 10));
  if (in)
    p.drawLine(QPointF(10, 6), QPointF(10, 14));
  return img;
}

// The stand-in for an embedded picture that is not shown live: a framed
// landscape.
QImage pictureStandIn() {
  QImage img(32, 24, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(1.5, 1.5, 29, 21);
  QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
  sky.setColorAt(0, QColor(0x9C, 0xC8, 0xF0));
  sky.setColorAt(1, QColor(0xE4, 0xF1, 0xFC));
  p.setPen(QPen(QColor(0x5A, 0x6E, 0x86), 1));
  p.setBrush(sky);
  p.drawRect(frame);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF2, 0xC2, 0x3A));
  p.drawEllipse(QRectF(21, 4, 6, 6));
  QPainterPath hills;
  hills.moveTo(2, 22);
  hills.lineTo(11, 10);
  hills.lineTo(17, 17);
  hills.lineTo(21, 13);
  hills.lineTo(30, 22);
  hills.closeSubpath();
  p.setBrush(QColor(0x4C, 0x9A, 0x4A));
  p.drawPath(hills);
  return img;
}

// The picture a grid element shows in a record list: a small table with a
// header row.
QImage gridPicture() {
  QImage img(32, 24, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  const QRect table(1, 2, 29, 20);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(table);
  p.setBrush(QColor(0xC9, 0xDC, 0xF5));
  p.drawRect(QRect(table.left(), table.top(), table.width(), 5));
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(table);
  for (int y : {5, 10, 15})
    p.drawLine(table.left(), table.top() + y, table.right(), table.top() + y);
  for (int x : {10, 20})
    p.drawLine(table.left() + x, table.top(), table.left() + x, table.bottom());
  return img;
}

// A Windows cursor file: one 32-bit image with its AND mask and a hot spot.
bool saveCursor(const QImage &image, int hotX, int hotY, const QString &path) {
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  const int maskStride = ((w + 31) / 32) * 4;
  const quint32 imageBytes = 40 + quint32(w * h * 4) + quint32(maskStride * h);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out << quint16(0) << quint16(2) << quint16(1); // a cursor, one image
  out << quint8(w) << quint8(h) << quint8(0) << quint8(0) << quint16(hotX) << quint16(hotY) << imageBytes
      << quint32(6 + 16);
  out << quint32(40) << qint32(w) << qint32(h * 2) << quint16(1) << quint16(32) << quint32(0)
      << quint32(imageBytes - 40) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
  for (int y = h - 1; y >= 0; --y) // rows bottom-up, pixels as BGRA
    for (int x = 0; x < w; ++x) {
      const QRgb c = img.pixel(x, y);
      out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(qAlpha(c));
    }
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if (qAlpha(img.pixel(x, y)) == 0)
        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    out.writeRawData(row.constData(), int(row.size()));
  }
  return out.status() == QDataStream::Ok;
}

} // namespace

bool saveTemplateArtwork(const QDir &bin) {
  bool ok = checkImage().save(bin.filePath(QStringLiteral("CheckImage.bmp")), "BMP");
  ok = saveCursor(zoomCursor(true), 10, 10, bin.filePath(QStringLiteral("ZoomIn.cur"))) && ok;
  ok = saveCursor(zoomCursor(false), 10, 10, bin.filePath(QStringLiteral("ZoomOut.cur"))) && ok;
  ok = pictureStandIn().save(bin.filePath(QStringLiteral("image.bmp")), "BMP") && ok;
  ok = gridPicture().save(bin.filePath(QStringLiteral("表格.png")), "PNG") && ok;
  return ok;
}
