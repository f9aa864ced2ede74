/*
 * Encodes images to GIF or JPEG bytes and decodes or paints such bytes again. Both encoders go
 * through encode, which looks up the Qt writer format by MIME type and answers any failure with an
 * empty array; painting goes through ArrayToPicture. No state is kept between calls.
 */
#include "elements/picture_code/cgdip.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace tq {

// The index counts within Qt's list of writable MIME types. A type may have several format names;
// the first is handed back, and format may be null.
int CGDIP::GetEncoderClsid(const QString &mimeType, QByteArray *format) {
  const QList<QByteArray> encoders = QImageWriter::supportedMimeTypes();
  for (int i = 0; i < encoders.size(); ++i) {
    if (QString::fromLatin1(encoders[i]).compare(mimeType, Qt::CaseInsensitive) != 0)
      continue;
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(encoders[i]);
    if (formats.isEmpty())
      continue;
    if (format)
      *format = formats.first();
    return i;
  }
  return -1;
}

QByteArray CGDIP::encode(const QImage &image, const QString &mimeType, int quality) {
  QByteArray format;
  if (image.isNull() || GetEncoderClsid(mimeType, &format) < 0)
    return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // A negative quality leaves the writer's default, as the GIF path does.
  if (quality >= 0)
    writer.setQuality(quality);
  // JPEG holds no alpha; a transparent picture is put on white.
  QImage opaque = image.hasAlphaChannel() ? QImage(image.size(), QImage::Format_RGB32) : image;
  if (image.hasAlphaChannel()) {
    opaque.fill(Qt::white);
    QPainter p(&opaque);
    p.drawImage(0, 0, image);
  }
  if (!writer.write(opaque))
    return {};
  return bytes;
}

QByteArray CGDIP::GetGifArrayForm24Dib(const QImage &Img) const {
  return encode(Img, QStringLiteral("Image/gif"), -1);
}

QByteArray CGDIP::GetJpgArrayForm24Dib(const QImage &Img, int &Quality) const {
  // Clamped in the caller's variable, so 150 comes back as 100.
  Quality = std::clamp(Quality, 0, 100);
  return encode(Img, QStringLiteral("Image/jpeg"), Quality);
}

bool CGDIP::ShowImageFormArray(const QByteArray &data, QPainter &hdc, int dstX, int dstY, int dstWidth,
                               int dstHeight) const {
  const QImage picture = ArrayToPicture(data);
  if (!picture.isNull()) {
    // Save and restore keep the smoothing hint from affecting the caller's later drawing.
    hdc.save();
    hdc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    hdc.drawImage(QRect(dstX, dstY, dstWidth, dstHeight), picture);
    hdc.restore();
  }
  return false;
}

QImage CGDIP::ArrayToPicture(const QByteArray &data) const {
  if (data.isEmpty())
    return {};
  return QImage::fromData(data);
}

} // namespace tq
