#include "platform/db/journal_reader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace tq::db {

namespace {

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr quint32 kWalMagic = 0x377f0682;
constexpr quint32 kWalVersion = 3007000;
// SQLite's lock bytes, and the page that holds them (never journaled).
constexpr qint64 kPendingByte = 0x40000000;
// SQLite reads the first journal header only where this much of the
// journal lies (its smallest sector, whatever the header says).
constexpr qint64 kFirstSector = 512;

bool pow2(quint32 v) {
  return v != 0 && (v & (v - 1)) == 0;
}

quint32 le32(const unsigned char *p) {
  return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | quint32(p[0]);
}

// The bytes of page 1 a write transaction changes besides what it saves:
// the change counter and the version it is valid for. (The save's mark is
// not among them: a journal that puts back an earlier mark would make the
// set pass for that earlier save's.)
bool sameBesidesCounters(const unsigned char *a, const unsigned char *b, quint32 pageSize) {
  for (quint32 i = 0; i < pageSize; ++i) {
    if ((i >= 24 && i < 28) || (i >= 92 && i < 96))
      continue;
    if (a[i] != b[i])
      return false;
  }
  return true;
}

// Whether writing the images at `where` (page number → offset of the
// image in `from`) and sizing the file to `pages` pages would change it.
bool wouldChange(int from, const std::unordered_map<quint32, qint64> &where, quint32 pages, quint32 pageSize,
                 int file, qint64 fileSize) {
  if (fileSize != qint64(pages) * pageSize)
    return true;
  std::vector<unsigned char> image(pageSize), there(pageSize);
  for (const auto &[no, at] : where) {
    if (no > pages)
      continue;
    if (!readAt(from, image.data(), pageSize, at) ||
        !readAt(file, there.data(), pageSize, qint64(no - 1) * pageSize))
      return true;
    if (no == 1 ? !sameBesidesCounters(image.data(), there.data(), pageSize)
                : std::memcmp(image.data(), there.data(), pageSize) != 0)
      return true;
  }
  return false;
}

} // namespace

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

JournalRead readRollbackJournal(int journal, qint64 size, int file, qint64 fileSize, quint32 filePageSize) {
  JournalRead r;
  unsigned char h[28];
  if (size < kFirstSector || !readAt(journal, h, 28, 0) || std::memcmp(h, kJournalMagic, 8) != 0)
    return r; // SQLite plays nothing of it
  const quint32 sector = be32(h + 20);
  // A page size of 0 is played with the file's own.
  const quint32 pageSize = be32(h + 24) == 0 ? filePageSize : be32(h + 24);
  if (pageSize < 512 || pageSize > 65536 || !pow2(pageSize) || sector < 32 || sector > 65536 || !pow2(sector))
    return r; // SQLite refuses it as damaged and plays none of it
  r.plays = true;
  r.pageSize = pageSize;
  r.salt = be32(h + 12);
  r.originalPages = be32(h + 16);
  const quint32 pendingPage = quint32(kPendingByte / pageSize) + 1;
  const qint64 recordSize = qint64(pageSize) + 8;
  std::vector<unsigned char> page(pageSize + 4);
  std::unordered_map<quint32, qint64> last; // the image of each page that stays
  qint64 page1At = -1;
  qint64 header = 0;
  bool ended = false;
  for (bool first = true; !ended; first = false) {
    if (!first &&
        (header + sector > size || !readAt(journal, h, 28, header) || std::memcmp(h, kJournalMagic, 8) != 0))
      break;
    qint64 count = be32(h + 8);
    const quint32 init = be32(h + 12);
    qint64 at = header + sector;
    // A journal written without syncing says "to its end" (counted from the first header).
    if (count == 0xffffffff)
      count = (size - sector) / recordSize;
    for (qint64 i = 0; i < count; ++i, at += recordSize) {
      // A short, zero or damaged record ends the playing there.
      if (at + 4 + pageSize > size || !readAt(journal, page.data(), 4, at)) {
        ended = true;
        break;
      }
      const quint32 no = be32(page.data());
      if (no == 0 || no == pendingPage) {
        ended = true;
        break;
      }
      // A page past the original end is skipped unread.
      if (no > r.originalPages)
        continue;
      if (at + recordSize > size || !readAt(journal, page.data(), pageSize + 4, at + 4)) {
        ended = true;
        break;
      }
      quint32 sum = init;
      for (qint64 k = qint64(pageSize) - 200; k > 0; k -= 200)
        sum += page[size_t(k)];
      if (sum != be32(page.data() + pageSize)) {
        ended = true;
        break;
      }
      last[no] = at + 4;
      if (no == 1)
        page1At = at + 4;
    }
    // The next header starts at the next sector boundary.
    header = (at + sector - 1) / sector * sector;
  }
  if (page1At >= 0) {
    r.hasPage1 = readAt(journal, r.page1, sizeof r.page1, page1At);
  }
  r.changesNothing = !wouldChange(journal, last, r.originalPages, pageSize, file, fileSize);
  return r;
}

JournalRead readWal(int wal, qint64 size, int file, qint64 fileSize) {
  JournalRead r;
  unsigned char h[32];
  if (size < 32 || !readAt(wal, h, 32, 0))
    return r;
  const quint32 magic = be32(h);
  const quint32 pageSize = be32(h + 8);
  if ((magic & 0xFFFFFFFEu) != kWalMagic || !pow2(pageSize) || pageSize < 512 || pageSize > 65536 ||
      be32(h + 4) != kWalVersion)
    return r; // SQLite recovers nothing from it (or refuses to open the file)
  // The checksums are of the writer's byte order: bit 0 of the magic says big-endian.
  const bool big = (magic & 1) != 0;
  quint32 s1 = 0, s2 = 0;
  auto sum = [&](const unsigned char *p, qint64 n) {
    for (qint64 i = 0; i + 8 <= n; i += 8) {
      s1 += (big ? be32(p + i) : le32(p + i)) + s2;
      s2 += (big ? be32(p + i + 4) : le32(p + i + 4)) + s1;
    }
  };
  sum(h, 24);
  if (s1 != be32(h + 24) || s2 != be32(h + 28))
    return r;
  r.pageSize = pageSize;
  const qint64 frameSize = qint64(pageSize) + 24;
  std::vector<unsigned char> frame(static_cast<size_t>(frameSize));
  std::unordered_map<quint32, qint64> pending, committed;
  qint64 page1Pending = -1, page1At = -1;
  quint32 pages = 0;
  for (qint64 at = 32; at + frameSize <= size; at += frameSize) {
    if (!readAt(wal, frame.data(), frameSize, at) || std::memcmp(frame.data() + 8, h + 16, 8) != 0)
      break;
    const quint32 no = be32(frame.data());
    if (no == 0)
      break;
    sum(frame.data(), 8);
    sum(frame.data() + 24, pageSize);
    if (s1 != be32(frame.data() + 16) || s2 != be32(frame.data() + 20))
      break;
    pending[no] = at + 24;
    if (no == 1)
      page1Pending = at + 24;
    // Only what a commit frame closes is played.
    if (const quint32 commitPages = be32(frame.data() + 4); commitPages != 0) {
      for (const auto &[n, where] : pending)
        committed[n] = where;
      pending.clear();
      pages = commitPages;
      page1At = page1Pending;
      r.plays = true;
    }
  }
  if (!r.plays)
    return r;
  r.originalPages = pages;
  if (page1At >= 0)
    r.hasPage1 = readAt(wal, r.page1, sizeof r.page1, page1At);
  r.changesNothing = !wouldChange(wal, committed, pages, pageSize, file, fileSize);
  return r;
}

} // namespace tq::db
