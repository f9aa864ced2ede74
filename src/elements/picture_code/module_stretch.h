#pragma once

#include <QImage>
#include <QSize>

namespace tq {

// A code's symbol (one pixel per module, 32 bits) stretched over size
// pixel for pixel, each pixel picking the module under its centre as
// QPainter draws an image unsmoothed.
QImage stretchModules(const QImage &symbol, QSize size);
// Whether image is exactly what stretchModules makes of symbol at the
// image's size (its resolution aside, which the caller keeps), so that the
// symbol and the size alone give it back.
bool stretchesModules(const QImage &image, const QImage &symbol);

} // namespace tq
