#include "support/jet_like_file.h"

#include <QRandomGenerator>

namespace tq::test {

namespace {

constexpr int kPage = 4096;

void put16(QByteArray &b, int at, quint16 v) {
  b[at] = char(v & 0xff);
  b[at + 1] = char(v >> 8);
}

void put32(QByteArray &b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = char((v >> (8 * i)) & 0xff);
}

} // namespace

QByteArray damagedJetLikeFile(quint32 seed) {
  QRandomGenerator rng(seed);
  const int pages = 3 + int(rng.bounded(14));
  QByteArray b(pages * kPage, '\0');
  for (int i = 0; i < b.size(); ++i)
    b[i] = char(rng.bounded(256));

  // The header page: magic, engine name, Jet 4.
  QByteArray head = QByteArrayLiteral("\x00\x01\x00\x00Standard Jet DB");
  head.append('\0');
  b.replace(0, head.size(), head);
  put32(b, 0x14, 1);

  // Page 2 holds the catalog's table definition in a Jet file; the others
  // are data, table, index and usage-map pages.
  for (int p = 1; p < pages; ++p) {
    const int at = p * kPage;
    const char type = p == 2 ? 0x02 : char(1 + rng.bounded(5));
    b[at] = type;
    b[at + 1] = 0x01;
    if (type == 0x02) {
      put32(b, at + 8, quint32(rng.bounded(kPage)));       // definition length
      put32(b, at + 16, quint32(rng.bounded(64)));         // rows
      put16(b, at + 45, quint16(1 + rng.bounded(20)));     // columns
      put16(b, at + 47, quint16(rng.bounded(4)));          // indexes
      put32(b, at + 51, quint32(rng.bounded(4)));          // real indexes
      put32(b, at + 55, quint32(rng.bounded(pages) << 8)); // usage map
    } else if (type == 0x01) {
      put16(b, at + 2, quint16(rng.bounded(kPage))); // free space
      put32(b, at + 4, 2);                           // owning table
      put16(b, at + 12, quint16(rng.bounded(40)));   // rows on the page
    }
  }

  // The damage.
  switch (rng.bounded(3)) {
  case 0: // bit flips
    for (int i = 0, n = 1 + int(rng.bounded(64)); i < n; ++i) {
      const int at = kPage + int(rng.bounded(b.size() - kPage));
      b[at] = char(b[at] ^ (1 << rng.bounded(8)));
    }
    break;
  case 1: // cut short
    b.truncate(kPage + int(rng.bounded(b.size() - kPage)));
    break;
  default: // holes of zeros or of 0xff
    for (int i = 0, n = 1 + int(rng.bounded(4)); i < n; ++i) {
      const int at = kPage + int(rng.bounded(b.size() - kPage));
      const int len = std::min(int(b.size()) - at, 1 + int(rng.bounded(2 * kPage)));
      b.replace(at, len, QByteArray(len, rng.bounded(2) ? '\xff' : '\0'));
    }
  }
  return b;
}

} // namespace tq::test
