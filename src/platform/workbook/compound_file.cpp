#include "platform/workbook/compound_file.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>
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
  return Error{Error::Code::Damaged, QStringLiteral("The workbook file is damaged: %1.").arg(why)};
}

quint16 u16(const char *p) {
  return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}
quint32 u32(const char *p) {
  return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

class Reader {
public:
  explicit Reader(const QByteArray &file) : file_(file) {}

  Error open() {
    const char *h = file_.constData();
    if (file_.size() < HeaderSize || std::memcmp(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
      return Error{Error::Code::NotAWorkbook, QStringLiteral("The file is not an Excel 97-2003 workbook.")};
    const quint16 major = u16(h + 0x1A);
    const quint16 shift = u16(h + 0x1E);
    if (u16(h + 0x1C) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        u16(h + 0x20) != 6)
      return damaged(QStringLiteral("its header is not valid"));
    sectorSize_ = 1 << shift;
    // A last sector cut short reads as padded with zeros.
    sectorCount_ = quint32((file_.size() - HeaderSize + sectorSize_ - 1) / sectorSize_);
    if (major == 4 && file_.size() < 4096)
      return damaged(QStringLiteral("it is cut short"));

    // The FAT: its sector numbers are in the header, then in the DIFAT chain.
    const quint32 fatSectors = u32(h + 0x2C);
    if (fatSectors == 0 || fatSectors > sectorCount_)
      return damaged(QStringLiteral("its sector table is missing"));
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
      fatList.push_back(u32(h + 0x4C + 4 * i));
    quint32 difat = u32(h + 0x44);
    const int perDifat = sectorSize_ / 4 - 1;
    for (quint32 steps = 0; fatList.size() < fatSectors; ++steps) {
      if (difat >= sectorCount_ || steps > sectorCount_)
        return damaged(QStringLiteral("its sector table is cut short"));
      const QByteArray s = sector(difat);
      for (int i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(s.constData() + 4 * i));
      difat = u32(s.constData() + 4 * perDifat);
    }
    for (quint32 f : fatList) {
      if (f >= sectorCount_)
        return damaged(QStringLiteral("its sector table lies outside the file"));
      const QByteArray s = sector(f);
      for (int i = 0; i < sectorSize_ / 4; ++i)
        fat_.push_back(u32(s.constData() + 4 * i));
    }

    if (Error e =
            chain(fat_, u32(h + 0x30), sectorCount_, directory_, [this](quint32 n) { return sector(n); }))
      return e;
    if (directory_.size() < DirEntrySize || quint8(directory_[0x42]) != 5)
      return damaged(QStringLiteral("its directory has no root"));

    // The mini stream (streams below the cut-off) and its own table.
    cutoff_ = u32(h + 0x38);
    QByteArray miniFat;
    if (u32(h + 0x3C) != EndOfChain && u32(h + 0x3C) != FreeSector) {
      if (Error e =
              chain(fat_, u32(h + 0x3C), sectorCount_, miniFat, [this](quint32 n) { return sector(n); }))
        return e;
      for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
        miniFat_.push_back(u32(miniFat.constData() + i));
    }
    const quint32 rootStart = u32(directory_.constData() + 0x74);
    if (rootStart != EndOfChain && rootStart != FreeSector) {
      if (Error e =
              chain(fat_, rootStart, sectorCount_, ministream_, [this](quint32 n) { return sector(n); }))
        return e;
    }
    return {};
  }

  // Streams directly below the root, by name.
  Error find(const QStringList &names, QByteArray &stream, QString *foundName) {
    const quint32 entries = quint32(directory_.size() / DirEntrySize);
    std::vector<bool> seen(entries, false);
    std::vector<quint32> stack{u32(entry(0) + 0x4C)};
    int best = -1;
    quint32 bestEntry = 0;
    while (!stack.empty()) {
      const quint32 id = stack.back();
      stack.pop_back();
      if (id == NoStream)
        continue;
      if (id >= entries || seen[id])
        return damaged(QStringLiteral("its directory is tangled"));
      seen[id] = true;
      const char *e = entry(id);
      stack.push_back(u32(e + 0x44));
      stack.push_back(u32(e + 0x48));
      const int nameBytes = u16(e + 0x40);
      if (quint8(e[0x42]) != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
        continue;
      QString name;
      for (int i = 0; i < nameBytes - 2; i += 2)
        name.append(QChar(u16(e + i)));
      const int rank = int(names.indexOf(name));
      if (rank >= 0 && (best < 0 || rank < best)) {
        best = rank;
        bestEntry = id;
      }
    }
    if (best < 0)
      return Error{Error::Code::NotAWorkbook, QStringLiteral("The file holds no Excel workbook.")};
    if (foundName)
      *foundName = names[best];

    const char *e = entry(bestEntry);
    const quint32 start = u32(e + 0x74);
    const quint32 size = u32(e + 0x78); // version 3 files leave the high half undefined
    if (size > quint32(file_.size()))
      return damaged(QStringLiteral("its workbook is larger than the file"));
    QByteArray bytes;
    // Read into one buffer of the stream's size (its last sector included),
    // not one that grows and is copied: a workbook may be hundreds of MB.
    bytes.reserve(qsizetype(size) + sectorSize_);
    if (size < cutoff_) {
      const quint32 miniSectors = quint32(ministream_.size() / 64);
      if (Error e2 = chain(
              miniFat_, start, miniSectors, bytes,
              [this](quint32 n) { return ministream_.mid(qsizetype(n) * 64, 64); }, size))
        return e2;
    } else if (Error e2 = chain(
                   fat_, start, sectorCount_, bytes, [this](quint32 n) { return sector(n); }, size)) {
      return e2;
    }
    if (quint32(bytes.size()) < size)
      return damaged(QStringLiteral("its workbook is cut short"));
    bytes.truncate(size);
    stream = std::move(bytes);
    return {};
  }

private:
  QByteArray sector(quint32 n) const {
    QByteArray s = file_.mid(HeaderSize + qsizetype(n) * sectorSize_, sectorSize_);
    s.resize(sectorSize_, '\0');
    return s;
  }
  const char *entry(quint32 id) const { return directory_.constData() + qsizetype(id) * DirEntrySize; }

  // Follows a chain through a table, appending each sector; stops at the
  // end of the chain or once limit bytes are read.
  template <typename Fetch>
  static Error chain(const std::vector<quint32> &table, quint32 start, quint32 count, QByteArray &out,
                     Fetch fetch, quint32 limit = 0xFFFFFFFF) {
    quint32 n = start;
    for (quint32 steps = 0; n != EndOfChain && quint32(out.size()) < limit; ++steps) {
      if (n >= count || n >= table.size() || steps >= count)
        return damaged(QStringLiteral("a sector chain leaves the file"));
      out += fetch(n);
      n = table[n];
    }
    return {};
  }

  const QByteArray &file_;
  int sectorSize_ = 512;
  quint32 sectorCount_ = 0;
  quint32 cutoff_ = 4096;
  std::vector<quint32> fat_;
  std::vector<quint32> miniFat_;
  QByteArray directory_;
  QByteArray ministream_;
};

} // namespace

Error CompoundFile::readStream(const QByteArray &file, const QStringList &names, QByteArray &stream,
                               QString *foundName) {
  stream.clear();
  Reader reader(file);
  if (Error e = reader.open())
    return e;
  return reader.find(names, stream, foundName);
}

Error CompoundFile::build(const QByteArray &stream, const QString &name, QByteArray &file) {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
  file.clear();
  GsfOutput *memory = gsf_output_memory_new();
  GsfOutfile *ole = gsf_outfile_msole_new(memory);
  bool ok = ole != nullptr;
  if (ok) {
    GsfOutput *child = gsf_outfile_new_child(ole, name.toUtf8().constData(), FALSE);
    ok = child != nullptr &&
         gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    if (child) {
      ok = gsf_output_close(child) && ok;
      g_object_unref(child);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok; // closes the memory output too
    g_object_unref(ole);
  }
  if (ok) {
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    file = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(memory)));
  }
  g_object_unref(memory);
  if (!ok || file.isEmpty())
    return Error{Error::Code::WriteFailed, QStringLiteral("The compound file could not be built.")};
  return {};
}

} // namespace tq::workbook
