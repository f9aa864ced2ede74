/*
 * Reads barcodes by writing each picture, enlarged and framed, as a PNG in a temporary directory
 * and passing all the paths to one zbarimg process. Its standard output comes back as text lines
 * or as raw bytes.
 */
#include "zbar_reader.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace tq::test {

namespace {

QByteArray run(const QList<QImage> &pictures, int scale) {
  QTemporaryDir dir;
  QStringList args{QStringLiteral("--raw"), QStringLiteral("-q")};
  int n = 0;
  for (const QImage &picture : pictures) {
    // The frame grows with the scale: at scale 4 a picture 21 pixels wide becomes 21 * 4 + 2 * 40
    // = 164 pixels.
    const int margin = 10 * scale;
    QImage framed(picture.width() * scale + 2 * margin, picture.height() * scale + 2 * margin,
                  QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(QRect(margin, margin, picture.width() * scale, picture.height() * scale), picture);
    painter.end();
    const QString file = dir.filePath(QStringLiteral("code%1.png").arg(n++));
    framed.save(file);
    args << file;
  }
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), args);
  zbar.waitForFinished(60000);
  return zbar.readAllStandardOutput();
}

} // namespace

QStringList zbarRead(const QList<QImage> &pictures, int scale) {
  QStringList lines = QString::fromUtf8(run(pictures, scale)).split(QLatin1Char('\n'));
  // Output that ends in a newline splits into a last empty entry, and no output at all into one
  // empty entry; both go here.
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

QString zbarReadOne(const QImage &picture, int scale) {
  return zbarRead({picture}, scale).join(QLatin1Char('\n'));
}

QByteArray zbarReadBytes(const QImage &picture, int scale) {
  QByteArray out = run({picture}, scale);
  if (out.endsWith('\n'))
    out.chop(1);
  return out;
}

} // namespace tq::test
