#include "platform/db/journal_owner.h"

#include "platform/db/held_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tq::db {

namespace {

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// SQLite's lock bytes, and the page that holds them (never journaled).
constexpr qint64 kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr int kHeaderSize = 100;

quint32 be32(const unsigned char *p) {
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool readAt(int fd, void *buffer, qint64 n, qint64 at) {
  auto *b = static_cast<char *>(buffer);
  while (n > 0) {
    const ssize_t got = ::pread(fd, b, size_t(n), off_t(at));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    b += got;
    n -= got;
    at += got;
  }
  return true;
}

qint64 sizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

int openForReading(const QString &path) {
  // Non-blocking: a pipe at the name cannot hang the open.
  return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// A journal or WAL: SQLite takes no lock on either, so closing it drops none.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};
// The database file itself: closed only once no connection of this
// process has it open (closing it would drop SQLite's locks).
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0)
      HeldFiles::closeWhenFree(fd);
  }
};

// What of a file's header says whose it is.
struct Header {
  quint32 pageSize = 0;
  quint32 counter = 0; // the change counter, moved on by every write transaction
  quint32 identity = 0;
  quint32 appId = 0;
};

Header headerOf(const unsigned char *h) {
  Header r;
  const quint32 size = quint32(h[16]) << 8 | h[17];
  r.pageSize = size == 1 ? 65536 : size;
  r.counter = be32(h + 24);
  r.identity = be32(h + 60);
  r.appId = be32(h + 68);
  return r;
}

// Whether a writer of another copy holds the file's RESERVED lock: its
// journal is in use then, not left, and SQLite does not play it.
bool writerAtWork(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kReservedByte;
  fl.l_len = 1;
  while (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
    if (errno != EINTR)
      return false;
  return fl.l_type != F_UNLCK;
}

// The bytes of page 1 a write transaction changes besides what it saves:
// the change counter, the identity (given once) and the version the
// counter is valid for.
bool sameBesidesCounters(const unsigned char *a, const unsigned char *b, quint32 pageSize) {
  for (quint32 i = 0; i < pageSize; ++i) {
    if ((i >= 24 && i < 28) || (i >= 60 && i < 64) || (i >= 92 && i < 96))
      continue;
    if (a[i] != b[i])
      return false;
  }
  return true;
}

// A hot rollback journal, walked as SQLite's pager plays it: the pages it
// would write back, and whether doing so would change the file.
struct Rollback {
  bool plays = false; // SQLite would play it (and cut the file back)
  quint32 pageSize = 0;
  bool hasPage1 = false;
  unsigned char page1[kHeaderSize] = {};
  bool changesNothing = true;
};

Rollback readRollback(int journal, qint64 size, int file, qint64 fileSize) {
  Rollback r;
  unsigned char h[28];
  if (size < 28 || !readAt(journal, h, 28, 0) || std::memcmp(h, kJournalMagic, 8) != 0)
    return r; // SQLite plays nothing of it
  const quint32 sector = be32(h + 20), pageSize = be32(h + 24);
  const auto pow2 = [](quint32 v) { return (v & (v - 1)) == 0; };
  if (pageSize < 512 || pageSize > 65536 || !pow2(pageSize) || sector < 32 || sector > 65536 || !pow2(sector))
    return r; // SQLite refuses it as damaged and plays none of it
  r.plays = true;
  r.pageSize = pageSize;
  const quint32 originalPages = be32(h + 16);
  // Playing it first cuts the file back to the size it had.
  if (fileSize != qint64(originalPages) * pageSize)
    r.changesNothing = false;
  const quint32 pendingPage = quint32(kPendingByte / pageSize) + 1;
  const qint64 recordSize = qint64(pageSize) + 8;
  std::vector<unsigned char> page(pageSize + 4), there(pageSize);
  qint64 header = 0;
  for (bool first = true;; first = false) {
    if (!first &&
        (header + sector > size || !readAt(journal, h, 28, header) || std::memcmp(h, kJournalMagic, 8) != 0))
      break;
    qint64 count = be32(h + 8);
    const quint32 init = be32(h + 12);
    qint64 at = header + sector;
    // A journal written without syncing says "to its end".
    if (count == 0xffffffff)
      count = (size - at) / recordSize;
    for (qint64 i = 0; i < count; ++i, at += recordSize) {
      // A short, zero or damaged record ends the playing there.
      if (at + recordSize > size || !readAt(journal, page.data(), 4, at))
        return r;
      const quint32 no = be32(page.data());
      if (no == 0 || no == pendingPage || !readAt(journal, page.data(), pageSize + 4, at + 4))
        return r;
      quint32 sum = init;
      for (qint64 k = qint64(pageSize) - 200; k > 0; k -= 200)
        sum += page[size_t(k)];
      if (sum != be32(page.data() + pageSize))
        return r;
      if (no == 1 && !r.hasPage1) {
        r.hasPage1 = true;
        std::memcpy(r.page1, page.data(), kHeaderSize);
      }
      if (r.changesNothing && no <= originalPages) {
        const bool same = readAt(file, there.data(), pageSize, qint64(no - 1) * pageSize) &&
                          (no == 1 ? sameBesidesCounters(page.data(), there.data(), pageSize)
                                   : std::memcmp(page.data(), there.data(), pageSize) == 0);
        r.changesNothing = same;
      }
    }
    // The next header starts at the next sector boundary.
    header = (at + sector - 1) / sector * sector;
  }
  return r;
}

// Whether a hot journal whose image of page 1 is `j` is that of the file
// whose page 1 now begins with `f`: the same identity and mark, and a
// change counter the journal's transaction left as it was or moved on once.
bool ownPage1(const Header &j, const Header &f) {
  return j.identity == f.identity && j.appId == f.appId &&
         (f.counter == j.counter || f.counter == j.counter + 1);
}

QString rollbackTrouble(const QString &file, int fd, const unsigned char *head, qint64 fileSize) {
  const QString journalPath = file + QStringLiteral("-journal");
  Descriptor journal{openForReading(journalPath)};
  if (journal.fd < 0)
    return {};
  const qint64 size = sizeOf(journal.fd);
  unsigned char first = 0;
  // SQLite plays a journal only when its first byte is not 0 and no writer is at work.
  if (size <= 0 || !readAt(journal.fd, &first, 1, 0) || first == 0 || writerAtWork(fd))
    return {};
  const Header f = headerOf(head);
  const Rollback r = readRollback(journal.fd, size, fd, fileSize);
  if (!r.plays)
    return {};
  bool known = r.pageSize != f.pageSize;
  if (!known && r.hasPage1) {
    const Header j = headerOf(r.page1);
    if (j.identity != 0 && ownPage1(j, f))
      return {};
    known = (j.identity != 0 && j.identity != f.identity) || j.appId != f.appId;
  }
  // A journal that holds no image of page 1, or one from before the file
  // had its identity, is played only when it would change nothing.
  if (!known && r.changesNothing)
    return {};
  // A writer that began meanwhile uses the journal: it is not left.
  if (writerAtWork(fd) || !QFileInfo::exists(journalPath))
    return {};
  return strangeJournalMessage(journalPath, known);
}

QString walTrouble(const QString &file, const unsigned char *head) {
  // Only a file in WAL mode reads a WAL; a WAL beside a file that is not
  // is the lock's to refuse.
  if (head[18] != 2)
    return {};
  const QString walPath = file + QStringLiteral("-wal");
  Descriptor wal{openForReading(walPath)};
  if (wal.fd < 0)
    return {};
  const qint64 size = sizeOf(wal.fd);
  unsigned char h[32];
  if (size < 32 || !readAt(wal.fd, h, 32, 0) || (be32(h) & 0xFFFFFFFEu) != 0x377f0682u)
    return {};
  const Header f = headerOf(head);
  const quint32 pageSize = be32(h + 8);
  if (pageSize != f.pageSize)
    return strangeJournalMessage(walPath, true);
  // The last image of page 1 among the frames of the WAL's present run (its salts).
  const qint64 frameSize = qint64(pageSize) + 24;
  qint64 lastPage1 = -1;
  unsigned char frame[24];
  for (qint64 at = 32; at + frameSize <= size; at += frameSize) {
    if (!readAt(wal.fd, frame, 24, at) || std::memcmp(frame + 8, h + 16, 8) != 0)
      break;
    if (be32(frame) == 1)
      lastPage1 = at + 24;
  }
  unsigned char page1[kHeaderSize];
  if (lastPage1 < 0 || !readAt(wal.fd, page1, kHeaderSize, lastPage1))
    return {};
  const Header j = headerOf(page1);
  return j.identity == f.identity && j.appId == f.appId ? QString() : strangeJournalMessage(walPath, true);
}

} // namespace

namespace {

int userVersion(sqlite3 *h, int *value) {
  sqlite3_stmt *stmt = nullptr;
  int rc = sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    *value = sqlite3_column_int(stmt, 0);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

} // namespace

// Claimed and read again under the write lock, so that two copies opening
// it at once agree on one.
int giveIdentityIfNone(sqlite3 *h) {
  int id = 0;
  if (int rc = userVersion(h, &id); rc != SQLITE_OK || id != 0)
    return rc;
  int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK)
    return rc;
  rc = userVersion(h, &id);
  if (rc == SQLITE_OK && id == 0)
    rc = sqlite3_exec(
        h, QByteArray("PRAGMA user_version = " + QByteArray::number(newFileIdentity())).constData(), nullptr,
        nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(h))
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

int newFileIdentity() {
  int id = 0;
  while (id == 0)
    id = int(QRandomGenerator::system()->generate());
  return id;
}

QString strangeJournalMessage(const QString &journal, bool known) {
  const QString j = QDir::toNativeSeparators(journal);
  const QString fileName = QFileInfo(journal).fileName();
  const QString file = QDir::toNativeSeparators(QFileInfo(journal).absolutePath() + QLatin1Char('/') +
                                                fileName.left(fileName.lastIndexOf(QLatin1Char('-'))));
  if (known)
    return QStringLiteral("“%1”旁的日志文件“%2”是另一个文件留下的（其中记下的文件标识与此文件不同）。"
                          "打开时 SQLite 会把它写进此文件而损坏数据，因此没有打开，两个文件都保持原样。"
                          "请把“%2”移到别处后再打开。")
        .arg(file, j);
  return QStringLiteral(
             "“%1”旁有上次保存到一半时留下的日志文件“%2”，但无法确认它是此文件自己的"
             "（可能是原来在这个名字下的另一个文件留下的）。打开时 SQLite 会把它写进此文件而改动数据，"
             "因此没有打开，两个文件都保持原样。请不要删除这两个文件，先把它们一起复制一份，"
             "再请管理员查明这个日志属于哪个文件。")
      .arg(file, j);
}

QString strangeJournalTrouble(const QString &path) {
  const QString file = QFileInfo(path).canonicalFilePath();
  if (file.isEmpty())
    return {};
  // SQLite finds its journals beside the file the name leads to.
  if (!QFileInfo::exists(file + QStringLiteral("-journal")) &&
      !QFileInfo::exists(file + QStringLiteral("-wal")))
    return {};
  FileDescriptor fd{openForReading(file)};
  if (fd.fd < 0)
    return {};
  const qint64 fileSize = sizeOf(fd.fd);
  unsigned char head[kHeaderSize];
  // An empty file, or one too short for a header, has nothing to lose and
  // SQLite plays nothing into it.
  if (fileSize < kHeaderSize || !readAt(fd.fd, head, kHeaderSize, 0) ||
      std::memcmp(head, "SQLite format 3", 16) != 0)
    return {};
  if (QString why = rollbackTrouble(file, fd.fd, head, fileSize); !why.isEmpty())
    return why;
  return walTrouble(file, head);
}

} // namespace tq::db
