// A rollback journal or a WAL beside a set is read by the program before
// SQLite opens the set, to tell whether SQLite would change the set by
// playing it. Each input builds a journal or WAL of any shape (header
// fields, records of the set's own pages, of another set's, damaged or
// cut short, checksums right or wrong, two images of page 1) beside a
// small set; the reader's verdict (would change the set, or not) is then
// compared with what SQLite does when it opens a scratch copy of the pair.
// The reader never changes either file.
#include "platform/db/journal_owner.h"
#include "platform/db/journal_reader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPage = 4096;

struct Input {
  const uint8_t *p;
  size_t n;
  uint32_t byte() {
    if (n == 0)
      return 0;
    --n;
    return *p++;
  }
  uint32_t word() { return byte() << 24 | byte() << 16 | byte() << 8 | byte(); }
  uint32_t pick(uint32_t count) { return byte() % count; }
};

void put32(QByteArray &b, quint32 v) {
  for (int s = 24; s >= 0; s -= 8)
    b.append(char((v >> s) & 0xff));
}
void put32le(QByteArray &b, quint32 v) {
  for (int s = 0; s <= 24; s += 8)
    b.append(char((v >> s) & 0xff));
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray makeSet(const QString &path, const char *fill, int mark) {
  sqlite3 *h = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &h);
  const QByteArray sql =
      "PRAGMA application_id = 1414607159; PRAGMA user_version = " + QByteArray::number(mark) +
      "; CREATE TABLE t (v TEXT); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM c WHERE i < 12) INSERT INTO t SELECT printf('%.600c', '" +
      fill + "') FROM c;";
  sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
  sqlite3_close(h);
  return readAll(path);
}

struct Sets {
  QTemporaryDir dir;
  QByteArray own, other;
  Sets() {
    own = makeSet(dir.filePath(QStringLiteral("own")), "a", 0x1234567);
    other = makeSet(dir.filePath(QStringLiteral("other")), "b", 0x7654321);
  }
};

// An image of a page: the set's own, the other set's, the own one with a
// byte changed, or zeros.
QByteArray image(Input &in, const Sets &s, quint32 no, int pageSize) {
  const qint64 k = no == 0 ? 0 : qint64(no) - 1;
  const auto pageOf = [&](const QByteArray &set) {
    return k < set.size() / kPage ? set.mid(int(k) * kPage, pageSize) : QByteArray();
  };
  QByteArray page;
  switch (in.pick(4)) {
  case 0:
    page = pageOf(s.own);
    break;
  case 1:
    page = pageOf(s.other);
    break;
  case 2:
    page = pageOf(s.own);
    if (!page.isEmpty())
      page[int(in.word() % uint32_t(page.size()))] = char(in.byte());
    break;
  default:
    break;
  }
  page.append(QByteArray(pageSize - page.size(), '\0'));
  return page;
}

quint32 pageNumber(Input &in, quint32 pages) {
  switch (in.pick(6)) {
  case 0:
    return 1;
  case 1:
    return 2 + in.pick(pages);
  case 2:
    return pages + 1 + in.pick(2);
  case 3:
    return 0;
  case 4:
    return in.word();
  default:
    return 1 + in.pick(pages);
  }
}

QByteArray rollbackJournal(Input &in, const Sets &s) {
  const quint32 pages = quint32(s.own.size() / kPage);
  static const quint32 pageSizes[] = {4096, 0, 1024, 8192, 4096, 4096};
  const quint32 pageSizeField = in.pick(8) == 7 ? in.word() : pageSizes[in.pick(6)];
  const int pageSize = pageSizeField == 0 ? kPage : int(pageSizeField);
  static const quint32 sectors[] = {512, 4096, 32, 1000, 512};
  const quint32 sector = sectors[in.pick(5)];
  const quint32 salt = in.word();
  quint32 original = pages;
  switch (in.pick(6)) {
  case 1:
    original = 0;
    break;
  case 2:
    original = pages - 1;
    break;
  case 3:
    original = pages + 1;
    break;
  case 4:
    original = 0xFFFFFFF0u;
    break;
  default:
    break;
  }
  const bool plausible = pageSize >= 512 && pageSize <= 65536 && sector >= 32 && sector <= 65536;
  QByteArray j;
  const int segments = 1 + int(in.pick(2));
  for (int seg = 0; seg < segments; ++seg) {
    const int records = int(in.pick(6));
    quint32 nRec = quint32(records);
    switch (in.pick(5)) {
    case 1:
      nRec = 0;
      break;
    case 2:
      nRec = 0xffffffff;
      break;
    case 3:
      nRec = quint32(records + 1);
      break;
    default:
      break;
    }
    j.append("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    put32(j, nRec);
    put32(j, salt);
    put32(j, original);
    put32(j, sector);
    put32(j, pageSizeField);
    if (plausible)
      j.append(QByteArray(int(sector) - 28, '\0'));
    for (int r = 0; plausible && r < records; ++r) {
      const quint32 no = pageNumber(in, pages);
      const QByteArray page = image(in, s, no, pageSize);
      put32(j, no);
      j.append(page);
      quint32 sum = salt;
      for (int k = pageSize - 200; k > 0; k -= 200)
        sum += quint8(page.at(k));
      put32(j, in.pick(8) == 0 ? sum + 1 : sum);
    }
    if (plausible && j.size() % int(sector) != 0)
      j.append(QByteArray(int(sector) - j.size() % int(sector), '\0'));
  }
  switch (in.pick(4)) {
  case 1: // cut short
    j.chop(int(in.word() % uint32_t(j.size() + 1)));
    break;
  case 2:
    if (j.size() < 4096)
      j.append(QByteArray(4096 - j.size(), '\0'));
    break;
  default:
    break;
  }
  return j;
}

QByteArray wal(Input &in, const Sets &s) {
  const quint32 pages = quint32(s.own.size() / kPage);
  const bool big = in.pick(2) == 1;
  const quint32 pageSize = in.pick(6) == 0 ? 1024 : kPage;
  QByteArray h;
  put32(h, 0x377f0682u | (big ? 1 : 0));
  put32(h, in.pick(8) == 0 ? in.word() : 3007000);
  put32(h, pageSize);
  put32(h, in.word());
  const quint32 salt1 = in.word(), salt2 = in.word();
  put32(h, salt1);
  put32(h, salt2);
  quint32 s1 = 0, s2 = 0;
  auto sum = [&](const QByteArray &b, int from, int n) {
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + from;
    for (int i = 0; i + 8 <= n; i += 8) {
      const auto w = [&](int o) {
        return big ? tq::db::be32(p + o)
                   : quint32(p[o]) | quint32(p[o + 1]) << 8 | quint32(p[o + 2]) << 16 |
                         quint32(p[o + 3]) << 24;
      };
      s1 += w(i) + s2;
      s2 += w(i + 4) + s1;
    }
  };
  sum(h, 0, 24);
  put32(h, in.pick(10) == 0 ? s1 + 1 : s1);
  put32(h, s2);
  const int frames = int(in.pick(7));
  for (int f = 0; f < frames; ++f) {
    const quint32 no = pageNumber(in, pages);
    quint32 commit = 0;
    switch (in.pick(4)) {
    case 1:
      commit = pages;
      break;
    case 2:
      commit = pages + 1 - in.pick(3);
      break;
    default:
      break;
    }
    QByteArray frame;
    put32(frame, no);
    put32(frame, commit);
    put32(frame, in.pick(10) == 0 ? salt1 + 1 : salt1);
    put32(frame, salt2);
    const QByteArray page = image(in, s, no, int(pageSize));
    const quint32 k1 = s1, k2 = s2;
    sum(frame, 0, 8);
    sum(page, 0, int(pageSize));
    if (in.pick(10) == 0) {
      s1 = k1;
      s2 = k2 + 1;
    }
    put32(frame, s1);
    put32(frame, s2);
    h.append(frame).append(page);
  }
  (void)put32le;
  return h;
}

// Whether `after` differs from `before` besides the bytes of page 1 that
// playing moves on without changing anything saved.
bool changed(const QByteArray &before, const QString &afterPath, bool wal) {
  struct stat st {};
  if (::stat(QFile::encodeName(afterPath).constData(), &st) != 0 || qint64(st.st_size) != before.size())
    return true;
  const QByteArray after = readAll(afterPath);
  for (int i = 0; i < before.size(); ++i) {
    if ((i >= 24 && i < 28) || (i >= 92 && i < 96) || (wal && (i == 18 || i == 19)))
      continue;
    if (before[i] != after[i])
      return true;
  }
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Sets sets;
  Input in{data, size};
  const bool isWal = in.pick(3) == 0;
  QByteArray file = sets.own;
  if (isWal) {
    file[18] = 2;
    file[19] = 2;
  }
  const QByteArray journal = isWal ? wal(in, sets) : rollbackJournal(in, sets);
  const char *suffix = isWal ? "-wal" : "-journal";

  // The reader, on one copy of the pair.
  const QString path = sets.dir.filePath(QStringLiteral("set.P17"));
  QFile::remove(path + QLatin1String(suffix));
  if (!writeAll(path, file) || !writeAll(path + QLatin1String(suffix), journal))
    return 0;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  const int jfd = ::open(QFile::encodeName(path + QLatin1String(suffix)).constData(), O_RDONLY);
  const tq::db::JournalRead r =
      isWal ? tq::db::readWal(jfd, journal.size(), fd, file.size())
            : tq::db::readRollbackJournal(jfd, journal.size(), fd, file.size(), kPage);
  ::close(jfd);
  ::close(fd);
  const bool hot = isWal || (!journal.isEmpty() && journal.at(0) != 0);
  const bool readerChanges = hot && r.plays && !r.changesNothing;
  (void)tq::db::judgeJournals(path);
  if (readAll(path) != file || readAll(path + QLatin1String(suffix)) != journal) {
    std::fprintf(stderr, "the reader changed a file\n");
    std::abort();
  }

  // SQLite, on another.
  const QString scratch = sets.dir.filePath(QStringLiteral("scratch.P17"));
  for (const char *s : {"", "-journal", "-wal", "-shm"})
    QFile::remove(scratch + QLatin1String(s));
  if (!writeAll(scratch, file) || !writeAll(scratch + QLatin1String(suffix), journal))
    return 0;
  sqlite3 *h = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(scratch).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && isWal)
    rc = sqlite3_exec(h, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  const bool sqliteChanged = changed(file, scratch, isWal);
  // Where SQLite fails (a journal it cannot play, a file it cannot grow),
  // the reader may have judged that playing would change the file: neither opens it.
  // A WAL whose page 1 no longer says WAL: SQLite leaves the file, where the
  // reader, stricter, takes it as a change (the set is then not opened).
  const bool notWalAnyMore = isWal && r.hasPage1 && (r.page1[18] != 2 || r.page1[19] != 2);
  if (readerChanges != sqliteChanged && !(readerChanges && (rc != SQLITE_OK || notWalAnyMore))) {
    std::fprintf(stderr, "the reader says the %s %s the file; SQLite %s it\n", isWal ? "WAL" : "journal",
                 readerChanges ? "changes" : "does not change", sqliteChanged ? "changed" : "did not change");
    std::abort();
  }
  // The page 1 the reader judges is the one SQLite leaves.
  if (sqliteChanged && r.hasPage1) {
    QFile f(scratch);
    const QByteArray after = f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
    for (int i = 0; i < 100 && after.size() >= 100; ++i) {
      if ((i >= 24 && i < 28) || (i >= 92 && i < 96) || (isWal && (i == 18 || i == 19)))
        continue;
      if (quint8(after[i]) != r.page1[i]) {
        std::fprintf(stderr, "SQLite leaves another page 1 than the reader judged (byte %d)\n", i);
        std::abort();
      }
    }
  }
  return 0;
}
