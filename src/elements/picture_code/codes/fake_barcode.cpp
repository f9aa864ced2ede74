#include "elements/picture_code/codes/fake_barcode.h"

namespace tq::mdlFakeBarCode {

QImage MatrixToPicture(const std::uint8_t *matrix, int width, int height, int left, int top, int right,
                       int bottom) {
  const long long totalWidth = static_cast<long long>(width) + left + right;
  const long long totalHeight = static_cast<long long>(height) + top + bottom;
  if (!matrix || width <= 0 || height <= 0 || totalWidth <= 0 || totalHeight <= 0 || totalWidth > 32767 ||
      totalHeight > 32767)
    return {};
  QImage picture(static_cast<int>(totalWidth), static_cast<int>(totalHeight), QImage::Format_RGB32);
  if (picture.isNull())
    return {};
  picture.fill(Qt::white);
  const int stride = (width + 3) / 4 * 4;
  // The rows and columns that land inside the picture (a negative margin
  // cuts modules off), worked out once rather than per module.
  const int firstY = qMax(0, -top), endY = qMin(height, picture.height() - top);
  const int firstX = qMax(0, -left), endX = qMin(width, picture.width() - left);
  for (int y = firstY; y < endY; ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y + top));
    const std::uint8_t *row = matrix + static_cast<long long>(y) * stride;
    for (int x = firstX; x < endX; ++x) {
      // The colour table of the module bytes: 0 white, 2 grey, the rest black.
      const std::uint8_t m = row[x];
      line[x + left] = m == 0 ? qRgb(255, 255, 255) : m == 2 ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
    }
  }
  return picture;
}

} // namespace tq::mdlFakeBarCode
