#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace tq::test {

// Reads barcodes and QR codes with zbarimg, an independent decoder. Each
// picture is enlarged (scale pixels per module) and framed in white first,
// as a printed symbol would be. Returns what zbarimg read, one entry per
// symbol found, in UTF-8.
QStringList zbarRead(const QList<QImage> &pictures, int scale = 4);
QString zbarReadOne(const QImage &picture, int scale = 4);
// Raw bytes of the one symbol zbarimg reads (binary payloads).
QByteArray zbarReadBytes(const QImage &picture, int scale = 4);

} // namespace tq::test
