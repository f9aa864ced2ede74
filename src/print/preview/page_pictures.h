#pragma once

#include <QByteArray>
#include <QImage>

namespace tq {

// How the page file keeps pictures' pixels, and how it tells pictures
// apart.

// What tells a picture's pixels and shape apart from every other's: equal
// for two pictures drawn alike, whichever objects hold them; empty for a
// picture that carries more than its pixels (a colour space, texts).
QByteArray pictureContentKey(const QImage &image);
// What tells a picture's shape apart (its format, size, resolution and
// offset), with no look at its pixels.
QByteArray shapeKey(const QImage &image);
// The content key of a picture packed in two colours (packed by
// packTwoColours): apart from every key pictureContentKey makes.
QByteArray twoColourKey(const QImage &image, const QByteArray &packed);
// Whether two pictures would give the same content key, told by comparing
// them: quick for pictures that differ early (a record's own code beside
// the last one), where the key reads every pixel of both.
bool sameContent(const QImage &a, const QImage &b);
// A picture's pixels as the page file keeps them: its lines without their
// padding, a bit each in two colours, otherwise compressed.
QByteArray packedPixelsOf(const QImage &image);

// Pixels of 32 bits (size bytes, lines of width pixels) in at most two
// colours, a bit each; empty when they hold a third.
QByteArray packTwoColours(const char *data, qsizetype size, qsizetype width);
// Pixels compressed as qCompress packs them; empty when they cannot be.
QByteArray compressPixels(const char *data, qsizetype size);
// In two colours where the pixels allow, otherwise compressed.
QByteArray packPixels(const char *data, qsizetype size, int depth, qsizetype width);
// The pixels packPixels packed; empty when they cannot be read back.
QByteArray unpackPixels(const char *data, qsizetype size);

} // namespace tq
