#pragma once

#include <QImage>

#include <cstdint>

namespace tq::mdlFakeBarCode {

// Turns a module matrix (one byte per module, 1 dark and 0 light, rows top
// to bottom at a stride of the width rounded up to a multiple of 4) into a
// picture of one pixel per module inside white margins. A null image when
// the picture would have no pixels.
QImage MatrixToPicture(const std::uint8_t *matrix, int width, int height, int left, int top, int right,
                       int bottom);

} // namespace tq::mdlFakeBarCode
