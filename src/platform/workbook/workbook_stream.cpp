#include "platform/workbook/workbook_stream.h"

#include "platform/workbook/workbook_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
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
  RecBoolErr = 0x0205,
  RecNumber = 0x0203,
  RecLabel = 0x0204,
  RecString = 0x0207,
  RecRk = 0x027E,
  RecFormat = 0x041E,
  RecBof = 0x0809,
};

constexpr int MaxRecordData = 8224;

Error damaged(const QString &why) {
  return Error{Error::Code::Damaged, QStringLiteral("工作簿已损坏：%1。").arg(why)};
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

// Reads the shared strings over SST and its CONTINUE records. Characters
// that run on into a CONTINUE record start there with a flag byte of their
// own, so one string may be compressed in one record and UTF-16 in the
// next.
Error readSharedStrings(const std::vector<QByteArray> &parts, std::vector<QString> &strings,
                        qint64 &characters) {
  if (parts[0].size() < 8)
    return damaged(QStringLiteral("共享字符串不完整"));
  // The count is the file's word: the strings are taken as they are read,
  // and no workbook of the cells read holds more.
  const quint32 count = u32(parts[0].constData() + 4);
  if (count > quint32(WorkbookStream::MaxCellArea))
    return Error{Error::Code::TooLarge, QStringLiteral("工作簿中的文本过多。")};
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
      return damaged(QStringLiteral("共享字符串不完整"));
    if (left() < 3)
      return damaged(QStringLiteral("共享字符串在其头部断开"));
    const char *p = parts[part].constData() + at;
    qsizetype chars = u16(p);
    const quint8 flags = quint8(p[2]);
    at += 3;
    qsizetype extra = 0;
    if (flags & 0x08) {
      if (left() < 2)
        return damaged(QStringLiteral("共享字符串在其头部断开"));
      extra += 4 * qsizetype(u16(parts[part].constData() + at));
      at += 2;
    }
    if (flags & 0x04) {
      if (left() < 4)
        return damaged(QStringLiteral("共享字符串在其头部断开"));
      extra += u32(parts[part].constData() + at);
      at += 4;
    }
    bool wide = flags & 0x01;
    QString text;
    while (chars > 0) {
      const int charSize = wide ? 2 : 1;
      const qsizetype take = std::min<qsizetype>(chars, left() / charSize);
      text += biff8Text(QByteArray::fromRawData(parts[part].constData() + at, take * charSize), wide);
      chars -= take;
      at += take * charSize;
      if (chars == 0)
        break;
      if (left() != 0)
        return damaged(QStringLiteral("共享字符串在字符中间断开"));
      if (!next() || left() < 1)
        return damaged(QStringLiteral("共享字符串不完整"));
      wide = quint8(parts[part][at]) & 0x01;
      at += 1;
    }
    while (extra > 0) { // formatting runs and phonetic text may run on without a flag byte
      const qsizetype take = std::min<qsizetype>(extra, left());
      extra -= take;
      at += take;
      if (extra > 0 && !next())
        return damaged(QStringLiteral("共享字符串不完整"));
    }
    characters += text.size();
    if (characters > WorkbookStream::MaxTextCharacters)
      return Error{Error::Code::TooLarge, QStringLiteral("工作簿中的文本过长。")};
    strings.push_back(std::move(text));
  }
  return {};
}

// The value of a compact number (RK): a 30-bit integer or the high half of
// a double, either perhaps a hundredth.
double rkValue(quint32 rk) {
  double v = 0;
  if (rk & 0x02) {
    v = double(qint32(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 0x01) ? v / 100 : v;
}

double f64(const char *p) {
  quint64 bits = 0;
  for (int k = 7; k >= 0; --k)
    bits = bits << 8 | quint8(p[k]);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// What a Boolean or an error value shows (BOOLERR records and formula
// results), as Excel and LibreOffice show them; empty for an error code
// Excel does not have.
QString boolErrText(quint8 value, bool error) {
  if (!error)
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  switch (value) {
  case 0x00:
    return QStringLiteral("#NULL!");
  case 0x07:
    return QStringLiteral("#DIV/0!");
  case 0x0F:
    return QStringLiteral("#VALUE!");
  case 0x17:
    return QStringLiteral("#REF!");
  case 0x1D:
    return QStringLiteral("#NAME?");
  case 0x24:
    return QStringLiteral("#NUM!");
  case 0x2A:
    return QStringLiteral("#N/A");
  default:
    return {};
  }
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
      return Error{Error::Code::NotAWorkbook, QStringLiteral("文件中没有 Excel 工作簿。")};
    const quint16 version = u16(first.data.constData());
    if (version != 0x0600 && version != 0x0500)
      return Error{Error::Code::Unsupported, QStringLiteral("工作簿的格式早于 Excel 5，无法读取。")};
    biff8_ = version == 0x0600;
    if (u16(first.data.constData() + 2) != 0x0005)
      return damaged(QStringLiteral("不是以工作簿全局信息开始"));
    if (Error e = globals(first))
      return e;
    if (sheets_.empty()) // Excel keeps at least one sheet
      return damaged(QStringLiteral("没有工作表"));
    if (Error e = findSheets())
      return e;
    // Globals, then the sheets, each one's stream position put into its
    // entry.
    out.clear();
    std::vector<qsizetype> positions;
    for (const Record &r : globals_) {
      put16(out, r.type);
      put16(out, quint16(r.data.size()));
      if (r.type == RecBoundSheet)
        positions.push_back(out.size());
      out += r.data;
    }
    for (size_t i = 0; i < sheets_.size(); ++i) {
      const quint32 at = quint32(out.size());
      for (int k = 0; k < 4; ++k)
        out[positions[i] + k] = char((at >> (8 * k)) & 0xFF);
      if (Error e = sheet(sheets_[i].offset, out))
        return e;
    }
    return {};
  }

private:
  struct Sheet {
    quint32 offset;
    Chars name;
  };

  // Every record's length is checked once, up front; the records are then
  // read where they lie, so a large workbook is never held twice.
  Error check() const {
    if (stream_.size() > qsizetype(std::numeric_limits<quint32>::max()))
      return Error{Error::Code::TooLarge, QStringLiteral("工作簿过大。")};
    qsizetype pos = 0;
    while (stream_.size() - pos >= 4) {
      const quint16 size = u16(stream_.constData() + pos + 2);
      if (size > MaxRecordData)
        return damaged(QStringLiteral("记录过长"));
      if (stream_.size() - pos - 4 < size)
        return damaged(QStringLiteral("文件不完整"));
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

  // The record's data with that of the CONTINUE records after it: a cell's
  // long text runs on into them, split anywhere, even inside a character.
  QByteArray joined(const Record &r) const {
    QByteArray d = r.data;
    for (Record k = at(r.next()); k.offset >= 0 && k.type == RecContinue; k = at(k.next()))
      d += k.data;
    return d;
  }

  // Each sheet's entry must name where one of the stream's records starts.
  Error findSheets() {
    QSet<qsizetype> wanted;
    for (const Sheet &sh : sheets_)
      wanted.insert(qsizetype(sh.offset));
    for (Record r = at(0); r.offset >= 0 && !wanted.isEmpty(); r = at(r.next()))
      wanted.remove(r.offset);
    if (!wanted.isEmpty())
      return damaged(QStringLiteral("工作表在文件之外"));
    return {};
  }

  void keep(quint16 type, const QByteArray &data) { globals_.push_back({type, 0, data}); }

  Error globals(const Record &first) {
    keep(RecBof, first.data);
    for (Record r = at(first.next()); r.offset >= 0; r = at(r.next())) {
      const QByteArray &d = r.data;
      switch (r.type) {
      case RecEof:
        return endGlobals();
      case RecFilePass:
        return Error{Error::Code::Encrypted, QStringLiteral("工作簿有密码保护。")};
      case RecCodePage:
      case RecDateMode:
        if (d.size() != 2)
          return damaged(QStringLiteral("设置的长度不对"));
        if (r.type == RecDateMode)
          layout_.dateBase = u16(d.constData()) == 1 ? DateBase::Base1904 : DateBase::Base1900;
        else
          codePage_ = u16(d.constData());
        break;
      case RecXf: {
        if (d.size() < (biff8_ ? 20 : 16))
          return damaged(QStringLiteral("单元格格式不完整"));
        xfFormats_.push_back(u16(d.constData() + 2));
        QByteArray b = d;
        b[2] = b[3] = 0; // General
        keep(r.type, b);
        break;
      }
      case RecFormat: {
        Chars s;
        if (d.size() < 2 || !readString(d, 2, biff8_, !biff8_, false, s))
          return damaged(QStringLiteral("数字格式不完整"));
        // Only the format's letters matter, so 8-bit text reads as Latin-1.
        formats_.insert(u16(d.constData()), biff8Text(s.bytes, s.wide));
        break;
      }
      case RecBoundSheet: {
        Chars s;
        if (d.size() < 6 || !readString(d, 6, biff8_, true, false, s) || s.count == 0)
          return damaged(QStringLiteral("工作表目录项不完整"));
        // freexl gets the sheet's number for its name; the name is read
        // here once the code page is known.
        QByteArray b = d.left(6);
        b[0] = b[1] = b[2] = b[3] = 0; // the position is filled in when the streams are laid out
        const QByteArray number = QByteArray::number(qulonglong(sheets_.size() + 1));
        putString(b, Chars{quint16(number.size()), false, number}, biff8_, true);
        keep(r.type, b);
        sheets_.push_back({u32(d.constData()), s});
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
        if (Error e = readSharedStrings(parts, shared_, decoded_))
          return e;
        r = last;
        break;
      }
      default:
        break; // not needed for the cells
      }
    }
    return damaged(QStringLiteral("工作簿全局信息没有结尾"));
  }

  // Excel 5/95 texts are in the workbook's code page (Windows Latin 1 when
  // it names none); freexl sees no text of them, so it is told a code page
  // it always takes.
  Error endGlobals() {
    if (!biff8_) {
      const quint16 codePage = codePage_.value_or(1252);
      decoder_.emplace(codePage);
      if (!decoder_->ok())
        return Error{Error::Code::Unsupported,
                     QStringLiteral("工作簿使用的代码页 %1 无法读取。").arg(codePage)};
      QByteArray setting;
      put16(setting, 1252);
      globals_.insert(globals_.begin() + 1, Record{RecCodePage, 0, setting});
    } else if (codePage_) {
      QByteArray setting;
      put16(setting, *codePage_);
      globals_.insert(globals_.begin() + 1, Record{RecCodePage, 0, setting});
    }
    for (const Sheet &sh : sheets_) {
      layout_.sheetNames.push_back(text(sh.name));
      decoded_ += layout_.sheetNames.back().size();
    }
    keep(RecEof, {});
    return weighTexts();
  }

  QString text(const Chars &s) { return biff8_ ? biff8Text(s.bytes, s.wide) : decoder_->decode(s.bytes); }

  // The texts read so far, and the cells' texts (one shared string may
  // stand in millions of cells).
  Error weighTexts() const {
    if (decoded_ > WorkbookStream::MaxTextCharacters || shown_ > WorkbookStream::MaxTextCharacters ||
        shared_.size() > size_t(WorkbookStream::MaxCellArea))
      return Error{Error::Code::TooLarge, QStringLiteral("工作簿中的文本过长。")};
    return {};
  }

  // A cell as the sheet gives it: where its record lies, and how the
  // rebuilt record or its text is made from it.
  enum class CellKind : quint8 { Number, Rk, LabelSst, Label, MulRkPart, FormulaNumber, FormulaText, Shown };
  struct CellRef {
    quint32 key;  // row << 8 | column
    quint32 at;   // the cell's record
    quint32 text; // a formula's STRING record
    CellKind kind;
    quint8 part; // which number of a MULRK
  };

  // Appends the rebuilt sheet to out.
  Error sheet(quint32 offset, QByteArray &out) {
    const Record bof = at(qsizetype(offset));
    if (bof.offset <= 0 || bof.type != RecBof || bof.data.size() < 8)
      return damaged(QStringLiteral("工作表在文件之外"));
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
      case RecBoolErr:
        if (d.size() < 6 || column >= MaxColumns)
          return damaged(QStringLiteral("单元格在工作表之外"));
        break;
      default:
        continue;
      }
      switch (r.type) {
      case RecNumber:
        if (d.size() != 14)
          return damaged(QStringLiteral("数字单元格的长度不对"));
        cell(CellKind::Number, r, row, column);
        break;
      case RecRk:
        if (d.size() != 10)
          return damaged(QStringLiteral("数字单元格的长度不对"));
        cell(CellKind::Rk, r, row, column);
        break;
      case RecBoolErr:
        if (d.size() < 8) // LibreOffice adds a byte
          return damaged(QStringLiteral("逻辑值单元格不完整"));
        cell(CellKind::Shown, r, row, column);
        break;
      case RecLabelSst:
        if (d.size() != 10 || u32(d.constData() + 6) >= shared_.size())
          return damaged(QStringLiteral("文本单元格指向不存在的共享字符串"));
        cell(CellKind::LabelSst, r, row, column);
        break;
      case RecLabel:
      case RecRString: {
        Chars s;
        if (!readString(joined(r), 6, biff8_, false, false, s))
          return damaged(QStringLiteral("文本单元格不完整"));
        cell(CellKind::Label, r, row, column);
        break;
      }
      case RecMulRk: {
        const qsizetype n = (d.size() - 6) / 6;
        if (d.size() < 12 || (d.size() - 6) % 6 != 0 || u16(d.constData() + d.size() - 2) != column + n - 1 ||
            column + n - 1 >= MaxColumns)
          return damaged(QStringLiteral("一行数字的长度不对"));
        for (qsizetype k = 0; k < n && !tooLarge; ++k)
          cell(CellKind::MulRkPart, r, row, int(column + k), int(k));
        break;
      }
      case RecFormula: {
        // The value the formula showed when the workbook was saved.
        if (d.size() < 20)
          return damaged(QStringLiteral("公式单元格不完整"));
        if (u16(d.constData() + 12) != 0xFFFF) {
          cell(CellKind::FormulaNumber, r, row, column);
        } else if (quint8(d[6]) == 0) {
          // A text result follows in a STRING record.
          Record k = at(r.next());
          while (k.offset >= 0 && k.type != RecString && k.type != RecEof && k.type != RecBof &&
                 k.type != RecFormula)
            k = at(k.next());
          Chars s;
          if (k.offset >= 0 && k.type == RecString && readString(joined(k), 0, biff8_, false, false, s) &&
              s.count > 0)
            cell(CellKind::FormulaText, r, row, column, 0, k.offset);
        } else if (quint8(d[6]) == 1 || quint8(d[6]) == 2) { // a Boolean or an error value
          cell(CellKind::Shown, r, row, column);
        }
        break;
      }
      default:
        break;
      }
    }
    if (tooLarge)
      return Error{Error::Code::TooLarge,
                   QStringLiteral("工作簿超过 %1 个单元格。").arg(WorkbookStream::MaxCellArea)};
    if (!ok)
      return damaged(QStringLiteral("工作表没有结尾"));
    cellArea_ += qint64(rows) * columns;
    // In cell order, the last one given for a cell kept.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const CellRef &a, const CellRef &b) { return a.key < b.key; });
    // freexl keeps every cell of a sheet's rectangle, so it is given the
    // numbers alone, one after the other in rows as wide as a sheet; the
    // layout says which cell each one is. The sheet's size is filled in
    // once they are counted.
    put16(out, RecBof);
    put16(out, quint16(bof.data.size()));
    out += bof.data;
    const int dimSize = biff8_ ? 14 : 10;
    put16(out, RecDimensions);
    put16(out, quint16(dimSize));
    const qsizetype dimAt = out.size();
    out += QByteArray(dimSize, '\0');
    QHash<quint32, WorkbookStream::DateKind> dates;
    std::vector<WorkbookStream::Text> texts;
    std::vector<quint32> numbers;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i + 1 < cells.size() && cells[i + 1].key == cells[i].key)
        continue;
      const CellRef &c = cells[i];
      if (std::optional<QString> shown = shownText(c)) {
        if (shown->isEmpty())
          continue;
        shown_ += shown->size();
        if (Error e = weighTexts())
          return e;
        texts.push_back({c.key, std::move(*shown)});
        continue;
      }
      const quint16 xf = putNumber(out, c, quint32(numbers.size()));
      numbers.push_back(c.key);
      if (const auto kind = kindOfXf(xf))
        dates.insert(c.key, *kind);
    }
    put16(out, RecEof);
    put16(out, 0);
    const quint32 used = quint32(numbers.size());
    QByteArray dim;
    if (biff8_) {
      put32(dim, 0);
      put32(dim, (used + MaxColumns - 1) / MaxColumns);
    } else {
      put16(dim, 0);
      put16(dim, quint16((used + MaxColumns - 1) / MaxColumns));
    }
    put16(dim, 0);
    put16(dim, quint16(std::min<quint32>(used, MaxColumns)));
    put16(dim, 0);
    out.replace(dimAt, dim.size(), dim);
    layout_.dateCells.push_back(std::move(dates));
    layout_.texts.push_back(std::move(texts));
    layout_.numbers.push_back(std::move(numbers));
    return {};
  }

  // The text a cell shows, read here; nullopt for a number freexl reads.
  std::optional<QString> shownText(const CellRef &c) {
    const QByteArray d = at(c.at).data;
    Chars s;
    switch (c.kind) {
    case CellKind::LabelSst:
      return shared_[u32(d.constData() + 6)];
    case CellKind::Label: // checked when the cell was read
      readString(joined(at(c.at)), 6, biff8_, false, false, s);
      return text(s);
    case CellKind::FormulaText:
      readString(joined(at(c.text)), 0, biff8_, false, false, s);
      return text(s);
    case CellKind::Shown: // a BOOLERR record, or a formula's Boolean or error result
      if (quint16(at(c.at).type) == RecBoolErr)
        return boolErrText(quint8(d[6]), d[7] != 0);
      return boolErrText(quint8(d[8]), quint8(d[6]) == 2);
    case CellKind::Number:
    case CellKind::FormulaNumber:
      return elapsed(u16(d.constData() + 4), f64(d.constData() + 6));
    case CellKind::Rk:
      return elapsed(u16(d.constData() + 4), rkValue(u32(d.constData() + 6)));
    case CellKind::MulRkPart:
      return elapsed(u16(d.constData() + 4 + 6 * c.part), rkValue(u32(d.constData() + 6 + 6 * c.part)));
    }
    return std::nullopt;
  }

  // A number under an elapsed-time format, as it shows it.
  std::optional<QString> elapsed(quint16 xf, double value) const {
    if (xf >= xfFormats_.size())
      return std::nullopt;
    const quint16 format = xfFormats_[xf];
    const auto own = formats_.constFind(format);
    if (own != formats_.constEnd())
      return WorkbookStream::elapsedText(value, *own);
    if (format == 46) // built in
      return WorkbookStream::elapsedText(value, QStringLiteral("[h]:mm:ss"));
    return std::nullopt;
  }

  // Puts the number cell's rebuilt record at the packed position given;
  // returns its cell format.
  quint16 putNumber(QByteArray &out, const CellRef &c, quint32 position) const {
    const QByteArray d = at(c.at).data;
    QByteArray b;
    put16(b, quint16(position / MaxColumns));
    put16(b, quint16(position % MaxColumns));
    quint16 type = RecNumber;
    switch (c.kind) {
    case CellKind::MulRkPart:
      type = RecRk;
      b += d.mid(4 + 6 * c.part, 6);
      break;
    case CellKind::Rk:
      type = RecRk;
      b += d.mid(4, 6);
      break;
    default: // a number, or a formula's
      b += d.mid(4, 10);
      break;
    }
    put16(out, type);
    put16(out, quint16(b.size()));
    out += b;
    return u16(b.constData() + 4);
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
  std::vector<QString> shared_;
  std::optional<quint16> codePage_;
  std::optional<CodePage> decoder_;
  qint64 decoded_ = 0; // characters of the texts read
  qint64 shown_ = 0;   // characters of the cells' texts
};

} // namespace

Error WorkbookStream::rebuild(const QByteArray &stream, QByteArray &clean, Layout &layout) {
  clean.clear();
  Rebuilder rebuilder(stream);
  Error e = rebuilder.run(clean);
  layout = e ? Layout() : std::move(rebuilder.layout_);
  return e;
}

} // namespace tq::workbook
