/*
 * Both readers go through readUpTo, which opens, checks and reads the file and reports the size
 * fstat saw; only readWhole acts on that size.
 */
#include "platform/ui/small_file.h"

#include "platform/db/held_files.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tq {

namespace {

// Reads up to `limit` bytes; *size gets the file's size.
std::optional<QByteArray> readUpTo(const QString &path, qint64 limit, qint64 *size) {
  if (path.isEmpty() || limit < 0 || db::HeldFiles::isHeld(path))
    return std::nullopt;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return std::nullopt;
  struct stat st {};
  // Tested on the open descriptor, so the file checked is the file read even if the path is
  // replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  *size = qint64(st.st_size);
  QByteArray bytes(qsizetype(std::min<qint64>(limit, *size)), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break; // shrunk while read
    done += n;
  }
  ::close(fd);
  // The buffer began uninitialized, so whatever an early end or a read error left unfilled must
  // go.
  bytes.truncate(done);
  return bytes;
}

} // namespace

std::optional<QByteArray> SmallFile::readHead(const QString &path, qint64 maxBytes) {
  qint64 size = 0;
  return readUpTo(path, maxBytes, &size);
}

std::optional<QByteArray> SmallFile::readWhole(const QString &path, qint64 maxBytes) {
  qint64 size = 0;
  auto bytes = readUpTo(path, maxBytes, &size);
  // With maxBytes 4, a 10-byte file gives 4 bytes but size 10 and is refused; one of exactly 4
  // passes.
  if (bytes && size > maxBytes)
    return std::nullopt;
  return bytes;
}

} // namespace tq
