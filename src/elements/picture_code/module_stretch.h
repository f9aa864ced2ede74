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
// Line y of what stretchModules makes of symbol over size, into line (size's
// width pixels); false where stretchModules would make nothing.
bool stretchModulesLine(const QImage &symbol, QSize size, int y, QRgb *line);
// The symbol's line that line y of its stretch over height lines takes.
int moduleRowOf(const QImage &symbol, int height, int y);
// Whether stretchModules makes the same pixels of a and of b over size.
bool sameStretch(const QImage &a, const QImage &b, QSize size);

} // namespace tq
