#include "platform/ui/cursor_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace tq {

std::optional<QCursor> loadCursorFile(const QString &path) {
  // A cursor is a few kilobytes; anything far larger is not one.
  constexpr qint64 kMaxBytes = 1 << 20;
  const QFileInfo info(path);
  if (!info.isFile() || info.size() < 22 || info.size() > kMaxBytes)
    return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  QByteArray bytes = file.readAll();
  const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
  // Header: reserved 0, type 2 (cursor), image count; the first entry holds
  // the hot spot where an icon keeps its planes and bit count.
  if (qFromLittleEndian<quint16>(d) != 0 || qFromLittleEndian<quint16>(d + 2) != 2 ||
      qFromLittleEndian<quint16>(d + 4) == 0)
    return std::nullopt;
  const int hotX = qFromLittleEndian<quint16>(d + 10);
  const int hotY = qFromLittleEndian<quint16>(d + 12);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "cur");
  const QImage image = reader.read();
  if (image.isNull())
    return std::nullopt;
  return QCursor(QPixmap::fromImage(image), std::min(hotX, image.width() - 1),
                 std::min(hotY, image.height() - 1));
}

} // namespace tq
