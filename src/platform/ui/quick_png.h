#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace tq {

// Decodes a PNG picture held in memory, the forms scanned pages come in:
// not interlaced, 8-bit grey, RGB, grey with alpha and RGBA, and grey and
// palette pictures of 1 to 8 bits. Scans are long runs of one colour that
// zlib inflates a byte at a time; this reads them several times faster and
// gives the same pixels as Qt's reader (same formats too).
//
// Nothing (no image) for everything else: not a PNG, another form, a
// picture larger than `maxPixels`, or damaged bytes (a wrong checksum, a
// short stream). The caller then reads it with QImageReader as usual.
std::optional<QImage> decodePng(QByteArrayView bytes, qint64 maxPixels = qint64(4) << 20);

// The same, made smaller to fit `room` (aspect kept) where it is larger:
// each pixel the mean of those it covers. Only the inflated rows and the
// small picture are held, never the picture at full size.
std::optional<QImage> decodePngToFit(QByteArrayView bytes, QSize room, qint64 maxPixels = qint64(4) << 20);

// Whether the bytes begin as a PNG file does.
bool looksLikePng(QByteArrayView bytes);

} // namespace tq
