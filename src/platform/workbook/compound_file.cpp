/*
 * Reads one named stream out of an OLE2 compound file, and writes one stream into a new file
 * through libgsf. Reading goes through Reader: open() checks the header and loads the sector table
 * and the directory, and find() then walks that directory and follows the chosen stream's chain,
 * so open() must have succeeded first. Both build() overloads differ only in where the bytes go
 * and share writeCompound(). Failures come back as Error values, and the output buffers are
 * cleared at the start of a call so that they hold nothing stale after one.
 */
#include "platform/workbook/compound_file.h"

#include "platform/on_demand_library.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tq::workbook {

namespace {

constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderSize = 512;
constexpr int DirEntrySize = 128;

Error damaged(const QString &why) {
  return Error{Error::Code::Damaged, QStringLiteral("文件已损坏：%1。").arg(why)};
}

// Each byte passes through quint8 first: where char is signed, a byte of 0x80 or more would
// otherwise set all the higher bits. The bytes FE FF give 0xFFFE.
quint16 u16(const char *p) {
  return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}
// The high half is widened to quint32 before the shift, as a promoted int would overflow from
// 0x8000 on.
quint32 u32(const char *p) {
  return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

// Reads the file where its sectors lie, never all of it: only the tables,
// the directory and the one stream asked for are held.
class Reader {
public:
  explicit Reader(QFile &file) : file_(file), fileSize_(file.size()) {}

  Error open() {
    // A full header is needed before any field is looked at: the last one read below, the 109th
    // sector number at 0x4C, ends exactly at byte 512.
    if (fileSize_ < HeaderSize || !read(0, HeaderSize, header_))
      return Error{Error::Code::NotAWorkbook, QStringLiteral("文件不是 Excel 97-2003 工作簿。")};
    const char *h = header_.constData();
    if (std::memcmp(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
      return Error{Error::Code::NotAWorkbook, QStringLiteral("文件不是 Excel 97-2003 工作簿。")};
    const quint16 major = u16(h + 0x1A);
    const quint16 shift = u16(h + 0x1E);
    // The version fixes the sector size, 512 bytes for 3 and 4096 for 4. The 6 at 0x20 means mini
    // sectors of 64 bytes, a size that find() takes for granted.
    if (u16(h + 0x1C) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        u16(h + 0x20) != 6)
      return damaged(QStringLiteral("文件头无效"));
    sectorSize_ = 1 << shift;
    // A last sector cut short reads as padded with zeros.
    sectorCount_ = quint32((fileSize_ - HeaderSize + sectorSize_ - 1) / sectorSize_);
    if (major == 4 && fileSize_ < 4096)
      return damaged(QStringLiteral("文件不完整"));

    // The FAT: its sector numbers are in the header, then in the DIFAT chain.
    const quint32 fatSectors = u32(h + 0x2C);
    // A table cannot have more sectors than the file. This also bounds the memory reserved for
    // fat_ below.
    if (fatSectors == 0 || fatSectors > sectorCount_)
      return damaged(QStringLiteral("缺少扇区表"));
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
      fatList.push_back(u32(h + 0x4C + 4 * i));
    quint32 difat = u32(h + 0x44);
    const int perDifat = sectorSize_ / 4 - 1;
    // Each DIFAT sector holds perDifat numbers and then the number of the next such sector. With
    // 512-byte sectors, 300 table sectors come as 109 from the header, 127 from the first DIFAT
    // sector and 64 from the second. An end marker met too early is no valid sector number either
    // and gives the error.
    for (quint32 steps = 0; fatList.size() < fatSectors; ++steps) {
      if (difat >= sectorCount_ || steps > sectorCount_)
        return damaged(QStringLiteral("扇区表不完整"));
      QByteArray s;
      if (Error e = sector(difat, s))
        return e;
      for (int i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(s.constData() + 4 * i));
      difat = u32(s.constData() + 4 * perDifat);
    }
    fat_.reserve(fatList.size() * size_t(sectorSize_ / 4));
    // The order of fatList must be kept: the tables are joined end to end, so that fat_[n] is the
    // sector that follows sector n.
    for (quint32 f : fatList) {
      if (f >= sectorCount_)
        return damaged(QStringLiteral("扇区表在文件之外"));
      QByteArray s;
      if (Error e = sector(f, s))
        return e;
      for (int i = 0; i < sectorSize_ / 4; ++i)
        fat_.push_back(u32(s.constData() + 4 * i));
    }

    // Follows fat_, so it can run only once the whole table is loaded.
    if (Error e = bigChain(u32(h + 0x30), directory_))
      return e;
    // An empty chain gives an empty directory, so the size is tested before the type byte. Type 5
    // marks the root, and find() relies on entry 0 being there.
    if (directory_.size() < DirEntrySize || quint8(directory_[0x42]) != 5)
      return damaged(QStringLiteral("目录没有根"));
    cutoff_ = u32(h + 0x38);
    return {};
  }

  // Streams directly below the root, by name.
  Error find(const QStringList &names, QByteArray &stream, QString *foundName) {
    const quint32 entries = quint32(directory_.size() / DirEntrySize);
    // An entry met twice means that the links form a loop or join up; without this mark a damaged
    // directory could keep the walk going forever.
    std::vector<bool> seen(entries, false);
    // Starts at the root's child and follows only the two sibling links, never the child of
    // another storage, so a stream nested deeper is not found. The whole tree is walked, so its
    // sort order does not matter.
    std::vector<quint32> stack{u32(entry(0) + 0x4C)};
    int best = -1;
    quint32 bestEntry = 0;
    while (!stack.empty()) {
      const quint32 id = stack.back();
      stack.pop_back();
      // Must come before the range test, which would take the marker for a damaged link.
      if (id == NoStream)
        continue;
      if (id >= entries || seen[id])
        return damaged(QStringLiteral("目录结构混乱"));
      seen[id] = true;
      const char *e = entry(id);
      // The siblings are queued before the entry is judged, since a storage or an entry with a bad
      // name may still lead to the stream.
      stack.push_back(u32(e + 0x44));
      stack.push_back(u32(e + 0x48));
      const int nameBytes = u16(e + 0x40);
      // Type 2 is a stream. The length counts bytes including a two-byte terminator: "Workbook"
      // has 18, of which the loop below reads 16. The name field itself is 64 bytes long.
      if (quint8(e[0x42]) != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
        continue;
      QString name;
      for (int i = 0; i < nameBytes - 2; i += 2)
        name.append(QChar(u16(e + i)));
      const int rank = int(names.indexOf(name));
      // The caller's order decides, not the directory's: a name at position 0 replaces one at
      // position 1 whichever is met first. Of two entries with the same name the first met stays.
      if (rank >= 0 && (best < 0 || rank < best)) {
        best = rank;
        bestEntry = id;
      }
    }
    if (best < 0)
      return Error{Error::Code::NotAWorkbook, QStringLiteral("文件中没有 Excel 工作簿。")};
    // Set as soon as a name matches, so it may be filled even when reading the stream then fails.
    if (foundName)
      *foundName = names[best];

    const char *e = entry(bestEntry);
    const quint32 start = u32(e + 0x74);
    const quint32 size = u32(e + 0x78); // version 3 files leave the high half undefined
    if (qint64(size) > fileSize_)
      return damaged(QStringLiteral("工作簿比文件还大"));
    QByteArray bytes;
    if (size < cutoff_) {
      // The mini stream (streams below the cut-off) and its own table.
      QByteArray miniFat, ministream;
      std::vector<quint32> miniTable;
      const quint32 miniStart = u32(header_.constData() + 0x3C);
      // Either marker means that there is no mini table. It then stays empty, and follow() refuses
      // any mini sector number.
      if (miniStart != EndOfChain && miniStart != FreeSector) {
        if (Error e2 = bigChain(miniStart, miniFat))
          return e2;
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
          miniTable.push_back(u32(miniFat.constData() + i));
      }
      const quint32 rootStart = u32(directory_.constData() + 0x74);
      if (rootStart != EndOfChain && rootStart != FreeSector) {
        if (Error e2 = bigChain(rootStart, ministream))
          return e2;
      }
      const quint32 miniSectors = quint32(ministream.size() / 64);
      std::vector<quint32> sectors;
      // A stream of 200 bytes takes four mini sectors, 256 bytes, and is cut to size below.
      // follow() has checked each number against miniSectors, so the copies stay inside
      // ministream.
      if (Error e2 = follow(miniTable, start, miniSectors, size, 64, sectors))
        return e2;
      for (quint32 n : sectors)
        bytes += ministream.mid(qsizetype(n) * 64, 64);
    } else if (Error e2 = bigChain(start, bytes, size)) {
      return e2;
    }
    // follow() accepts a chain that ends early, so the missing bytes are noticed here.
    if (quint32(bytes.size()) < size)
      return damaged(QStringLiteral("工作簿不完整"));
    bytes.truncate(size);
    stream = std::move(bytes);
    return {};
  }

private:
  // length bytes at offset; what lies past the end of the file reads as
  // zeros.
  bool read(qint64 offset, qint64 length, char *to) const {
    std::memset(to, 0, size_t(length));
    if (offset >= fileSize_)
      return true;
    const qint64 want = std::min(length, fileSize_ - offset);
    // want never reaches past the end of the file, so a short count is a real read failure. The
    // caller's file position is moved.
    return file_.seek(offset) && file_.read(to, want) == want;
  }
  bool read(qint64 offset, qint64 length, QByteArray &out) const {
    out.resize(length);
    return read(offset, length, out.data());
  }
  Error sector(quint32 n, QByteArray &out) const {
    if (!read(HeaderSize + qint64(n) * sectorSize_, sectorSize_, out))
      return damaged(QStringLiteral("无法读取"));
    return {};
  }
  // The id must be below the number of entries; callers check it first.
  const char *entry(quint32 id) const { return directory_.constData() + qsizetype(id) * DirEntrySize; }

  // The sectors of a chain through a table, up to its end or to limit
  // bytes of unit-sized sectors.
  static Error follow(const std::vector<quint32> &table, quint32 start, quint32 count, quint32 limit,
                      int unit, std::vector<quint32> &sectors) {
    quint32 n = start;
    // A chain longer than the number of sectors must loop, so steps ends it: a sector that points
    // to itself among 10 fails after 10 steps. The table may cover fewer sectors than the file
    // has, hence the separate test against its size.
    for (quint32 steps = 0; n != EndOfChain && qint64(sectors.size()) * unit < qint64(limit); ++steps) {
      if (n >= count || n >= table.size() || steps >= count)
        return damaged(QStringLiteral("扇区链超出文件"));
      sectors.push_back(n);
      n = table[n];
    }
    return {};
  }

  // A chain of the file's own sectors, read into one buffer of its size,
  // each run of consecutive sectors at once: a workbook may be hundreds of
  // MB.
  Error bigChain(quint32 start, QByteArray &out, quint32 limit = 0xFFFFFFFF) const {
    std::vector<quint32> sectors;
    if (Error e = follow(fat_, start, sectorCount_, limit, sectorSize_, sectors))
      return e;
    out.resize(qsizetype(sectors.size()) * sectorSize_);
    // Sectors 7, 8, 9, 20 take two reads: three sectors to the start of out, then one behind them.
    for (size_t i = 0; i < sectors.size();) {
      size_t run = 1;
      while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run)
        ++run;
      if (!read(HeaderSize + qint64(sectors[i]) * sectorSize_, qint64(run) * sectorSize_,
                out.data() + qsizetype(i) * sectorSize_))
        return damaged(QStringLiteral("无法读取"));
      i += run;
    }
    return {};
  }

  // Borrowed from the caller; it must stay open for as long as the reader is used.
  QFile &file_;
  const qint64 fileSize_;
  QByteArray header_;
  int sectorSize_ = 512;
  quint32 sectorCount_ = 0;
  quint32 cutoff_ = 4096;
  std::vector<quint32> fat_;
  QByteArray directory_;
};

} // namespace

Error CompoundFile::readStream(QFile &file, const QStringList &names, QByteArray &stream,
                               QString *foundName) {
  stream.clear();
  Reader reader(file);
  if (Error e = reader.open())
    return e;
  return reader.find(names, stream, foundName);
}

namespace {

// A workbook not made, and why where it can be told: the writer's library
// missing, or lacking functions, is named with the package that brings it.
Error notBuilt() {
  if (const QString trouble = platform::onDemandTrouble(
          CompoundFile::kLibrary, QStringLiteral("生成 Excel 文件"), QStringLiteral("libgsf-1-114"));
      !trouble.isEmpty())
    return Error{Error::Code::WriteFailed, trouble};
  return Error{Error::Code::WriteFailed, QStringLiteral("无法生成复合文档。")};
}

// Writes the compound file of one stream into out (which it closes).
bool writeCompound(const QByteArray &stream, const QString &name, GsfOutput *out) {
  // The library is initialised once per process, even when several threads write at the same time.
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
  GsfOutfile *ole = gsf_outfile_msole_new(out);
  bool ok = ole != nullptr;
  if (ok) {
    GsfOutput *child = gsf_outfile_new_child(ole, name.toUtf8().constData(), FALSE);
    ok = child != nullptr &&
         gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    if (child) {
      // The close stands before ok so that it runs after a failed write too. The child is closed
      // before its container.
      ok = gsf_output_close(child) && ok;
      g_object_unref(child);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok; // closes out too
    g_object_unref(ole);
  }
  return ok;
}

} // namespace

Error CompoundFile::build(const QByteArray &stream, const QString &name, QByteArray &file) {
  file.clear();
  GsfOutput *memory = gsf_output_memory_new();
  if (writeCompound(stream, name, memory)) {
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    // Copies the bytes, which belong to memory and go with it.
    file = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(memory)));
  }
  g_object_unref(memory);
  if (file.isEmpty())
    return notBuilt();
  return {};
}

Error CompoundFile::build(const QByteArray &stream, const QString &name, int fd) {
  // Closing the FILE closes its descriptor, so it gets a duplicate and the caller's fd stays open.
  // The two share one file position.
  const int own = ::dup(fd);
  if (own < 0)
    return notBuilt();
  // Unlike fopen, fdopen does not truncate for this mode; the file keeps the length the caller
  // left it.
  FILE *f = ::fdopen(own, "w+b");
  if (!f) {
    ::close(own);
    return notBuilt();
  }
  GsfOutput *out = gsf_output_stdio_new_FILE("workbook", f, FALSE);
  if (!out)
    std::fclose(f); // taken over only by an output made
  const bool ok = out && writeCompound(stream, name, out);
  if (out)
    g_object_unref(out);
  // Told after the calls: the functions the library lacks are known then.
  return ok ? Error{} : notBuilt();
}

} // namespace tq::workbook
