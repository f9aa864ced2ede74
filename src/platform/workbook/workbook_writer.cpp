#include "platform/workbook/workbook_writer.h"

#include "platform/workbook/compound_file.h"

#include "platform/db/file_error.h"
#include "platform/db/left_files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace tq::workbook {

namespace {

// Record types of BIFF8.
enum : quint16 {
  RecEof = 0x000A,
  RecDateMode = 0x0022,
  RecFont = 0x0031,
  RecWindow1 = 0x003D,
  RecCodePage = 0x0042,
  RecContinue = 0x003C,
  RecColInfo = 0x007D,
  RecBoundSheet = 0x0085,
  RecXf = 0x00E0,
  RecMergedCells = 0x00E5,
  RecSst = 0x00FC,
  RecLabelSst = 0x00FD,
  RecExtSst = 0x00FF,
  RecDimensions = 0x0200,
  RecNumber = 0x0203,
  RecWindow2 = 0x023E,
  RecStyle = 0x0293,
  RecFormat = 0x041E,
  RecBof = 0x0809,
};

constexpr int MaxRecordData = 8224;
constexpr int MaxMergesPerRecord = 1024;

// Cell formats written after the 15 style formats and the default cell format.
enum : quint16 { XfDefault = 15, XfHeader, XfDate, XfDateTime, XfTime, XfCount };
enum : quint16 { FmtDate = 164, FmtDateTime, FmtTime };

class Bytes {
public:
  QByteArray data;
  void u8(quint8 v) { data.append(char(v)); }
  void u16(quint16 v) {
    u8(quint8(v & 0xFF));
    u8(quint8(v >> 8));
  }
  void u32(quint32 v) {
    u16(quint16(v & 0xFFFF));
    u16(quint16(v >> 16));
  }
  void f64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(quint32(bits & 0xFFFFFFFFu));
    u32(quint32(bits >> 32));
  }
  void zeros(int n) { data.append(n, '\0'); }
};

bool fitsLatin1(const QString &s) {
  for (QChar ch : s)
    if (ch.unicode() > 0xFF)
      return false;
  return true;
}

// The characters of a string, one byte each when Latin-1 suffices (the
// "compressed" form), else UTF-16LE.
void appendChars(Bytes &out, const QString &s, bool wide) {
  for (QChar ch : s) {
    if (wide)
      out.u16(ch.unicode());
    else
      out.u8(quint8(ch.unicode()));
  }
}

// Short string with an 8-bit length (sheet and font names).
void shortString(Bytes &out, const QString &s) {
  const bool wide = !fitsLatin1(s);
  out.u8(quint8(s.size()));
  out.u8(wide ? 1 : 0);
  appendChars(out, s, wide);
}

// String with a 16-bit length (formats).
void longString(Bytes &out, const QString &s) {
  const bool wide = !fitsLatin1(s);
  out.u16(quint16(s.size()));
  out.u8(wide ? 1 : 0);
  appendChars(out, s, wide);
}

class Stream {
public:
  QByteArray bytes;
  // Returns the stream position of the record's data.
  qsizetype record(quint16 type, const QByteArray &data) {
    Bytes head;
    head.u16(type);
    head.u16(quint16(data.size()));
    bytes += head.data;
    const qsizetype at = bytes.size();
    bytes += data;
    return at;
  }
};

Error invalid(const QString &message) {
  return Error{Error::Code::InvalidContent, message};
}

QString cellName(int row, int column) {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26)
    letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}

// The shared strings, in the order of first use.
class SharedStrings {
public:
  quint32 total = 0;
  std::vector<QString> strings;
  quint32 index(const QString &s) {
    ++total;
    auto it = map_.constFind(s);
    if (it != map_.constEnd())
      return *it;
    const quint32 i = quint32(strings.size());
    map_.insert(s, i);
    strings.push_back(s);
    return i;
  }

  // SST with its CONTINUE records, then EXTSST, the index Excel uses to
  // find strings without reading them all. A string's characters may run on
  // into a CONTINUE record, which then starts with the string's own flag byte;
  // the length and flags are never split.
  void writeTo(Stream &stream) const {
    struct Place {
      qsizetype record; // index into records
      int offset;       // within the record's data
    };
    std::vector<QByteArray> records(1);
    Bytes head;
    head.u32(total);
    head.u32(quint32(strings.size()));
    records[0] = head.data;
    const int bucket = std::max<int>(8, int(strings.size() / 128) + 1);
    std::vector<Place> places;
    for (size_t i = 0; i < strings.size(); ++i) {
      const QString &s = strings[i];
      const bool wide = !fitsLatin1(s);
      const int charSize = wide ? 2 : 1;
      if (records.back().size() + 3 + charSize > MaxRecordData)
        records.emplace_back();
      if (i % size_t(bucket) == 0)
        places.push_back({qsizetype(records.size() - 1), int(records.back().size())});
      Bytes b;
      b.u16(quint16(s.size()));
      b.u8(wide ? 1 : 0);
      records.back() += b.data;
      qsizetype done = 0;
      while (done < s.size()) {
        int room = int((MaxRecordData - records.back().size()) / charSize);
        if (room == 0) {
          records.emplace_back();
          records.back().append(char(wide ? 1 : 0));
          room = int((MaxRecordData - 1) / charSize);
        }
        const qsizetype n = std::min<qsizetype>(room, s.size() - done);
        Bytes chars;
        appendChars(chars, s.mid(done, n), wide);
        records.back() += chars.data;
        done += n;
      }
    }
    std::vector<qsizetype> starts; // stream position of each record's header
    for (size_t r = 0; r < records.size(); ++r) {
      starts.push_back(stream.bytes.size());
      stream.record(r == 0 ? RecSst : RecContinue, records[r]);
    }
    Bytes ext;
    ext.u16(quint16(bucket));
    for (const Place &p : places) {
      ext.u32(quint32(starts[size_t(p.record)] + 4 + p.offset));
      ext.u16(quint16(4 + p.offset));
      ext.u16(0);
    }
    stream.record(RecExtSst, ext.data);
  }

private:
  QHash<QString, quint32> map_;
};

QByteArray bof(quint16 kind) {
  Bytes b;
  b.u16(0x0600); // BIFF8
  b.u16(kind);
  b.u16(0x0DBB); // build
  b.u16(0x07CC); // year
  b.u32(0);      // file history
  b.u32(0x0006); // lowest version that can read it
  return b.data;
}

QByteArray font() {
  Bytes b;
  b.u16(200);    // 10 pt in twentieths of a point
  b.u16(0);      // no italic, strike-out, outline
  b.u16(0x7FFF); // the window text colour
  b.u16(400);    // normal weight
  b.u16(0);      // no super- or subscript
  b.u8(0);       // no underline
  b.u8(0);       // family
  b.u8(0);       // character set
  b.u8(0);
  shortString(b, QStringLiteral("Arial"));
  return b.data;
}

QByteArray xf(quint16 format, bool style, quint8 alignment, quint8 used) {
  Bytes b;
  b.u16(0); // font 0
  b.u16(format);
  b.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell format has style 0
  b.u8(alignment);
  b.u8(0);    // rotation
  b.u8(0);    // indent, shrink, direction
  b.u8(used); // attributes that differ from the parent style
  b.u32(0);   // borders
  b.u32(0);
  b.u16(0x20C0); // pattern colours: automatic
  return b.data;
}

QByteArray format(quint16 index, const QString &code) {
  Bytes b;
  b.u16(index);
  longString(b, code);
  return b.data;
}

// Checks what the format cannot hold before anything is written.
Error check(const std::vector<Sheet> &sheets, const std::vector<QString> &names, DateBase base) {
  QSet<QString> seen;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const QString &name = names[i];
    if (name.size() > MaxSheetNameLength)
      return invalid(QStringLiteral("The sheet name \"%1\" is longer than 31 characters.").arg(name));
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar ch : name)
      if (forbidden.contains(ch) || ch.unicode() < 0x20)
        return invalid(
            QStringLiteral("The sheet name \"%1\" holds a character a sheet name cannot have.").arg(name));
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
      return invalid(QStringLiteral("The sheet name \"%1\" starts or ends with an apostrophe.").arg(name));
    if (seen.contains(name.toCaseFolded()))
      return invalid(QStringLiteral("Two sheets are called \"%1\".").arg(name));
    seen.insert(name.toCaseFolded());

    const Sheet &sheet = sheets[i];
    const auto &rows = sheet.rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const Cell &cell = rows[r][c];
        const QString where = QStringLiteral("Cell %1 of sheet \"%2\"").arg(cellName(int(r), int(c)), name);
        if (cell.type() == Cell::Type::Text && cell.textValue().size() > MaxTextLength)
          return invalid(where + QStringLiteral(" holds more than 32767 characters."));
        if (cell.type() == Cell::Type::Number && !std::isfinite(cell.numberValue()))
          return invalid(where + QStringLiteral(" holds a number that is not finite."));
        if (cell.type() == Cell::Type::Date && cell.hasDate()) {
          const double serial = serialFromDateTime(QDateTime(cell.dateValue(), QTime(0, 0), Qt::UTC), base);
          if (serial < (base == DateBase::Base1904 ? 0 : 1) || cell.dateValue().year() > 9999)
            return invalid(where + QStringLiteral(" holds a date before the workbook's first day."));
        }
      }
    }
    const auto &merges = sheet.mergedRanges();
    for (size_t m = 0; m < merges.size(); ++m) {
      const MergedRange &a = merges[m];
      if (a.row < 0 || a.column < 0 || a.rowSpan < 1 || a.columnSpan < 1 || a.row + a.rowSpan > MaxRows ||
          a.column + a.columnSpan > MaxColumns)
        return invalid(QStringLiteral("A merged block of sheet \"%1\" lies outside the sheet.").arg(name));
      for (size_t k = 0; k < m; ++k) {
        const MergedRange &b = merges[k];
        if (a.row < b.row + b.rowSpan && b.row < a.row + a.rowSpan && a.column < b.column + b.columnSpan &&
            b.column < a.column + a.columnSpan)
          return invalid(QStringLiteral("Two merged blocks of sheet \"%1\" overlap at %2.")
                             .arg(name, cellName(std::max(a.row, b.row), std::max(a.column, b.column))));
      }
    }
  }
  return {};
}

QByteArray sheetStream(const Sheet &sheet, bool first, DateBase base, SharedStrings &sst) {
  Stream s;
  s.record(RecBof, bof(0x0010));

  const auto &widths = sheet.columnWidths();
  for (size_t c = 0; c < widths.size(); ++c) {
    if (!(widths[c] > 0))
      continue;
    Bytes b;
    b.u16(quint16(c));
    b.u16(quint16(c));
    b.u16(quint16(std::lround(std::min(widths[c], 255.0) * 256)));
    b.u16(XfDefault);
    b.u16(0);
    b.u16(0);
    s.record(RecColInfo, b.data);
  }

  const auto &rows = sheet.rows();
  {
    Bytes b;
    b.u32(0);
    b.u32(quint32(rows.size()));
    b.u16(0);
    b.u16(quint16(sheet.columnCount()));
    b.u16(0);
    s.record(RecDimensions, b.data);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const bool header = int(r) < sheet.headerRows();
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const Cell &cell = rows[r][c];
      Bytes b;
      b.u16(quint16(r));
      b.u16(quint16(c));
      switch (cell.type()) {
      case Cell::Type::Empty:
        continue;
      case Cell::Type::Text:
        b.u16(header ? XfHeader : XfDefault);
        b.u32(sst.index(cell.textValue()));
        s.record(RecLabelSst, b.data);
        break;
      case Cell::Type::Number:
        b.u16(header ? XfHeader : XfDefault);
        b.f64(cell.numberValue());
        s.record(RecNumber, b.data);
        break;
      case Cell::Type::Date:
        b.u16(!cell.hasDate() ? XfTime : cell.hasTime() ? XfDateTime : XfDate);
        b.f64(serialFromDateTime(QDateTime(cell.dateValue(), cell.timeValue(), Qt::UTC), base));
        s.record(RecNumber, b.data);
        break;
      }
    }
  }

  {
    Bytes b;
    b.u16(first ? 0x06B6 : 0x00B6); // grid, headings, zeros, outline; the first sheet selected
    b.u16(0);
    b.u16(0);
    b.u32(0x40); // grid line colour: automatic
    b.zeros(8);
    s.record(RecWindow2, b.data);
  }

  std::vector<MergedRange> merges;
  for (const MergedRange &m : sheet.mergedRanges())
    if (m.rowSpan > 1 || m.columnSpan > 1)
      merges.push_back(m);
  for (size_t start = 0; start < merges.size(); start += MaxMergesPerRecord) {
    const size_t end = std::min(merges.size(), start + MaxMergesPerRecord);
    Bytes b;
    b.u16(quint16(end - start));
    for (size_t i = start; i < end; ++i) {
      b.u16(quint16(merges[i].row));
      b.u16(quint16(merges[i].row + merges[i].rowSpan - 1));
      b.u16(quint16(merges[i].column));
      b.u16(quint16(merges[i].column + merges[i].columnSpan - 1));
    }
    s.record(RecMergedCells, b.data);
  }
  s.record(RecEof, {});
  return s.bytes;
}

QByteArray workbookStream(const std::vector<Sheet> &sheets, const std::vector<QString> &names,
                          DateBase base) {
  SharedStrings sst;
  std::vector<QByteArray> sheetData;
  for (size_t i = 0; i < sheets.size(); ++i)
    sheetData.push_back(sheetStream(sheets[i], i == 0, base, sst));

  Stream g;
  g.record(RecBof, bof(0x0005));
  {
    Bytes b;
    b.u16(1200); // text is UTF-16
    g.record(RecCodePage, b.data);
  }
  {
    Bytes b;
    b.u16(0);
    b.u16(0);
    b.u16(0x4000);
    b.u16(0x2000);
    b.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    b.u16(0);      // active sheet
    b.u16(0);      // first visible tab
    b.u16(1);      // selected sheets
    b.u16(600);    // tab bar width, per mille
    g.record(RecWindow1, b.data);
  }
  {
    Bytes b;
    b.u16(base == DateBase::Base1904 ? 1 : 0);
    g.record(RecDateMode, b.data);
  }
  // Font index 4 does not exist in BIFF, so four fonts fill 0 to 3.
  for (int i = 0; i < 4; ++i)
    g.record(RecFont, font());
  g.record(RecFormat, format(FmtDate, QStringLiteral("yyyy-mm-dd")));
  g.record(RecFormat, format(FmtDateTime, QStringLiteral("yyyy-mm-dd hh:mm:ss")));
  g.record(RecFormat, format(FmtTime, QStringLiteral("hh:mm:ss")));
  constexpr quint8 Bottom = 0x20;
  constexpr quint8 Centred = 0x02 | 0x10; // centred across and down
  g.record(RecXf, xf(0, true, Bottom, 0));
  for (int i = 1; i < XfDefault; ++i)
    g.record(RecXf, xf(0, true, Bottom, 0xF4));
  g.record(RecXf, xf(0, false, Bottom, 0));
  g.record(RecXf, xf(0, false, Centred, 0x10));
  g.record(RecXf, xf(FmtDate, false, Bottom, 0x04));
  g.record(RecXf, xf(FmtDateTime, false, Bottom, 0x04));
  g.record(RecXf, xf(FmtTime, false, Bottom, 0x04));
  {
    Bytes b;
    b.u16(0x8000); // built-in style on format 0
    b.u8(0);       // "Normal"
    b.u8(0xFF);
    g.record(RecStyle, b.data);
  }
  std::vector<qsizetype> sheetOffsets;
  for (size_t i = 0; i < sheets.size(); ++i) {
    Bytes b;
    b.u32(0); // the sheet's stream position, filled in below
    b.u8(0);  // visible
    b.u8(0);  // worksheet
    shortString(b, names[i]);
    sheetOffsets.push_back(g.record(RecBoundSheet, b.data));
  }
  sst.writeTo(g);
  g.record(RecEof, {});

  QByteArray out = g.bytes;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const quint32 at = quint32(out.size());
    for (int k = 0; k < 4; ++k)
      out[sheetOffsets[i] + k] = char((at >> (8 * k)) & 0xFF);
    out += sheetData[i];
  }
  return out;
}

} // namespace

Error WorkbookWriter::encode(const Workbook &book, QByteArray &file) {
  file.clear();
  try {
    const std::vector<Sheet> fallback(1);
    const std::vector<Sheet> &sheets = book.sheets.empty() ? fallback : book.sheets;
    std::vector<QString> names;
    for (size_t i = 0; i < sheets.size(); ++i)
      names.push_back(sheets[i].name().isEmpty() ? QStringLiteral("Sheet%1").arg(i + 1) : sheets[i].name());
    if (Error e = check(sheets, names, book.dateBase))
      return e;
    return CompoundFile::build(workbookStream(sheets, names, book.dateBase), QStringLiteral("Workbook"),
                               file);
  } catch (const std::bad_alloc &) {
    file.clear();
    return Error{Error::Code::OutOfMemory, QStringLiteral("Not enough memory to write the workbook.")};
  }
}

// Writes the bytes to a new file beside the target and renames it over the
// target once every byte is on disk. QSaveFile is not used: it reports
// success when the disk fills up part way (a short write), leaving a cut
// file in place of the old one.
Error WorkbookWriter::write(const Workbook &book, const QString &path) {
  QByteArray file;
  if (Error e = encode(book, file))
    return e;
  if (const db::WriteFailure failed = db::writeWholeFile(path, file.constData(), file.size()))
    return Error{Error::Code::WriteFailed,
                 db::fileErrorText(failed.err, failed.where) + QStringLiteral("。")};
  return {};
}

} // namespace tq::workbook
