// Draws the program's own icons and pictures into the Bin folder given on
// the command line. Every picture the program ships is made here.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The program icon: a cheque slip with a printed amount line and a corner fold.
QImage programIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size / 32.0;
  QRectF slip(2 * s, 7 * s, 28 * s, 18 * s);
  QLinearGradient g(slip.topLeft(), slip.bottomRight());
  g.setColorAt(0, QColor(0xFF, 0xF6, 0xD8));
  g.setColorAt(1, QColor(0xF2, 0xD9, 0x8C));
  p.setPen(QPen(QColor(0x8A, 0x5A, 0x14), 1.2 * s));
  p.setBrush(g);
  p.drawRoundedRect(slip, 2 * s, 2 * s);
  p.setPen(QPen(QColor(0xB0, 0x2A, 0x2A), 1.6 * s));
  p.drawLine(QPointF(5 * s, 13 * s), QPointF(19 * s, 13 * s));
  p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.0 * s));
  p.drawLine(QPointF(5 * s, 17 * s), QPointF(16 * s, 17 * s));
  p.drawLine(QPointF(5 * s, 21 * s), QPointF(13 * s, 21 * s));
  QRectF box(20 * s, 16 * s, 7 * s, 6 * s);
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 1.0 * s));
  p.drawRect(box);
  p.drawLine(QPointF(21.5 * s, 19 * s), QPointF(23 * s, 20.7 * s));
  p.drawLine(QPointF(23 * s, 20.7 * s), QPointF(26 * s, 17 * s));
  return img;
}

// The drop arrow of the grid's drop-down buttons: a small dark triangle
// pointing down, on a clear ground so that the button face shows around it.
QImage dropDownIcon() {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1F, 0x3A, 0x5F));
  const QPointF arrow[] = {{4.0, 6.0}, {12.0, 6.0}, {8.0, 10.5}};
  p.drawPolygon(arrow, 3);
  return img;
}

bool save(const QImage &img, const QString &path) {
  if (img.save(path))
    return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_artwork BIN_FOLDER\n");
    return 2;
  }
  QDir bin(QString::fromLocal8Bit(argv[1]));
  if (!bin.mkpath("."))
    return 1;
  bool ok = save(programIcon(32), bin.filePath("MyIcon.ico"));
  ok = save(programIcon(256), bin.filePath("MyIcon.png")) && ok;
  ok = save(dropDownIcon(), bin.filePath("DropDown.ico")) && ok;
  return ok ? 0 : 1;
}
