#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QPainter;

namespace tq {

// Pictures to encoded bytes and back, for the print engine: every picture
// record is encoded as JPEG and drawn from those bytes.
class CGDIP {
public:
  // The picture as GIF bytes; empty when no GIF encoder is present.
  QByteArray GetGifArrayForm24Dib(const QImage &Img) const;
  // The picture as JPEG bytes at Quality, which is clamped to 0 ... 100 (and
  // written back clamped).
  QByteArray GetJpgArrayForm24Dib(const QImage &Img, int &Quality) const;
  // Draws encoded picture bytes stretched into the destination rectangle.
  // Always false; nothing reads it.
  bool ShowImageFormArray(const QByteArray &data, QPainter &hdc, int dstX, int dstY, int dstWidth,
                          int dstHeight) const;
  // Decodes picture bytes; a null image when they are no picture.
  QImage ArrayToPicture(const QByteArray &data) const;

  // Index of the encoder for a MIME type (matched without case) and its
  // format name; -1 when there is none.
  static int GetEncoderClsid(const QString &mimeType, QByteArray *format);

private:
  static QByteArray encode(const QImage &image, const QString &mimeType, int quality);
};

} // namespace tq
