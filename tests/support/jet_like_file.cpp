/*
 * Builds small database files in memory from 4096-byte pages, and damaged variants of them.
 * Low-level helpers encode numbers and text; rows, usage maps, data pages and table definitions
 * are made from those, and the two sound-file builders join the pages in order. A page does not
 * carry its own number: its place in the joined bytes is its number, so the owners, usage maps and
 * catalog ids written into other pages must agree with that order. The damaging function works on
 * the finished sound file and depends only on its seed.
 */
#include "support/jet_like_file.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace tq::test {

namespace {

constexpr int kPage = 4096;

// Low byte first: 0x0102 becomes 02 01. Bits above the sixteenth are dropped.
QByteArray u16(int v) {
  const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
  return QByteArray(b, 2);
}

QByteArray u32(quint32 v) {
  return u16(int(v & 0xffff)) + u16(int(v >> 16));
}

// Overwrites in place. The bytes must end within the page, otherwise the page would grow and shift
// the pages joined after it.
void put(QByteArray &page, int at, const QByteArray &bytes) {
  page.replace(at, bytes.size(), bytes);
}

// Two bytes per UTF-16 unit in the machine's own byte order, without a closing zero; this agrees
// with u16 on little-endian machines.
QByteArray ucs2(const QString &s) {
  return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// The header's own bytes are kept RC4-encrypted under a fixed key; these
// encrypt to zeros (no password, no page encryption).
QByteArray rc4Stream(int n) {
  const unsigned char key[4] = {0xc7, 0xda, 0x39, 0x6b};
  unsigned char s[256];
  for (int i = 0; i < 256; ++i)
    s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % 4]) & 0xff;
    std::swap(s[i], s[j]);
  }
  // Zeros XORed with the key stream are the key stream itself, so its bytes go out unchanged.
  QByteArray out;
  for (int k = 0, i = 0, j = 0; k < n; ++k) {
    i = (i + 1) & 0xff;
    j = (j + s[i]) & 0xff;
    std::swap(s[i], s[j]);
    out.append(char(s[(s[i] + s[j]) & 0xff]));
  }
  return out;
}

// fixedOffset counts from the byte after a row's column count and matters for fixed columns only;
// varNumber numbers the variable columns among themselves, from 0.
struct Col {
  QString name;
  int type; // libmdb's type byte
  bool fixed;
  int size;
  int fixedOffset;
  int varNumber;
};

// A table definition page.
QByteArray tableDef(char kind, int rows, const QList<Col> &cols, quint32 usageRow, quint32 freeRow) {
  QByteArray p(kPage, '\0');
  p[0] = 0x02;
  p[1] = 0x01;
  put(p, 2, "VC");
  put(p, 16, u32(quint32(rows)));
  p[40] = kind;
  // Variable columns are counted apart from the total, because rows store offsets for them alone.
  int vars = 0;
  for (const Col &c : cols)
    vars += c.fixed ? 0 : 1;
  put(p, 41, u16(int(cols.size())));
  put(p, 43, u16(vars));
  put(p, 45, u16(int(cols.size())));
  // Both references pack a page and a row as page << 8 | row: 1 << 8 | 2 is row 2 of page 1.
  put(p, 55, u32(usageRow));
  put(p, 59, u32(freeRow));
  int at = 63;
  // The 25-byte entries come first, then the names in the same order. Everything must fit in one
  // page: with the names c1, c2 and so on, 121 columns end at byte 4082 and one more would overrun
  // it.
  for (int i = 0; i < cols.size(); ++i) {
    const Col &c = cols[i];
    QByteArray e(25, '\0');
    e[0] = char(c.type);
    put(e, 5, u16(i));
    put(e, 7, u16(c.varNumber));
    put(e, 9, u16(i));
    e[15] = char((c.fixed ? 1 : 0) | 2);
    put(e, 21, u16(c.fixedOffset));
    put(e, 23, u16(c.size));
    put(p, at, e);
    at += 25;
  }
  for (const Col &c : cols) {
    const QByteArray n = ucs2(c.name);
    put(p, at, u16(int(n.size())) + n);
    at += 2 + int(n.size());
  }
  put(p, 8, u32(quint32(at)));
  return p;
}

// A data page of the table whose definition is on page `owner`; rows are
// laid from the page's end backwards.
QByteArray dataPage(int owner, const QList<QByteArray> &rows) {
  QByteArray p(kPage, '\0');
  p[0] = 0x01;
  p[1] = 0x01;
  put(p, 4, u32(quint32(owner)));
  put(p, 12, u16(int(rows.size())));
  // Rows of 35 and 15 bytes start at 4061 and 4046. Their starts fill bytes 14 to 17, which leaves
  // 4046 - 18 = 4028 bytes free. The caller must pass no more rows than fit.
  int end = kPage;
  for (int i = 0; i < rows.size(); ++i) {
    const int start = end - int(rows[i].size());
    put(p, start, rows[i]);
    put(p, 14 + 2 * i, u16(start));
    end = start;
  }
  put(p, 2, u16(end - (14 + 2 * int(rows.size()))));
  return p;
}

// A row: the column count, the fixed part, the variable values, their
// offsets (last first), their count and the mask of values present.
QByteArray row(const QList<Col> &cols, const QList<std::optional<QByteArray>> &values) {
  int fixedSize = 0;
  for (const Col &c : cols)
    if (c.fixed)
      fixedSize = std::max(fixedSize, c.fixedOffset + c.size);
  QByteArray b = u16(int(cols.size())) + QByteArray(fixedSize, '\0');
  for (int i = 0; i < cols.size(); ++i)
    if (cols[i].fixed && values[i])
      put(b, 2 + cols[i].fixedOffset, *values[i]);
  // Offsets count from the row's start. A null value gets one too, equal to the next, and a last
  // one marks where the values end. The row (7, "甲乙", "备注") has 6, 10 and 26, stored as 26, 10, 6
  // with a count of 2, and is 35 bytes long.
  QList<int> offsets;
  for (int i = 0; i < cols.size(); ++i) {
    if (cols[i].fixed)
      continue;
    offsets << int(b.size());
    if (values[i])
      b += *values[i];
  }
  offsets << int(b.size());
  for (auto it = offsets.crbegin(); it != offsets.crend(); ++it)
    b += u16(*it);
  b += u16(int(offsets.size()) - 1);
  // A set bit means the value is present, so (8, Null, Null) has the mask 0x01.
  QByteArray mask((cols.size() + 7) / 8, '\0');
  for (int i = 0; i < cols.size(); ++i)
    if (values[i])
      mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
  return b + mask;
}

// A usage map: its kind (0, a bitmap), the first page, the pages' bits.
QByteArray usage(const QList<int> &pages) {
  int last = 0;
  for (int p : pages)
    last = std::max(last, p);
  // Page p is bit p % 8 of byte p / 8: page 5 sets 0x20 in the first byte. An empty list still
  // yields two zero bytes.
  QByteArray bits(std::max(2, last / 8 + 1), '\0');
  for (int p : pages)
    bits[p / 8] = char(bits[p / 8] | (1 << (p % 8)));
  return QByteArray(1, '\0') + u32(0) + bits;
}

// The text stays in the row, after its byte count with the top bit set and eight zeros; "备注" takes
// 12 + 4 = 16 bytes.
QByteArray memo(const QString &text) {
  const QByteArray t = ucs2(text);
  return u32(quint32(t.size()) | 0x80000000u) + QByteArray(8, '\0') + t;
}

QByteArray header() {
  QByteArray head(kPage, '\0');
  // The explicit lengths here and below keep the zero bytes, at which a plain C string would end.
  put(head, 0, QByteArray("\x00\x01\x00\x00", 4));
  put(head, 4, QByteArray("Standard Jet DB\0", 16));
  put(head, 0x14, u32(1)); // Jet 4
  put(head, 0x18, rc4Stream(128));
  return head;
}

// Values passed to row() for the catalog must follow this column order. The three fixed columns
// fill ten bytes: 0 to 3, 4 to 5 and 6 to 9.
const QList<Col> catalog{{QStringLiteral("Id"), 0x04, true, 4, 0, 0},
                         {QStringLiteral("Name"), 0x0a, false, 510, 0, 0},
                         {QStringLiteral("Type"), 0x03, true, 2, 4, 0},
                         {QStringLiteral("Flags"), 0x04, true, 4, 6, 0},
                         {QStringLiteral("LvProp"), 0x0b, false, 0, 0, 1}};

} // namespace

QByteArray soundJetFile() {
  const QByteArray head = header();
  const QList<Col> table{{QStringLiteral("A"), 0x04, true, 4, 0, 0},
                         {QStringLiteral("B"), 0x0a, false, 100, 0, 0},
                         {QStringLiteral("C"), 0x0c, false, 0, 0, 1}};
  // Page 1 holds the usage maps, 2 and 3 the catalog, 4 and 5 the table.
  const QByteArray maps = dataPage(2, {usage({3}), usage({}), usage({5}), usage({})});
  // Rows 0 and 1 of page 1 are the catalog's maps, rows 2 and 3 the table's.
  const QByteArray catalogDef = tableDef('S', 1, catalog, 1 << 8 | 0, 1 << 8 | 1);
  // The Id, 4, is the page of the table's definition and must change if the page order does.
  const QByteArray catalogRows =
      dataPage(2, {row(catalog, {u32(4), ucs2(QStringLiteral("模板")), u16(1), u32(0), std::nullopt})});
  const QByteArray tableDefPage = tableDef('N', 2, table, 1 << 8 | 2, 1 << 8 | 3);
  const QByteArray tableRows =
      dataPage(4, {row(table, {u32(7), ucs2(QStringLiteral("甲乙")), memo(QStringLiteral("备注"))}),
                   row(table, {u32(8), std::nullopt, std::nullopt})});
  return head + maps + catalogDef + catalogRows + tableDefPage + tableRows;
}

QByteArray wideJetFile(const QString &table, int columns, int rows) {
  QList<Col> cols;
  for (int i = 0; i < columns; ++i)
    cols << Col{QStringLiteral("c%1").arg(i + 1), 0x02, true, 1, i, 0};
  QList<std::optional<QByteArray>> values;
  for (int i = 0; i < columns; ++i)
    values << QByteArray(1, char(i + 1));
  const QByteArray one = row(cols, values);
  // Each row costs its own bytes plus a two-byte start. Ten columns make a row of 18 bytes, so
  // (4096 - 14) / 20 = 204 fit on a page, and 500 rows need three pages: 5, 6 and 7.
  const int perPage = (kPage - 14) / int(one.size() + 2);
  const int pages = (rows + perPage - 1) / perPage;
  // Page 1 holds the usage maps, 2 and 3 the catalog, 4 the table's
  // definition and 5 on its rows.
  QList<int> dataPages;
  for (int i = 0; i < pages; ++i)
    dataPages << 5 + i;
  QByteArray out = header();
  out += dataPage(2, {usage({3}), usage({}), usage(dataPages), usage({})});
  out += tableDef('S', 1, catalog, 1 << 8 | 0, 1 << 8 | 1);
  out += dataPage(2, {row(catalog, {u32(4), ucs2(table), u16(1), u32(0), std::nullopt})});
  out += tableDef('N', rows, cols, 1 << 8 | 2, 1 << 8 | 3);
  const QByteArray full = dataPage(4, QList<QByteArray>(perPage, one));
  // Full pages are identical and built once; the last page holds what remains, such as 92 of 500
  // rows at 204 a page. With no rows, no data page is written.
  for (int left = rows; left > 0; left -= perPage)
    out += left >= perPage ? full : dataPage(4, QList<QByteArray>(left, one));
  return out;
}

// The same seed gives the same damage, so a failing case can be repeated from its seed alone.
QByteArray damagedJetLikeFile(quint32 seed) {
  QRandomGenerator rng(seed);
  QByteArray b = soundJetFile();
  // The engine's name and version stay. The damage lands where the pages
  // hold something: their heads (definitions, row tables) and their tails
  // (the rows), not the empty middle.
  constexpr int kKept = 0x18;
  const int pages = int(b.size()) / kPage;
  // Picks a page, then one of its first 320 or last 160 bytes; a position within the kept start
  // moves up to byte 24.
  const auto somewhere = [&] {
    const int page = int(rng.bounded(pages));
    const int in = rng.bounded(2) ? int(rng.bounded(320)) : kPage - 1 - int(rng.bounded(160));
    return std::max(kKept, page * kPage + in);
  };
  switch (rng.bounded(3)) {
  case 0: // bit flips
    for (int i = 0, n = 1 + int(rng.bounded(48)); i < n; ++i) {
      const int at = somewhere();
      b[at] = char(b[at] ^ (1 << rng.bounded(8)));
    }
    break;
  case 1: // cut short
    // The new length runs from 24 bytes to one less than the whole, so something is cut off each
    // time.
    b.truncate(kKept + int(rng.bounded(int(b.size()) - kKept)));
    break;
  default: // holes of zeros or of 0xff
    for (int i = 0, n = 1 + int(rng.bounded(3)); i < n; ++i) {
      const int at = somewhere();
      // Clipped at the file's end, because a longer replacement would make the file grow.
      const int len = std::min(int(b.size()) - at, 1 + int(rng.bounded(64)));
      b.replace(at, len, QByteArray(len, rng.bounded(2) ? '\xff' : '\0'));
    }
  }
  return b;
}

} // namespace tq::test
