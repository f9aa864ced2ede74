#include "support/rar4_writer.h"

namespace tq::test {

namespace {

void put16(QByteArray &b, quint16 v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray &b, quint32 v) {
  put16(b, quint16(v & 0xFFFF));
  put16(b, quint16(v >> 16));
}

// A block: its CRC is the low half of the CRC-32 of everything after the
// CRC field.
QByteArray block(const QByteArray &afterCrc) {
  QByteArray b;
  put16(b, quint16(Rar4Writer::crc32(afterCrc) & 0xFFFF));
  b += afterCrc;
  return b;
}

constexpr quint16 kLongBlock = 0x8000;
constexpr quint16 kEncrypted = 0x0004;
constexpr quint16 kFolder = 0x00E0;
constexpr quint16 kUnicodeName = 0x0200;
constexpr int kFileHeader = 32;
constexpr int kFixed = 7 + 13 + 7; // marker, main header, end block

} // namespace

quint32 Rar4Writer::crc32(const QByteArray &bytes) {
  static quint32 table[256] = {};
  if (!table[1])
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  quint32 c = 0xFFFFFFFFu;
  for (char ch : bytes)
    c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

Rar4Writer &Rar4Writer::add(const Entry &entry) {
  entries_ << entry;
  return *this;
}

int Rar4Writer::overhead(const QList<int> &nameBytes) {
  int n = kFixed;
  for (int b : nameBytes)
    n += kFileHeader + b;
  return n;
}

QByteArray Rar4Writer::bytes() const {
  QByteArray out("Rar!\x1A\x07\x00", 7);
  {
    QByteArray h;
    h.append(char(0x73));
    put16(h, 0);  // flags
    put16(h, 13); // header size
    put16(h, 0);
    put32(h, 0);
    out += block(h);
  }
  for (const Entry &e : entries_) {
    // A name outside ASCII goes as UTF-8 under the unicode flag (no zero
    // byte and no second, packed form after it).
    const QByteArray name = e.name.toUtf8();
    bool ascii = true;
    for (char c : name)
      ascii = ascii && quint8(c) < 0x80;
    const QByteArray &stored = name;
    quint16 flags = kLongBlock;
    if (!ascii)
      flags |= kUnicodeName;
    if (e.encrypted)
      flags |= kEncrypted;
    if (e.kind == Kind::Folder)
      flags |= kFolder;
    const QByteArray data = e.kind == Kind::Folder ? QByteArray() : e.data;
    // Unix host: the attributes are the file mode.
    quint32 mode = 0100644;
    if (e.kind == Kind::Folder)
      mode = 040755;
    else if (e.kind == Kind::Symlink)
      mode = 0120777;
    QByteArray h;
    h.append(char(0x74));
    put16(h, flags);
    put16(h, quint16(kFileHeader + stored.size()));
    put32(h, quint32(data.size())); // packed
    put32(h, quint32(data.size())); // unpacked
    h.append(char(3));              // Unix
    put32(h, crc32(data));
    put32(h, 0x5A210000u); // 2025-01-01 00:00, DOS form
    h.append(char(29));    // version needed
    h.append(char(0x30));  // stored
    put16(h, quint16(stored.size()));
    put32(h, mode);
    h += stored;
    out += block(h);
    out += data;
  }
  {
    QByteArray h;
    h.append(char(0x7B));
    put16(h, 0x4000);
    put16(h, 7);
    out += block(h);
  }
  return out;
}

} // namespace tq::test
