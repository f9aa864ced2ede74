#pragma once

#include <QString>
#include <QStringList>

namespace tq::test {

// Counts how often files are opened (by anyone in this process or another),
// through inotify: code that must leave a file alone shows here.
class OpenWatch {
public:
  explicit OpenWatch(const QStringList &paths);
  ~OpenWatch();
  OpenWatch(const OpenWatch &) = delete;
  OpenWatch &operator=(const OpenWatch &) = delete;

  // Opens seen since the watch began.
  int opens();

private:
  int fd_ = -1;
  int opens_ = 0;
};

} // namespace tq::test
