#include "platform/workbook/workbook_stream.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace tq::workbook {

namespace {

enum : quint16 {
  RecFormula = 0x0006,
  RecEof = 0x000A,
  RecDateMode = 0x0022,
  RecFilePass = 0x002F,
  RecContinue = 0x003C,
  RecCodePage = 0x0042,
  RecBoundSheet = 0x0085,
  RecMulRk = 0x00BD,
  RecRString = 0x00D6,
  RecXf = 0x00E0,
  RecSst = 0x00FC,
  RecLabelSst = 0x00FD,
  RecDimensions = 0x0200,
  RecNumber = 0x0203,
  RecLabel = 0x0204,
  RecString = 0x0207,
  RecRk = 0x027E,
  RecFormat = 0x041E,
  RecBof = 0x0809,
};

constexpr int MaxRecordData = 8224;

Error damaged(const QString &why) {
  return Error{Error::Code::Damaged, QStringLiteral("The workbook is damaged: %1.").arg(why)};
}

quint16 u16(const char *p) {
  return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}
quint32 u32(const char *p) {
  return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

void put16(QByteArray &b, quint16 v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray &b, quint32 v) {
  put16(b, quint16(v & 0xFFFF));
  put16(b, quint16(v >> 16));
}

// A record of the stream: its data is a view into the stream, not a copy.
struct Record {
  quint16 type = 0;
  qsizetype offset = -1; // of the header in the stream; -1 past the end
  QByteArray data;
  qsizetype next() const { return offset + 4 + data.size(); }
};

// A string's characters: 8-bit (BIFF5, or BIFF8's compressed form) or UTF-16.
struct Chars {
  quint16 count = 0;
  bool wide = false;
  QByteArray bytes;
};

// Reads a string of the form: length (8 or 16 bit), for BIFF8 a flag byte
// and, where allowed, rich-text run and phonetic sizes, then the characters.
// Returns false when it does not fit in the record.
bool readString(const QByteArray &data, qsizetype at, bool biff8, bool shortLength, bool richAllowed,
                Chars &out) {
  const qsizetype lengthSize = shortLength ? 1 : 2;
  if (at + lengthSize > data.size())
    return false;
  out.count = shortLength ? quint8(data[at]) : u16(data.constData() + at);
  at += lengthSize;
  out.wide = false;
  if (biff8) {
    if (at + 1 > data.size())
      return false;
    const quint8 flags = quint8(data[at++]);
    out.wide = flags & 0x01;
    if (flags & 0x08) {
      if (!richAllowed)
        return false;
      at += 2;
    }
    if (flags & 0x04) {
      if (!richAllowed)
        return false;
      at += 4;
    }
  }
  const qsizetype size = qsizetype(out.count) * (out.wide ? 2 : 1);
  if (at > data.size() || size > data.size() - at)
    return false;
  out.bytes = data.mid(at, size);
  return true;
}

// The string again in its plain form: 16-bit length, flag byte for BIFF8.
void putString(QByteArray &b, const Chars &s, bool biff8, bool shortLength) {
  if (shortLength)
    b.append(char(s.count));
  else
    put16(b, s.count);
  if (biff8)
    b.append(char(s.wide ? 1 : 0));
  b += s.bytes;
}

// Walks the shared strings over SST and its CONTINUE records. Characters
// that run on into a CONTINUE record start there with a flag byte of their
// own. freexl reads a string split once; one split across three records it
// misreads, so such a workbook is refused.
Error checkSharedStrings(const std::vector<QByteArray> &parts, quint32 &count) {
  if (parts[0].size() < 8)
    return damaged(QStringLiteral("its shared strings are cut short"));
  count = u32(parts[0].constData() + 4);
  size_t part = 0;
  qsizetype at = 8;
  const auto left = [&] { return parts[part].size() - at; };
  // Moves to the next record when this one is used up.
  const auto next = [&] {
    if (part + 1 >= parts.size())
      return false;
    ++part;
    at = 0;
    return true;
  };
  for (quint32 i = 0; i < count; ++i) {
    if (left() == 0 && !next())
      return damaged(QStringLiteral("its shared strings are cut short"));
    if (left() < 3)
      return damaged(QStringLiteral("a shared string is split in its header"));
    const char *p = parts[part].constData() + at;
    qsizetype chars = u16(p);
    const quint8 flags = quint8(p[2]);
    at += 3;
    qsizetype extra = 0;
    if (flags & 0x08) {
      if (left() < 2)
        return damaged(QStringLiteral("a shared string is split in its header"));
      extra += 4 * qsizetype(u16(parts[part].constData() + at));
      at += 2;
    }
    if (flags & 0x04) {
      if (left() < 4)
        return damaged(QStringLiteral("a shared string is split in its header"));
      extra += u32(parts[part].constData() + at);
      at += 4;
    }
    int charSize = (flags & 0x01) ? 2 : 1;
    int splits = 0;
    while (chars > 0) {
      const qsizetype take = std::min<qsizetype>(chars, left() / charSize);
      chars -= take;
      at += take * charSize;
      if (chars == 0)
        break;
      if (left() != 0)
        return damaged(QStringLiteral("a shared string is split inside a character"));
      if (!next() || left() < 1)
        return damaged(QStringLiteral("its shared strings are cut short"));
      if (++splits > 1)
        return Error{Error::Code::Unsupported,
                     QStringLiteral("The workbook holds a cell text too long for the reader "
                                    "(some thousands of characters).")};
      charSize = (quint8(parts[part][at]) & 0x01) ? 2 : 1;
      at += 1;
    }
    while (extra > 0) { // formatting runs and phonetic text may run on without a flag byte
      const qsizetype take = std::min<qsizetype>(extra, left());
      extra -= take;
      at += take;
      if (extra > 0 && !next())
        return damaged(QStringLiteral("its shared strings are cut short"));
    }
  }
  return {};
}

class Rebuilder {
public:
  explicit Rebuilder(const QByteArray &stream) : stream_(stream) {}

  WorkbookStream::Layout layout_;

  Error run(QByteArray &out) {
    if (Error e = check())
      return e;
    const Record first = at(0);
    if (first.offset < 0 || first.type != RecBof || first.data.size() < 8)
      return Error{Error::Code::NotAWorkbook, QStringLiteral("The file holds no Excel workbook.")};
    const quint16 version = u16(first.data.constData());
    if (version != 0x0600 && version != 0x0500)
      return Error{Error::Code::Unsupported,
                   QStringLiteral("The workbook is in an Excel format older than Excel 5.")};
    biff8_ = version == 0x0600;
    if (u16(first.data.constData() + 2) != 0x0005)
      return damaged(QStringLiteral("it does not start with its globals"));
    if (Error e = globals(first))
      return e;
    if (sheets_.empty()) // Excel keeps at least one sheet
      return damaged(QStringLiteral("it holds no sheet"));
    if (Error e = findSheets())
      return e;
    std::vector<QByteArray> sheets;
    for (const Sheet &s : sheets_) {
      QByteArray bytes;
      if (Error e = sheet(s.offset, bytes))
        return e;
      sheets.push_back(bytes);
    }
    // Globals, with each sheet's stream position put into its entry.
    out.clear();
    std::vector<qsizetype> positions;
    for (const Record &r : globals_) {
      put16(out, r.type);
      put16(out, quint16(r.data.size()));
      if (r.type == RecBoundSheet)
        positions.push_back(out.size());
      out += r.data;
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
      const quint32 at = quint32(out.size());
      for (int k = 0; k < 4; ++k)
        out[positions[i] + k] = char((at >> (8 * k)) & 0xFF);
      out += sheets[i];
    }
    return {};
  }

private:
  struct Sheet {
    quint32 offset;
  };

  // Every record's length is checked once, up front; the records are then
  // read where they lie, so a large workbook is never held twice.
  Error check() const {
    if (stream_.size() > qsizetype(std::numeric_limits<quint32>::max()))
      return Error{Error::Code::TooLarge, QStringLiteral("The workbook is too large.")};
    qsizetype pos = 0;
    while (stream_.size() - pos >= 4) {
      const quint16 size = u16(stream_.constData() + pos + 2);
      if (size > MaxRecordData)
        return damaged(QStringLiteral("a record is too long"));
      if (stream_.size() - pos - 4 < size)
        return damaged(QStringLiteral("it is cut short"));
      pos += 4 + size;
    }
    return {};
  }

  // The record starting at `pos` of the checked stream; offset -1 past its
  // last record.
  Record at(qsizetype pos) const {
    if (pos < 0 || stream_.size() - pos < 4)
      return {};
    const quint16 size = u16(stream_.constData() + pos + 2);
    return {u16(stream_.constData() + pos), pos,
            QByteArray::fromRawData(stream_.constData() + pos + 4, size)};
  }

  // Each sheet's entry must name where one of the stream's records starts.
  Error findSheets() {
    QSet<qsizetype> wanted;
    for (const Sheet &sh : sheets_)
      wanted.insert(qsizetype(sh.offset));
    for (Record r = at(0); r.offset >= 0 && !wanted.isEmpty(); r = at(r.next()))
      wanted.remove(r.offset);
    if (!wanted.isEmpty())
      return damaged(QStringLiteral("a sheet lies outside the file"));
    return {};
  }

  void keep(quint16 type, const QByteArray &data) { globals_.push_back({type, 0, data}); }

  Error globals(const Record &first) {
    keep(RecBof, first.data);
    for (Record r = at(first.next()); r.offset >= 0; r = at(r.next())) {
      const QByteArray &d = r.data;
      switch (r.type) {
      case RecEof:
        keep(RecEof, {});
        return {};
      case RecFilePass:
        return Error{Error::Code::Encrypted, QStringLiteral("The workbook is protected with a password.")};
      case RecCodePage:
      case RecDateMode:
        if (d.size() != 2)
          return damaged(QStringLiteral("a setting has the wrong length"));
        if (r.type == RecDateMode)
          layout_.dateBase = u16(d.constData()) == 1 ? DateBase::Base1904 : DateBase::Base1900;
        else
          keep(r.type, d);
        break;
      case RecXf: {
        if (d.size() < (biff8_ ? 20 : 16))
          return damaged(QStringLiteral("a cell format is cut short"));
        xfFormats_.push_back(u16(d.constData() + 2));
        QByteArray b = d;
        b[2] = b[3] = 0; // General
        keep(r.type, b);
        break;
      }
      case RecFormat: {
        Chars s;
        if (d.size() < 2 || !readString(d, 2, biff8_, !biff8_, false, s))
          return damaged(QStringLiteral("a number format is cut short"));
        // Only the format's letters matter, so 8-bit text reads as Latin-1.
        QString code;
        for (qsizetype k = 0; s.wide && k + 1 < s.bytes.size(); k += 2)
          code.append(QChar(u16(s.bytes.constData() + k)));
        if (!s.wide)
          code = QString::fromLatin1(s.bytes);
        formats_.insert(u16(d.constData()), code);
        break;
      }
      case RecBoundSheet: {
        Chars s;
        if (d.size() < 6 || !readString(d, 6, biff8_, true, false, s) || s.count == 0)
          return damaged(QStringLiteral("a sheet entry is cut short"));
        QByteArray b = d.left(6);
        b[0] = b[1] = b[2] = b[3] = 0; // the position is filled in when the streams are laid out
        putString(b, s, biff8_, true);
        keep(r.type, b);
        sheets_.push_back({u32(d.constData())});
        break;
      }
      case RecSst: {
        if (!biff8_ || sstSeen_)
          break;
        sstSeen_ = true;
        std::vector<QByteArray> parts{d};
        Record last = r;
        for (Record k = at(r.next()); k.offset >= 0 && k.type == RecContinue; k = at(k.next())) {
          parts.push_back(k.data);
          last = k;
        }
        if (Error e = checkSharedStrings(parts, sstCount_))
          return e;
        keep(RecSst, d);
        for (size_t k = 1; k < parts.size(); ++k)
          keep(RecContinue, parts[k]);
        r = last;
        break;
      }
      default:
        break; // not needed for the cells
      }
    }
    return damaged(QStringLiteral("its globals have no end"));
  }

  // A cell as the sheet gives it: where its record lies, and how the
  // rebuilt record is made from it.
  enum class CellKind : quint8 { Number, Rk, LabelSst, Label, MulRkPart, FormulaNumber, FormulaText };
  struct CellRef {
    quint32 key;  // row << 8 | column
    quint32 at;   // the cell's record
    quint32 text; // a formula's STRING record
    CellKind kind;
    quint8 part; // which number of a MULRK
  };

  Error sheet(quint32 offset, QByteArray &out) {
    const Record bof = at(qsizetype(offset));
    if (bof.offset <= 0 || bof.type != RecBof || bof.data.size() < 8)
      return damaged(QStringLiteral("a sheet lies outside the file"));
    // One record per cell, the last one given winning: freexl loses track
    // of (and leaks) a value given twice. Rows of numbers become single
    // numbers for that.
    std::vector<CellRef> cells;
    int rows = 0, columns = 0;
    bool tooLarge = false;
    // freexl and the sheets keep each row as long as the sheet is wide: a
    // few cells far apart would cost the whole rectangle. The area is
    // weighed as the cells come, so a sheet past it is never held whole.
    const auto cell = [&](CellKind kind, const Record &r, int row, int column, int part = 0,
                          qsizetype text = 0) {
      cells.push_back(
          {quint32(row) << 8 | quint32(column), quint32(r.offset), quint32(text), kind, quint8(part)});
      rows = std::max(rows, row + 1);
      columns = std::max(columns, column + 1);
      tooLarge = cellArea_ + qint64(rows) * columns > WorkbookStream::MaxCellArea;
    };
    bool ok = false;
    int depth = 0; // charts and other objects inside a sheet have streams of their own
    for (Record r = at(bof.next()); r.offset >= 0 && !tooLarge; r = at(r.next())) {
      const QByteArray &d = r.data;
      if (r.type == RecBof) {
        ++depth;
        continue;
      }
      if (r.type == RecEof) {
        if (depth-- == 0) {
          ok = true;
          break;
        }
        continue;
      }
      if (depth > 0)
        continue;
      const int row = d.size() >= 4 ? u16(d.constData()) : 0;
      const int column = d.size() >= 4 ? u16(d.constData() + 2) : 0;
      switch (r.type) {
      case RecNumber:
      case RecRk:
      case RecLabelSst:
      case RecLabel:
      case RecRString:
      case RecMulRk:
      case RecFormula:
        if (d.size() < 6 || column >= MaxColumns)
          return damaged(QStringLiteral("a cell lies outside the sheet"));
        break;
      default:
        continue;
      }
      switch (r.type) {
      case RecNumber:
        if (d.size() != 14)
          return damaged(QStringLiteral("a number cell has the wrong length"));
        cell(CellKind::Number, r, row, column);
        break;
      case RecRk:
        if (d.size() != 10)
          return damaged(QStringLiteral("a number cell has the wrong length"));
        cell(CellKind::Rk, r, row, column);
        break;
      case RecLabelSst:
        if (d.size() != 10 || u32(d.constData() + 6) >= sstCount_)
          return damaged(QStringLiteral("a text cell names no shared string"));
        cell(CellKind::LabelSst, r, row, column);
        break;
      case RecLabel:
      case RecRString: {
        Chars s;
        if (!readString(d, 6, biff8_, false, false, s))
          return damaged(QStringLiteral("a text cell is cut short"));
        cell(CellKind::Label, r, row, column);
        break;
      }
      case RecMulRk: {
        const qsizetype n = (d.size() - 6) / 6;
        if (d.size() < 12 || (d.size() - 6) % 6 != 0 || u16(d.constData() + d.size() - 2) != column + n - 1 ||
            column + n - 1 >= MaxColumns)
          return damaged(QStringLiteral("a row of numbers has the wrong length"));
        for (qsizetype k = 0; k < n && !tooLarge; ++k)
          cell(CellKind::MulRkPart, r, row, int(column + k), int(k));
        break;
      }
      case RecFormula: {
        // The value the formula showed when the workbook was saved.
        if (d.size() < 20)
          return damaged(QStringLiteral("a formula cell is cut short"));
        if (u16(d.constData() + 12) != 0xFFFF) {
          cell(CellKind::FormulaNumber, r, row, column);
        } else if (quint8(d[6]) == 0) {
          // A text result follows in a STRING record.
          Record k = at(r.next());
          while (k.offset >= 0 && k.type != RecString && k.type != RecEof && k.type != RecBof &&
                 k.type != RecFormula)
            k = at(k.next());
          Chars s;
          if (k.offset >= 0 && k.type == RecString && readString(k.data, 0, biff8_, false, false, s) &&
              s.count > 0)
            cell(CellKind::FormulaText, r, row, column, 0, k.offset);
        }
        break;
      }
      default:
        break;
      }
    }
    if (tooLarge)
      return Error{Error::Code::TooLarge,
                   QStringLiteral("The workbook spans more than %1 cells.").arg(WorkbookStream::MaxCellArea)};
    if (!ok)
      return damaged(QStringLiteral("a sheet has no end"));
    cellArea_ += qint64(rows) * columns;
    // In cell order, the last one given for a cell kept.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const CellRef &a, const CellRef &b) { return a.key < b.key; });
    out.clear();
    put16(out, RecBof);
    put16(out, quint16(bof.data.size()));
    out += bof.data;
    QByteArray dim;
    if (biff8_) {
      put32(dim, 0);
      put32(dim, quint32(rows));
    } else {
      put16(dim, 0);
      put16(dim, quint16(std::min(rows, 0xFFFF)));
    }
    put16(dim, 0);
    put16(dim, quint16(columns));
    put16(dim, 0);
    put16(out, RecDimensions);
    put16(out, quint16(dim.size()));
    out += dim;
    QHash<quint32, WorkbookStream::DateKind> dates;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i + 1 < cells.size() && cells[i + 1].key == cells[i].key)
        continue;
      const quint16 type = putCell(out, cells[i]);
      if (type == RecNumber || type == RecRk) {
        // The record just put: its cell format follows row and column.
        const qsizetype data = out.size() - (type == RecNumber ? 14 : 10);
        if (const auto kind = kindOfXf(u16(out.constData() + data + 4)))
          dates.insert(cells[i].key, *kind);
      }
    }
    layout_.dateCells.push_back(dates);
    put16(out, RecEof);
    put16(out, 0);
    return {};
  }

  // Puts the cell's rebuilt record; returns its type.
  quint16 putCell(QByteArray &out, const CellRef &c) const {
    const QByteArray d = at(c.at).data;
    const auto put = [&out](quint16 type, const QByteArray &data) {
      put16(out, type);
      put16(out, quint16(data.size()));
      out += data;
      return type;
    };
    switch (c.kind) {
    case CellKind::Number:
      return put(RecNumber, d);
    case CellKind::Rk:
      return put(RecRk, d);
    case CellKind::LabelSst:
      return put(RecLabelSst, d);
    case CellKind::FormulaNumber:
      return put(RecNumber, d.left(14));
    case CellKind::MulRkPart: {
      QByteArray rk;
      put16(rk, quint16(c.key >> 8));
      put16(rk, quint16(c.key & 0xFF));
      rk += d.mid(4 + 6 * c.part, 6);
      return put(RecRk, rk);
    }
    case CellKind::Label:
    case CellKind::FormulaText: {
      // Checked when the cell was read.
      Chars s;
      if (c.kind == CellKind::Label)
        readString(d, 6, biff8_, false, false, s);
      else
        readString(at(c.text).data, 0, biff8_, false, false, s);
      QByteArray b = d.left(6);
      putString(b, s, biff8_, false);
      return put(RecLabel, b);
    }
    }
    return 0;
  }

  const QByteArray &stream_;
  qint64 cellArea_ = 0; // rows times columns, summed over the sheets
  std::vector<Record> globals_;
  std::vector<Sheet> sheets_;
  std::optional<WorkbookStream::DateKind> kindOfXf(quint16 xf) const {
    if (xf >= xfFormats_.size())
      return std::nullopt;
    const quint16 format = xfFormats_[xf];
    const auto own = formats_.constFind(format);
    if (own != formats_.constEnd())
      return WorkbookStream::dateKind(*own);
    return builtInKind(format);
  }

  // Excel's built-in formats that show dates and times, with those of the
  // Chinese (simplified) edition.
  static std::optional<WorkbookStream::DateKind> builtInKind(quint16 format) {
    using K = WorkbookStream::DateKind;
    if ((format >= 14 && format <= 17) || (format >= 27 && format <= 31) || format == 36 ||
        (format >= 50 && format <= 54) || format == 57 || format == 58)
      return K::Date;
    if ((format >= 18 && format <= 21) || (format >= 32 && format <= 35) || (format >= 45 && format <= 47) ||
        format == 55 || format == 56)
      return K::Time;
    if (format == 22)
      return K::DateTime;
    return std::nullopt;
  }

  std::vector<quint16> xfFormats_;
  QHash<quint16, QString> formats_;
  bool biff8_ = true;
  bool sstSeen_ = false;
  quint32 sstCount_ = 0;
};

} // namespace

Error WorkbookStream::rebuild(const QByteArray &stream, QByteArray &clean, Layout &layout) {
  clean.clear();
  Rebuilder rebuilder(stream);
  Error e = rebuilder.run(clean);
  layout = e ? Layout() : rebuilder.layout_;
  return e;
}

std::optional<WorkbookStream::DateKind> WorkbookStream::dateKind(const QString &format) {
  // Only the first section (positive numbers) counts; quoted text, escaped
  // characters and bracketed colours, conditions and locales show nothing,
  // but [h], [m] and [s] are elapsed times.
  bool date = false, time = false, minutes = false;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar ch = format[i];
    if (quoted) {
      quoted = ch != QLatin1Char('"');
      continue;
    }
    if (ch == QLatin1Char('"')) {
      quoted = true;
    } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
      ++i;
    } else if (ch == QLatin1Char(';')) {
      break;
    } else if (ch == QLatin1Char('[')) {
      const qsizetype end = format.indexOf(QLatin1Char(']'), i);
      const QString inside = format.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
      if (!inside.isEmpty() && (inside.count(inside[0]) == inside.size()) &&
          (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') || inside[0] == QLatin1Char('s')))
        time = true;
      if (end < 0)
        break;
      i = end;
    } else {
      switch (ch.toLower().unicode()) {
      case 'y':
      case 'd':
        date = true;
        break;
      case 'h':
      case 's':
        time = true;
        break;
      case 'm':
        minutes = true;
        break;
      default:
        break;
      }
    }
  }
  // m alone is a month; next to hours or seconds it is minutes.
  if (minutes && !time)
    date = true;
  if (date && time)
    return DateKind::DateTime;
  if (date)
    return DateKind::Date;
  if (time)
    return DateKind::Time;
  return std::nullopt;
}

} // namespace tq::workbook
