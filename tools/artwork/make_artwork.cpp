// Draws the program's own icons and pictures into the Bin folder given on
// the command line. Every picture the program ships is made here.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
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

// The drop arrow (Bin\DropDown.Ico) of the drop-down list's button and the
// grid's drop-down columns: a small dark triangle pointing down, on a clear
// ground so that the button face shows around it.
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

// The login window's background: a blue banner with the product name and a
// cheque slip, and a light panel where the boxes and buttons sit.
QImage loginBackground() {
  const int w = 542, h = 346;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient panel(0, 0, 0, h);
  panel.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
  panel.setColorAt(1, QColor(0xDA, 0xE7, 0xF6));
  p.fillRect(img.rect(), panel);
  QLinearGradient banner(0, 0, w, 140);
  banner.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
  banner.setColorAt(1, QColor(0x4A, 0x86, 0xD0));
  p.fillRect(QRect(0, 0, w, 140), banner);
  p.setPen(QPen(QColor(255, 255, 255, 60), 1));
  for (int x = -140; x < w; x += 18)
    p.drawLine(x, 140, x + 140, 0);
  p.setPen(QPen(QColor(0xFF, 0xD5, 0x6B), 3));
  p.drawLine(0, 140, w, 140);
  p.save();
  p.translate(40, 30);
  p.rotate(-8);
  p.drawImage(QRect(0, 0, 96, 96), programIcon(256));
  p.restore();
  QFont title(QStringLiteral("Liberation Sans"));
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(160, 30, w - 170, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TalvorQuorvex"));
  QFont sub(QStringLiteral("WenQuanYi Zen Hei"));
  sub.setPixelSize(18);
  p.setFont(sub);
  p.setPen(QColor(0xE3, 0xEF, 0xFF));
  p.drawText(QRect(162, 82, w - 170, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("票据套打与出纳管理"));
  p.setPen(QPen(QColor(0x8D, 0xB2, 0xE3), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(img.rect().adjusted(0, 0, -1, -1));
  return img;
}

// The about box's background, with room for the version and the button.
QImage aboutBackground() {
  const int w = 449, h = 260;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0x2A, 0x5C, 0xA0));
  g.setColorAt(0.45, QColor(0x4A, 0x86, 0xD0));
  g.setColorAt(0.46, QColor(0xF4, 0xF8, 0xFD));
  g.setColorAt(1, QColor(0xDA, 0xE7, 0xF6));
  p.fillRect(img.rect(), g);
  p.drawImage(QRect(24, 22, 72, 72), programIcon(256));
  QFont title(QStringLiteral("Liberation Sans"));
  title.setPixelSize(28);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(110, 28, w - 120, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TalvorQuorvex"));
  QFont text(QStringLiteral("WenQuanYi Zen Hei"));
  text.setPixelSize(14);
  p.setFont(text);
  p.setPen(QColor(0xE3, 0xEF, 0xFF));
  p.drawText(QRect(112, 70, w - 120, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("票据套打与出纳管理"));
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawText(QRect(24, 140, w - 48, 60), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("在预印的支票、发票上按毫米位置精确打印，\n并管理票据记录与出纳账簿。"));
  p.setPen(QPen(QColor(0x8D, 0xB2, 0xE3), 1));
  p.drawRect(img.rect().adjusted(0, 0, -1, -1));
  return img;
}

// The question picture of the three-answer box.
QImage helpPicture() {
  QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(18, 16), 30);
  g.setColorAt(0, QColor(0x8C, 0xC4, 0xFF));
  g.setColorAt(1, QColor(0x1F, 0x5F, 0xC0));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x15, 0x42, 0x8B), 1.5));
  p.drawEllipse(QRectF(3, 3, 42, 42));
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(30);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(3, 3, 42, 42), Qt::AlignCenter, QStringLiteral("?"));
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
  ok = save(loginBackground(), bin.filePath("Login.png")) && ok;
  ok = save(aboutBackground(), bin.filePath("About.png")) && ok;
  ok = save(helpPicture(), bin.filePath("Help.png")) && ok;
  return ok ? 0 : 1;
}
