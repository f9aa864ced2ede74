#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace tq {

// Decodes the first picture of an icon file held in memory, as Qt's icon
// reader gives it, for the forms our icons come in: a 32-bit picture with
// its mask, or a PNG. The program's icon is read before the login window is
// first painted, and Qt's reader is a plugin that is looked for and loaded
// first.
//
// Nothing (no image) for everything else: not an icon, another form, or
// bytes that end too soon. The caller then reads it with QImageReader.
std::optional<QImage> decodeIco(QByteArrayView bytes);

} // namespace tq
