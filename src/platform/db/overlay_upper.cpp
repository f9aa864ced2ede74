#include "platform/db/overlay_upper.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace tq::db {

namespace {

// mountinfo writes space, tab, newline, backslash (and, in options, a
// comma) as a backslash and three octal digits.
QByteArray unescape(const QByteArray &field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int c = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok && c < 256) {
        out += char(c);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool under(const QByteArray &path, const QByteArray &mountPoint) {
  if (mountPoint == "/")
    return path.startsWith('/');
  return path == mountPoint || (path.startsWith(mountPoint) && path[mountPoint.size()] == '/');
}

} // namespace

bool isOverlay(unsigned long type) {
  return (type & 0xFFFFFFFFUL) == 0x794C7630UL;
}

QString overlayUpperPath(const QString &file) {
  QFile info(QStringLiteral("/proc/self/mountinfo"));
  if (!info.open(QIODevice::ReadOnly))
    return {};
  const QByteArray path = QFile::encodeName(file);
  // The mount that holds the file is the last one mounted on the longest
  // mount point above it.
  QByteArray mountPoint, root, type, options;
  qsizetype best = -1;
  // A machine has hundreds of mounts at most; the file is read whole once.
  const QList<QByteArray> lines = info.readAll().split('\n');
  for (const QByteArray &line : lines) {
    const QList<QByteArray> f = line.split(' ');
    const qsizetype dash = f.indexOf("-");
    if (f.size() < 10 || dash < 6 || dash + 3 >= f.size())
      continue;
    const QByteArray at = unescape(f[4]);
    if (!under(path, at) || at.size() < best)
      continue;
    best = at.size();
    mountPoint = at;
    root = unescape(f[3]);
    type = f[dash + 1];
    options = f[dash + 3];
  }
  if (type != "overlay")
    return {};
  QByteArray upper;
  for (const QByteArray &option : options.split(','))
    if (option.startsWith("upperdir="))
      upper = unescape(option.mid(9));
  if (upper.isEmpty() || !upper.startsWith('/'))
    return {};
  // The file's place below the mount, below the folder of the overlay the mount shows.
  QByteArray rest = path.mid(mountPoint == "/" ? 0 : mountPoint.size());
  if (root != "/")
    rest = root + rest;
  return QDir::cleanPath(QFile::decodeName(upper + rest));
}

} // namespace tq::db
