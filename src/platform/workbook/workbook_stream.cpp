#include "platform/workbook/workbook_stream.h"

#include <QHash>

#include <map>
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

struct Record {
  quint16 type;
  qsizetype offset; // of the header in the stream
  QByteArray data;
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
    if (Error e = split())
      return e;
    if (records_.empty() || records_[0].type != RecBof || records_[0].data.size() < 8)
      return Error{Error::Code::NotAWorkbook, QStringLiteral("The file holds no Excel workbook.")};
    const quint16 version = u16(records_[0].data.constData());
    if (version != 0x0600 && version != 0x0500)
      return Error{Error::Code::Unsupported,
                   QStringLiteral("The workbook is in an Excel format older than Excel 5.")};
    biff8_ = version == 0x0600;
    if (u16(records_[0].data.constData() + 2) != 0x0005)
      return damaged(QStringLiteral("it does not start with its globals"));
    if (Error e = globals())
      return e;
    if (sheets_.empty()) // Excel keeps at least one sheet
      return damaged(QStringLiteral("it holds no sheet"));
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

  Error split() {
    qsizetype at = 0;
    while (stream_.size() - at >= 4) {
      const quint16 type = u16(stream_.constData() + at);
      const quint16 size = u16(stream_.constData() + at + 2);
      if (size > MaxRecordData)
        return damaged(QStringLiteral("a record is too long"));
      if (stream_.size() - at - 4 < size)
        return damaged(QStringLiteral("it is cut short"));
      index_.insert(at, records_.size());
      records_.push_back({type, at, stream_.mid(at + 4, size)});
      at += 4 + size;
    }
    return {};
  }

  void keep(quint16 type, const QByteArray &data) { globals_.push_back({type, 0, data}); }

  Error globals() {
    keep(RecBof, records_[0].data);
    for (size_t i = 1; i < records_.size(); ++i) {
      const Record &r = records_[i];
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
        for (size_t k = i + 1; k < records_.size() && records_[k].type == RecContinue; ++k)
          parts.push_back(records_[k].data);
        if (Error e = checkSharedStrings(parts, sstCount_))
          return e;
        keep(RecSst, d);
        for (size_t k = 1; k < parts.size(); ++k)
          keep(RecContinue, parts[k]);
        i += parts.size() - 1;
        break;
      }
      default:
        break; // not needed for the cells
      }
    }
    return damaged(QStringLiteral("its globals have no end"));
  }

  Error sheet(quint32 offset, QByteArray &out) {
    const auto it = index_.constFind(qsizetype(offset));
    if (it == index_.constEnd() || records_[*it].type != RecBof || records_[*it].data.size() < 8 || *it == 0)
      return damaged(QStringLiteral("a sheet lies outside the file"));
    // One record per cell, the last one given winning: freexl loses track
    // of (and leaks) a value given twice. Rows of numbers become single
    // numbers for that.
    std::map<quint32, std::pair<quint16, QByteArray>> cells;
    QHash<quint32, WorkbookStream::DateKind> dates;
    int rows = 0, columns = 0;
    bool ok = false;
    const auto cell = [&](quint16 type, const QByteArray &data, int row, int column) {
      const quint32 key = quint32(row) << 8 | quint32(column);
      cells[key] = {type, data};
      dates.remove(key);
      if (type == RecNumber || type == RecRk) {
        if (const auto kind = kindOfXf(u16(data.constData() + 4)))
          dates.insert(key, *kind);
      }
      rows = std::max(rows, row + 1);
      columns = std::max(columns, column + 1);
    };
    int depth = 0; // charts and other objects inside a sheet have streams of their own
    for (size_t i = size_t(*it) + 1; i < records_.size(); ++i) {
      const Record &r = records_[i];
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
        cell(r.type, d, row, column);
        break;
      case RecRk:
        if (d.size() != 10)
          return damaged(QStringLiteral("a number cell has the wrong length"));
        cell(r.type, d, row, column);
        break;
      case RecLabelSst:
        if (d.size() != 10 || u32(d.constData() + 6) >= sstCount_)
          return damaged(QStringLiteral("a text cell names no shared string"));
        cell(r.type, d, row, column);
        break;
      case RecLabel:
      case RecRString: {
        Chars s;
        if (!readString(d, 6, biff8_, false, false, s))
          return damaged(QStringLiteral("a text cell is cut short"));
        QByteArray b = d.left(6);
        putString(b, s, biff8_, false);
        cell(RecLabel, b, row, column);
        break;
      }
      case RecMulRk: {
        const qsizetype n = (d.size() - 6) / 6;
        if (d.size() < 12 || (d.size() - 6) % 6 != 0 || u16(d.constData() + d.size() - 2) != column + n - 1 ||
            column + n - 1 >= MaxColumns)
          return damaged(QStringLiteral("a row of numbers has the wrong length"));
        for (qsizetype k = 0; k < n; ++k) {
          QByteArray rk;
          put16(rk, quint16(row));
          put16(rk, quint16(column + k));
          rk += d.mid(4 + 6 * k, 6);
          cell(RecRk, rk, row, int(column + k));
        }
        break;
      }
      case RecFormula: {
        // The value the formula showed when the workbook was saved.
        if (d.size() < 20)
          return damaged(QStringLiteral("a formula cell is cut short"));
        if (u16(d.constData() + 12) != 0xFFFF) {
          cell(RecNumber, d.left(14), row, column);
        } else if (quint8(d[6]) == 0) {
          // A text result follows in a STRING record.
          size_t k = i + 1;
          while (k < records_.size() && records_[k].type != RecString && records_[k].type != RecEof &&
                 records_[k].type != RecBof && records_[k].type != RecFormula)
            ++k;
          Chars s;
          if (k < records_.size() && records_[k].type == RecString &&
              readString(records_[k].data, 0, biff8_, false, false, s) && s.count > 0) {
            QByteArray b = d.left(6);
            putString(b, s, biff8_, false);
            cell(RecLabel, b, row, column);
          }
        }
        break;
      }
      default:
        break;
      }
    }
    if (!ok)
      return damaged(QStringLiteral("a sheet has no end"));
    // freexl and the sheets keep each row as long as the sheet is wide: a
    // few cells far apart would cost the whole rectangle.
    cellArea_ += qint64(rows) * columns;
    if (cellArea_ > WorkbookStream::MaxCellArea)
      return Error{Error::Code::TooLarge,
                   QStringLiteral("The workbook spans more than %1 cells.").arg(WorkbookStream::MaxCellArea)};
    layout_.dateCells.push_back(dates);
    out.clear();
    put16(out, RecBof);
    put16(out, quint16(records_[*it].data.size()));
    out += records_[*it].data;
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
    for (const auto &[key, record] : cells) {
      put16(out, record.first);
      put16(out, quint16(record.second.size()));
      out += record.second;
    }
    put16(out, RecEof);
    put16(out, 0);
    return {};
  }

  const QByteArray &stream_;
  qint64 cellArea_ = 0; // rows times columns, summed over the sheets
  std::vector<Record> records_;
  QHash<qsizetype, size_t> index_;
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
