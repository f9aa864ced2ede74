/*
 * Puts an inotify watch on the given paths and adds up their open events when asked.
 */
#include "support/open_watch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace tq::test {

OpenWatch::OpenWatch(const QStringList &paths) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  for (const QString &p : paths)
    inotify_add_watch(fd_, QFile::encodeName(p).constData(), IN_OPEN);
}

OpenWatch::~OpenWatch() {
  if (fd_ >= 0)
    ::close(fd_);
}

int OpenWatch::opens() {
  alignas(inotify_event) char buffer[4096];
  ssize_t n;
  // The descriptor does not block, so the loop ends once no event is waiting; the total carries
  // over between calls.
  while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
    for (char *p = buffer; p < buffer + n;) {
      const auto *e = reinterpret_cast<const inotify_event *>(p);
      if (e->mask & IN_OPEN)
        ++opens_;
      // Records vary in length: e->len bytes of name follow the fixed part.
      p += sizeof(inotify_event) + e->len;
    }
  return opens_;
}

} // namespace tq::test
