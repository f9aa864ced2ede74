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
  for (int y = 0; y < height; ++y) {
    const int py = y + top;
    if (py < 0 || py >= picture.height())
      continue;
    auto *line = reinterpret_cast<QRgb *>(picture.scanLine(py));
    const std::uint8_t *row = matrix + static_cast<long long>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const int px = x + left;
      if (px < 0 || px >= picture.width())
        continue;
      // The colour table of the module bytes: 0 white, 2 grey, the rest black.
      switch (row[x]) {
      case 0:
        line[px] = qRgb(255, 255, 255);
        break;
      case 2:
        line[px] = qRgb(128, 128, 128);
        break;
      default:
        line[px] = qRgb(0, 0, 0);
      }
    }
  }
  return picture;
}

} // namespace tq::mdlFakeBarCode
