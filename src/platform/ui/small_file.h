#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tq {

// Reads the small text files the program keeps beside itself (Login.ini,
// Settings.ini), which may come from another machine: only a regular file
// is read (a FIFO, a device such as /dev/zero or a folder is refused, also
// behind a symlink), it is opened without blocking, and never more than
// asked is read. A data file the program holds is never opened.
class SmallFile {
public:
  // At most maxBytes from the start of the file; nullopt when it is
  // missing, unreadable or no regular file.
  static std::optional<QByteArray> readHead(const QString &path, qint64 maxBytes);
  // The whole file; nullopt as above, or when it is larger than maxBytes.
  static std::optional<QByteArray> readWhole(const QString &path, qint64 maxBytes);
};

} // namespace tq
