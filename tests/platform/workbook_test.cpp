// Excel 97-2003 workbooks: what we write is read back by freexl and by an
// independent reader (xlrd); damaged files give errors, never crashes.
#include "platform/workbook/compound_file.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbook_reader.h"
#include "platform/workbook/workbook_stream.h"
#include "platform/workbook/workbook_writer.h"
#include "support/temp_folder.h"
#include "workbook_records.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>

using namespace tq::workbook;
using namespace tq::workbook::records;

namespace tq::workbook {
// googletest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of Cell; elsewhere a failed comparison would not print through it. The text is cut to 40
// characters because some tests compare cells of many thousands.
void PrintTo(const Cell &cell, std::ostream *os) {
  // Indexed by the enumerator's integer value, so the names must stay in the order in which
  // Cell::Type declares its values, and a new type needs an entry here.
  static const char *types[] = {"empty", "text", "number", "date"};
  *os << types[int(cell.type())] << " \"" << cell.displayText().left(40).toStdString() << "\"";
}
} // namespace tq::workbook

namespace {

// The balance-adjustment statement as the account book exports it: two
// header rows, the first with merged titles over the two halves.
Sheet accountBook() {
  Sheet s(QStringLiteral("银行存款余额调节表"));
  s.setHeaderRows(2);
  s.setText(0, 0, QStringLiteral("ID"));
  s.setText(0, 1, QStringLiteral("企业未达账"));
  // A merged range is first row, first column, number of rows, number of columns. This one covers
  // columns 1 to 5 of row 0 and the next one columns 6 to 11, so the two touch without
  // overlapping.
  s.addMergedRange({0, 1, 1, 5});
  s.setText(0, 6, QStringLiteral("银行未达账"));
  s.addMergedRange({0, 6, 1, 6});
  const QStringList second = {
      QStringLiteral("ID"),       QStringLiteral("项目"),   QStringLiteral("日期"),
      QStringLiteral("结算方式"), QStringLiteral("结算号"), QStringLiteral("金额"),
      QStringLiteral("项目"),     QStringLiteral("日期"),   QStringLiteral("凭证字号"),
      QStringLiteral("结算方式"), QStringLiteral("结算号"), QStringLiteral("金额")};
  for (int c = 0; c < second.size(); ++c) {
    s.setText(1, c, second[c]);
    // Integer division: 1500 / 126 gives 11 whole characters, which the width check in the xlrd
    // test expects back as 11 * 256.
    s.setColumnWidth(c, 1500 / 126);
  }
  // Has to follow the loop, which gives column 1 the common width too. The half character tests
  // that fractions survive: 20.5 * 256 is 5248, or 20 * 256 + 128.
  s.setColumnWidth(1, 20.5);
  s.setNumber(2, 0, 1);
  s.setText(2, 1, QStringLiteral("银行已收企业未收"));
  // A date given as text must come back as text; only the cells made with Cell::date below are to
  // be read as dates.
  s.setText(2, 2, QStringLiteral("2024-03-15"));
  s.setNumber(2, 5, 12345.67);
  s.setNumber(3, 0, 2);
  s.setNumber(3, 11, -0.5);
  // The three forms of a date cell, one in each column: a day alone, a day with a time, and a time
  // alone, which has a null QDate. The seconds in the second one show whether the fraction of the
  // serial is kept finely enough.
  s.setCell(3, 2, Cell::date(QDate(2024, 2, 29)));
  s.setCell(3, 3, Cell::date(QDate(1999, 12, 31), QTime(23, 59, 58)));
  s.setCell(3, 4, Cell::date(QDate(), QTime(8, 30, 0)));
  return s;
}

// Shared by the round trip, damage and failed write tests. The xlrd test relies on the order of
// the sheets, as it looks up widths and merges under index 0 and the default name under index 1.
Workbook sampleBook() {
  Workbook b;
  b.sheets.push_back(accountBook());
  Sheet plain; // no name: the default
  plain.setText(0, 0, QStringLiteral("Name"));
  plain.setText(0, 1, QStringLiteral("Größe")); // Latin-1 beyond ASCII, stored narrow
  plain.setNumber(1, 1, 3);
  // The first character takes two UTF-16 units, so a writer or reader that confuses units with
  // characters would get the length of this text wrong.
  plain.setText(1, 0, QStringLiteral("𠀀 outside the BMP"));
  // Column 255 is the last one a sheet has. This one cell stretches the used range to 255 rows by
  // 256 columns, nearly all of it empty, so gaps between cells are tested as well.
  plain.setNumber(254, 255, 1e300);
  b.sheets.push_back(plain);
  return b;
}

// Cells as long as a cell holds: their characters run over several records.
Sheet longTexts() {
  // Three ways to fill long texts: two bytes for each character, a long run of ASCII whose last
  // character does not fit in one byte, and Latin-1 letters that do. The first two are exactly
  // MaxTextLength long, the greatest length that is accepted.
  Sheet s(QStringLiteral("长文本"));
  s.setText(0, 0, QString(MaxTextLength, QChar(u'账')));
  s.setText(1, 0, QString(MaxTextLength - 1, QChar(u'x')) + QStringLiteral("尾"));
  s.setText(2, 0, QString(20000, QChar(u'é')));
  return s;
}

// An xlrd dump of a workbook as JSON: per sheet its name, cells
// [row, col, type, value], column widths (1/256 character), merges and the
// horizontal alignment of each cell's format.
const char *kXlrdDump = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"datemode": book.datemode, "sheets": []}
for sh in book.sheets():
    cells = []
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                continue
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = list(xlrd.xldate_as_tuple(value, book.datemode))
            align = book.xf_list[cell.xf_index].alignment
            cells.append([r, c, cell.ctype, value, align.hor_align, align.vert_align])
    widths = {str(c): info.width for c, info in sh.colinfo_map.items()}
    out["sheets"].append({"name": sh.name, "cells": cells, "widths": widths,
                          "merged": [list(m) for m in sh.merged_cells]})
print(json.dumps(out))
)PY";

// Returns an empty object after a failure. The failure is recorded with ADD_FAILURE because
// googletest's ASSERT macros cannot be used in a function that returns a value. Callers need a
// check that an empty object fails, as reading an absent key gives 0 or an empty array and no
// error.
QJsonObject xlrdDump(const tq::test::TempFolder &folder, const QString &xls) {
  const QString script = folder.write(QStringLiteral("dump.py"), kXlrdDump);
  QProcess p;
  // The Debian interpreter, which has python3-xlrd, even where another python3 comes first.
  const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                             ? QStringLiteral("/usr/bin/python3")
                             : QStringLiteral("python3");
  // The arguments go to the interpreter as a list and not through a shell, so spaces and Chinese
  // characters in the path need no quoting.
  p.start(python, {script, xls});
  // waitForFinished is also false when the interpreter could not be started, so a machine without
  // Python ends here and not with an empty dump. The limit is 60 seconds.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "xlrd: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Checks the written file against a reader that shares no code with ours, so that a mistake made
// alike in our writer and our reader cannot cancel out.
TEST(WorkbookTest, XlrdReadsTheWrittenCellsWidthsAndMerges) {
  tq::test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("导出.xls"));
  Workbook book = sampleBook();
  book.sheets.push_back(longTexts());
  // An Error converts to true when something went wrong, so ASSERT_FALSE here means that the write
  // succeeded.
  ASSERT_FALSE(WorkbookWriter::write(book, path));
  const QJsonObject dump = xlrdDump(folder, path);
  const QJsonArray sheets = dump[QStringLiteral("sheets")].toArray();
  // Fatal, since the checks below index three sheets. It is also what stops the test when the dump
  // is empty.
  ASSERT_EQ(sheets.size(), 3);
  EXPECT_EQ(dump[QStringLiteral("datemode")].toInt(), 0);
  EXPECT_EQ(sheets[0][QStringLiteral("name")].toString(), QStringLiteral("银行存款余额调节表"));
  EXPECT_EQ(sheets[1][QStringLiteral("name")].toString(), QStringLiteral("Sheet2"));

  for (int s = 0; s < 3; ++s) {
    const Sheet &sheet = book.sheets[size_t(s)];
    const QJsonArray cells = sheets[s][QStringLiteral("cells")].toArray();
    // The loop over the dump only visits cells that xlrd found. Counting the cells that hold
    // something and comparing the totals is what reveals a cell lost in writing.
    int expected = 0;
    for (const auto &row : sheet.rows())
      for (const Cell &c : row)
        expected += c.isEmpty() ? 0 : 1;
    EXPECT_EQ(cells.size(), expected);
    for (const QJsonValue &v : cells) {
      const QJsonArray a = v.toArray();
      const int r = a[0].toInt(), c = a[1].toInt(), type = a[2].toInt();
      const Cell &cell = sheet.cell(r, c);
      SCOPED_TRACE(testing::Message() << "sheet " << s << " cell " << r << "," << c);
      // The numbers compared with type are xlrd's cell types: 1 for text, 2 for a number, 3 for a
      // date. A number and a date are both stored as a double, so a type of 3 also proves that the
      // cell got a date format.
      switch (cell.type()) {
      case Cell::Type::Text:
        EXPECT_EQ(type, 1);
        EXPECT_EQ(a[3].toString(), cell.textValue());
        break;
      case Cell::Type::Number:
        EXPECT_EQ(type, 2);
        // Exact equality is right here: Python prints a double with enough digits to parse back to
        // the same value, so the JSON in between loses nothing.
        EXPECT_EQ(a[3].toDouble(), cell.numberValue());
        break;
      case Cell::Type::Date: {
        EXPECT_EQ(type, 3);
        const QJsonArray t = a[3].toArray(); // y, m, d, h, min, s; 0, 0, 0 for a time alone
        const QDate d = cell.dateValue();
        // A date without a time is stored as a whole serial, which xlrd gives as midnight.
        const QTime time = cell.hasTime() ? cell.timeValue() : QTime(0, 0);
        EXPECT_EQ(t[0].toInt(), d.isValid() ? d.year() : 0);
        EXPECT_EQ(t[1].toInt(), d.isValid() ? d.month() : 0);
        EXPECT_EQ(t[2].toInt(), d.isValid() ? d.day() : 0);
        EXPECT_EQ(QTime(t[3].toInt(), t[4].toInt(), t[5].toInt()), time);
        break;
      }
      case Cell::Type::Empty:
        ADD_FAILURE() << "xlrd reads a cell that was not written";
      }
      // Header rows are centred across and down; other cells keep the default.
      const bool header = r < sheet.headerRows();
      // These are the alignment codes of the file format. Across, 2 is centred and 0 is general;
      // down, 1 is centred and 2 is bottom. So the 2 in this line and the 2 in the next mean
      // different things.
      EXPECT_EQ(a[4].toInt(), header ? 2 : 0);
      EXPECT_EQ(a[5].toInt(), header ? 1 : 2);
    }
  }

  const QJsonObject widths = sheets[0][QStringLiteral("widths")].toObject();
  // One width for each of the twelve columns set in accountBook; the second sheet sets none and
  // must not get any.
  EXPECT_EQ(widths.size(), 12);
  EXPECT_EQ(widths[QStringLiteral("0")].toInt(), 11 * 256); // 1500 twips
  EXPECT_EQ(widths[QStringLiteral("1")].toInt(), 20 * 256 + 128);
  EXPECT_TRUE(sheets[1][QStringLiteral("widths")].toObject().isEmpty());

  // xlrd gives merges as [first row, row after, first column, column after].
  const QJsonArray merged = sheets[0][QStringLiteral("merged")].toArray();
  ASSERT_EQ(merged.size(), 2);
  // The column after is the first column plus the number of columns: {0, 1, 1, 5} ends before
  // column 6, and {0, 6, 1, 6} before column 12.
  EXPECT_EQ(merged[0].toArray(), QJsonArray({0, 1, 1, 6}));
  EXPECT_EQ(merged[1].toArray(), QJsonArray({0, 1, 6, 12}));
}

// Compares cells only, not widths, merges or header rows. The counts come first because the loop
// runs over the written range: an extra cell outside it would show only as a larger count. Empty
// cells inside the range are compared too, so a value that lands in the wrong place is found
// twice.
void expectSameCells(const Sheet &written, const Sheet &read) {
  EXPECT_EQ(read.rowCount(), written.rowCount());
  EXPECT_EQ(read.columnCount(), written.columnCount());
  for (int r = 0; r < written.rowCount(); ++r)
    for (int c = 0; c < written.columnCount(); ++c)
      EXPECT_EQ(read.cell(r, c), written.cell(r, c))
          << "cell " << r << "," << c << ": wrote \"" << written.text(r, c).toStdString() << "\", read \""
          << read.text(r, c).toStdString() << "\"";
}

TEST(WorkbookTest, FreexlReadsBackWhatWasWritten) {
  tq::test::TempFolder folder;
  Workbook book = sampleBook();
  // Enough text to run the shared strings over several records, with a
  // Chinese and a Latin-1 string split between two of them.
  Sheet many(QStringLiteral("摘要"));
  // The row number makes each text different, so none can share an entry in the table of shared
  // strings and the table really grows by 3000 strings.
  for (int r = 0; r < 3000; ++r) {
    many.setText(r, 0, QStringLiteral("第%1行 收款").arg(r));
    many.setNumber(r, 1, r * 0.01);
  }
  // The two texts take 8000 bytes each, at two bytes and one byte a character. A BIFF8 record
  // holds at most 8224 bytes, so both cannot fit in one record.
  many.setText(3000, 0, QString(4000, QChar(u'账')));
  many.setText(3001, 0, QString(8000, QChar(u'é')));
  book.sheets.push_back(many);

  const QString path = folder.file(QStringLiteral("book.xls"));
  ASSERT_FALSE(WorkbookWriter::write(book, path));
  const auto result = WorkbookReader::read(path);
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  ASSERT_EQ(result.workbook.sheets.size(), 3u);
  EXPECT_EQ(result.workbook.dateBase, DateBase::Base1900);
  const QStringList names = {QStringLiteral("银行存款余额调节表"), QStringLiteral("Sheet2"),
                             QStringLiteral("摘要")};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.workbook.sheets[i].name(), names[int(i)]);
    expectSameCells(book.sheets[i], result.workbook.sheets[i]);
  }
}

// The same day has a different serial under each base, so the base has to be applied in writing,
// stored in the file and applied again in reading.
TEST(WorkbookTest, DatesOfA1904WorkbookReadBackAsTheSameDays) {
  tq::test::TempFolder folder;
  Workbook book;
  book.dateBase = DateBase::Base1904;
  Sheet s;
  s.setCell(0, 0, Cell::date(QDate(1904, 1, 1))); // serial 0, the base's first day
  s.setCell(1, 0, Cell::date(QDate(2024, 3, 15), QTime(10, 5, 7)));
  // As a serial this would be a day in either base. Without a date format it must not be taken for
  // one, nor be shifted by the difference between the bases.
  s.setNumber(2, 0, 45366); // a plain number stays a number
  book.sheets.push_back(s);
  const QString path = folder.file(QStringLiteral("mac.xls"));
  ASSERT_FALSE(WorkbookWriter::write(book, path));
  const auto result = WorkbookReader::read(path);
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  EXPECT_EQ(result.workbook.dateBase, DateBase::Base1904);
  expectSameCells(s, result.workbook.sheets.at(0));
  // Asks xlrd for the base recorded in the file, as our writer and reader could agree with each
  // other and still store it wrongly.
  EXPECT_EQ(xlrdDump(folder, path)[QStringLiteral("datemode")].toInt(), 1);
}

TEST(WorkbookTest, SerialsCountFromTheWorkbooksBase) {
  struct Case {
    double serial;
    DateBase base;
    QDateTime expected;
  };
  // All times are in UTC, so the time zone and daylight saving of the machine cannot move an
  // expected value.
  const auto at = [](int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
  };
  // Serial 60 has no day, so 59 and 61 are neighbouring days. The fraction .999999 lies 0.000001
  // day, or 86.4 ms, before midnight, which to the nearest millisecond is 23:59:59.914. The two
  // bases lie 1462 days apart: 45366 and 43904 are both 2024-03-15. An empty QDateTime stands for
  // a serial that has no date: the false leap day, a negative value, one past the year 9999, or
  // NaN.
  const Case cases[] = {
      {1, DateBase::Base1900, at(1900, 1, 1)},
      {59, DateBase::Base1900, at(1900, 2, 28)},
      {60, DateBase::Base1900, QDateTime()}, // Excel's 1900-02-29 never was
      {61, DateBase::Base1900, at(1900, 3, 1)},
      {45366.5, DateBase::Base1900, at(2024, 3, 15, 12)},
      {45366.999999, DateBase::Base1900, at(2024, 3, 15, 23, 59, 59).addMSecs(914)},
      {2958465, DateBase::Base1900, at(9999, 12, 31)},
      {2958466, DateBase::Base1900, QDateTime()},
      {-1, DateBase::Base1900, QDateTime()},
      {std::numeric_limits<double>::quiet_NaN(), DateBase::Base1900, QDateTime()},
      {0, DateBase::Base1904, at(1904, 1, 1)},
      {43904.25, DateBase::Base1904, at(2024, 3, 15, 6)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(dateTimeFromSerial(c.serial, c.base), c.expected);
    // Only a serial with a date can be turned back. The tolerance of 1e-6 day is about 86 ms, far
    // more than the rounding to whole milliseconds takes away.
    if (c.expected.isValid()) {
      EXPECT_NEAR(serialFromDateTime(c.expected, c.base), c.serial, 1e-6);
    }
  }
}

TEST(WorkbookTest, CellsShowAsTheGridShowsThem) {
  // With 15 significant digits 0.1 + 0.2, stored as 0.30000000000000004, shows as 0.3, and
  // 123456789.123456789 keeps nine digits before the point and six after. Very large and very
  // small values change to an exponent, while a whole number of 13 digits is still written out.
  // Negative zero loses its sign.
  const std::pair<Cell, const char *> cases[] = {
      {Cell(), ""},
      {Cell::text(QStringLiteral("00123")), "00123"},
      {Cell::number(3), "3"},
      {Cell::number(-0.0), "0"},
      {Cell::number(12.5), "12.5"},
      {Cell::number(0.1 + 0.2), "0.3"}, // 15 significant digits, as a spreadsheet shows them
      {Cell::number(100 * 1.13), "113"},
      {Cell::number(7092.450000000001), "7092.45"},
      {Cell::number(-0.1 - 0.2), "-0.3"},
      {Cell::number(123456789.123456789), "123456789.123457"},
      {Cell::number(1.0 / 3), "0.333333333333333"},
      {Cell::number(1234567890123.0), "1234567890123"},
      {Cell::number(1e20), "1e+20"},
      {Cell::number(0.0000001), "1e-07"},
      {Cell::date(QDate(2024, 3, 5)), "2024-03-05"},
      {Cell::date(QDate(2024, 3, 5), QTime(7, 8, 9)), "2024-03-05 07:08:09"},
      {Cell::date(QDate(), QTime(17, 0, 0)), "17:00:00"},
  };
  for (const auto &[cell, text] : cases)
    EXPECT_EQ(cell.displayText(), QString::fromUtf8(text));
  EXPECT_TRUE(Cell::text(QString()).isEmpty()); // empty text is an empty cell
}

// The range is given by the last row and the last column that hold something, each plus one, so it
// must be worked out again when a cell is cleared.
TEST(WorkbookTest, TheUsedRangeFollowsTheCellsThatHoldSomething) {
  Sheet s;
  s.setText(0, 1, QStringLiteral("a"));
  s.setNumber(2, 5, 1);
  EXPECT_EQ(s.rowCount(), 3);
  EXPECT_EQ(s.columnCount(), 6);
  // The row count falls from 3 to 1 and not to 2: row 1 never held anything, so it does not count
  // once row 2 is empty.
  s.setText(2, 5, QString()); // clearing the last cell shrinks the range
  EXPECT_EQ(s.rowCount(), 1);
  EXPECT_EQ(s.columnCount(), 2);
  // Writes outside the sheet are ignored without an error. Valid indexes run from 0 to one below
  // MaxRows and MaxColumns, so the two limits themselves are already outside.
  s.setNumber(-1, 0, 1);
  s.setNumber(0, MaxColumns, 1);
  s.setNumber(MaxRows, 0, 1);
  EXPECT_EQ(s.rowCount(), 1);
  EXPECT_EQ(s.columnCount(), 2);
  // Reading outside the used range, even at a negative index, gives an empty cell. expectSameCells
  // relies on this when the sheet read is smaller than the one written.
  EXPECT_TRUE(s.cell(5, 5).isEmpty());
  EXPECT_TRUE(s.cell(-1, 0).isEmpty());
}

// A compound file holding a stream that is not a workbook, built with the
// same writer's container on a different stream name.
QByteArray renamedStream(QByteArray file) {
  // Names in a compound file's directory are UTF-16, low byte first, hence the zero after each
  // letter. The length of 16 must be given, as a QByteArray made from a plain literal would end at
  // the first zero.
  const QByteArray from = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
  const QByteArray to = QByteArray("X\0o\0r\0k\0b\0o\0o\0k\0", 16);
  // The new name is as long as the old one, so nothing else in the container moves and it stays
  // sound. If the name is not found the file is returned unchanged, and the test using it fails
  // because the workbook then reads.
  const qsizetype at = file.indexOf(from);
  if (at >= 0)
    file.replace(at, to.size(), to);
  return file;
}

TEST(WorkbookTest, DamagedFilesGiveAnErrorNeverAWorkbook) {
  tq::test::TempFolder folder;
  QByteArray good;
  ASSERT_FALSE(WorkbookWriter::encode(sampleBook(), good));
  // Makes sure that the cuts below mean what their names say: half of 4096 bytes still holds the
  // whole 512-byte header and some sectors after it.
  ASSERT_GE(good.size(), 4096);

  // Overwrites bytes at a position with a value.
  const auto patched = [&](qsizetype at, const QByteArray &bytes) {
    // Works on a copy, so each case starts from the sound file. As many bytes are replaced as are
    // put in, so the size of the file and the positions after them stay the same.
    QByteArray b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct Case {
    const char *name;
    QByteArray bytes;
    Error::Code code;
  };
  // The error code depends on how far the reader gets. Bytes that are no compound file are
  // NotAWorkbook, and so is a sound container without a workbook stream; a compound file with a
  // broken structure is Damaged. The patched fields hold little-endian numbers: 0x1E at offset
  // 0x1E is a sector size of 2 to the power 30, and FF FF FF 0F is sector 0x0FFFFFFF.
  const Case cases[] = {
      {"empty file", QByteArray(), Error::Code::NotAWorkbook},
      {"text file", QByteArray("ID,Name\n1,a\n"), Error::Code::NotAWorkbook},
      {"xlsx (zip) file", QByteArray("PK\x03\x04") + QByteArray(600, 'z'), Error::Code::NotAWorkbook},
      {"header only", good.left(512), Error::Code::Damaged},
      {"cut in the middle", good.left(good.size() / 2), Error::Code::Damaged},
      {"last sector missing", good.left(good.size() - 512), Error::Code::Damaged},
      {"no workbook stream", renamedStream(good), Error::Code::NotAWorkbook},
      {"sector size 2^30", patched(0x1E, QByteArray("\x1E\x00", 2)), Error::Code::Damaged},
      {"FAT sector beyond the file", patched(0x4C, QByteArray("\xFF\xFF\xFF\x0F", 4)), Error::Code::Damaged},
      {"directory start beyond the file", patched(0x30, QByteArray("\x00\x00\x00\x70", 4)),
       Error::Code::Damaged},
      {"every byte after the header zero", good.left(512) + QByteArray(good.size() - 512, '\0'),
       Error::Code::Damaged},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.write(QStringLiteral("damaged.xls"), c.bytes);
    const auto result = WorkbookReader::read(path);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error.code, c.code) << result.error.message.toStdString();
    EXPECT_FALSE(result.error.message.isEmpty());
    // A failed read must not hand over the sheets it had finished before the error.
    EXPECT_TRUE(result.workbook.sheets.empty());
  }
  const auto missing = WorkbookReader::read(folder.file(QStringLiteral("none.xls")));
  EXPECT_EQ(missing.error.code, Error::Code::FileNotFound);
  // A folder exists but is no file, and is reported in the same way as a path that leads nowhere.
  EXPECT_EQ(WorkbookReader::read(folder.path()).error.code, Error::Code::FileNotFound);
}

TEST(WorkbookTest, ReadsExcel5WorkbooksInTheirCodePageWithFormulaResults) {
  // An Excel 95 workbook in GBK: sheet 工资表 with 收款, 12.5, a formula
  // showing 42, a formula showing 合计, and 7 as a compact number.
  const QByteArray bof5 = le({0x0500, 0x0005, 0, 0});
  // The first record carries the version, 0x0500, and 0x0005 for the globals; sheets carry 0x0010
  // in that place. Text in this version has no encoding of its own, so code page 936 must be known
  // before names and cells can be decoded.
  std::vector<Rec> globals = {{0x0809, bof5}, {0x0042, le({936})}};
  for (int i = 0; i < 16; ++i)
    globals.push_back({0x00E0, QByteArray(16, '\0')});
  // The cells below name format 15, the last of the 16 added above. The four zero bytes at the
  // front are filled in by recordStream with the position of the sheet. The name is counted in
  // bytes: 6 for three Chinese characters.
  globals.push_back({0x0085, le32(0) + QByteArray("\x00\x00\x06\xB9\xA4\xD7\xCA\xB1\xED", 9)});
  globals.push_back({0x000A, {}});
  // A cell record starts with row, column and format. In the second formula, 0xFFFF at the end of
  // the result says that it is no number and that the text follows in the next record, so these
  // two must stay together. In the compact number the bit of value 2 marks an integer held above
  // the two lowest bits: 7 * 4 + 2 = 30.
  const std::vector<Rec> sheet = {
      {0x0809, le({0x0500, 0x0010, 0, 0})},
      {0x0204, le({0, 0, 15, 4}) + QByteArray("\xCA\xD5\xBF\xEE")},
      {0x0203, le({0, 1, 15}) + le64(12.5)},
      {0x0006, le({1, 0, 15}) + le64(42) + le({0, 0, 0, 0})},
      {0x0006, le({1, 1, 15}) + le({0, 0, 0, 0xFFFF}) + le({0, 0, 0, 0})},
      {0x0207, le({4}) + QByteArray("\xBA\xCF\xBC\xC6")},
      {0x027E, le({2, 3, 15}) + le32((7u << 2) | 2u)},
      {0x000A, {}},
  };
  tq::test::TempFolder folder;
  // The stream is called Book in this version and Workbook in the later one, which the other tests
  // made from records use.
  const auto result =
      WorkbookReader::read(writeCompound(folder, recordStream(globals, sheet), QStringLiteral("Book")));
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  ASSERT_EQ(result.workbook.sheets.size(), 1u);
  const Sheet &s = result.workbook.sheets[0];
  EXPECT_EQ(s.name(), QStringLiteral("工资表"));
  EXPECT_EQ(s.cell(0, 0), Cell::text(QStringLiteral("收款")));
  EXPECT_EQ(s.cell(0, 1), Cell::number(12.5));
  EXPECT_EQ(s.cell(1, 0), Cell::number(42));
  EXPECT_EQ(s.cell(1, 1), Cell::text(QStringLiteral("合计")));
  EXPECT_EQ(s.cell(2, 3), Cell::number(7));
  // The range comes from the compact number at row 2, column 3, which is the last cell in both
  // directions.
  EXPECT_EQ(s.rowCount(), 3);
  EXPECT_EQ(s.columnCount(), 4);
}

// A number in the last column of each of 16,000 rows spans 4 million
// cells: refused before any row is laid out, and as soon as the area is
// passed (a damaged cell further on is never reached). The same numbers in
// the first column read.
TEST(WorkbookTest, CellsFarApartAreRefusedPastTheCellArea) {
  const QByteArray bof5 = le({0x0500, 0x0005, 0, 0});
  std::vector<Rec> globals = {{0x0809, bof5}, {0x0042, le({936})}};
  for (int i = 0; i < 16; ++i)
    globals.push_back({0x00E0, QByteArray(16, '\0')});
  globals.push_back({0x0085, le32(0) + QByteArray("\x00\x00\x01S", 4)});
  globals.push_back({0x000A, {}});
  tq::test::TempFolder folder;
  // The same 16,000 numbers both times, so it is the area and not the number of cells that
  // decides: with column 255 the range is 16,000 * 256 = 4,096,000 cells, with column 0 it is
  // 16,000.
  for (const int column : {255, 0}) {
    SCOPED_TRACE(column);
    std::vector<Rec> sheet = {{0x0809, le({0x0500, 0x0010, 0, 0})}};
    for (int r = 0; r < 16000; ++r)
      sheet.push_back({0x0203, le({r, column, 15}) + le64(r)});
    // This record ends after row, column and format, without the 8 bytes of its value. A reader
    // that got this far would report Damaged, so the TooLarge expected below proves that it
    // stopped earlier.
    if (column == 255)
      sheet.push_back({0x0203, le({16000, 0, 15})}); // a number cell cut short
    sheet.push_back({0x000A, {}});
    const auto result =
        WorkbookReader::read(writeCompound(folder, recordStream(globals, sheet), QStringLiteral("Book")));
    if (column == 255) {
      EXPECT_EQ(result.error.code, Error::Code::TooLarge) << result.error.message.toStdString();
      EXPECT_TRUE(result.workbook.sheets.empty());
    } else {
      ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
      EXPECT_EQ(result.workbook.sheets[0].rowCount(), 16000);
      EXPECT_EQ(result.workbook.sheets[0].cell(15999, 0), Cell::number(15999));
    }
  }
}

TEST(WorkbookTest, AFilePastTheSizeBoundIsRefusedBeforeItIsRead) {
  // A sparse file: its size is what counts, and no byte of it may be read
  // (reading it whole would hold half a gigabyte).
  tq::test::TempFolder folder;
  const QString path = folder.path() + QStringLiteral("/large.xls");
  {
    // The inner block closes the file before the reader opens it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The signature of a compound file, so that the refusal cannot come from the first bytes not
    // looking like a workbook.
    f.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // One byte past the bound is the smallest size that must be refused. Growing the file this way
    // writes no data, so on most file systems it takes hardly any disk space.
    ASSERT_TRUE(f.resize(WorkbookReader::MaxFileSize + 1));
  }
  const auto result = WorkbookReader::read(path);
  EXPECT_EQ(result.error.code, Error::Code::TooLarge) << result.error.message.toStdString();
  EXPECT_TRUE(result.workbook.sheets.empty());
}

TEST(WorkbookTest, OneLongSharedStringInManyCellsIsRefusedPastTheTextBound) {
  // A small file: one shared string of 8,000 letters named by 70,000 cells
  // would decode to 560 million characters.
  const QByteArray letters(8000, 'x');
  // The shared string record holds two counts, then the string: its length, a zero byte for one
  // byte a character, and the letters. That makes 8 + 2 + 1 + 8000 = 8011 bytes, so it fits in one
  // record. There are no format records, and cells naming format 15 must still read.
  const std::vector<Rec> globals{{0x0809, le({0x0600, 0x0005, 0, 0, 0, 0, 0, 0})},
                                 {0x0085, le32(0) + QByteArray("\x00\x00\x05\x00Sheet", 10)},
                                 {0x00FC, le32(1) + le32(1) + le({8000}) + QByteArray(1, '\0') + letters},
                                 {0x000A, {}}};
  tq::test::TempFolder folder;
  // Two cells in each row: 3 rows make 6 cells, which read; 35,000 rows make the 70,000 that must
  // be refused. The small case shows that the refusal is not caused by the string itself.
  for (const int rows : {3, 35000}) {
    SCOPED_TRACE(rows);
    std::vector<Rec> sheet{{0x0809, le({0x0600, 0x0010, 0, 0, 0, 0, 0, 0})}};
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 2; ++c)
        sheet.push_back({0x00FD, le({r, c, 15}) + le32(0)});
    sheet.push_back({0x000A, {}});
    const auto result =
        WorkbookReader::read(writeCompound(folder, recordStream(globals, sheet), QStringLiteral("Workbook")));
    if (rows == 3) {
      ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
      EXPECT_EQ(result.workbook.sheets.at(0).text(2, 1), QString::fromLatin1(letters));
    } else {
      EXPECT_EQ(result.error.code, Error::Code::TooLarge) << result.error.message.toStdString();
      EXPECT_TRUE(result.workbook.sheets.empty());
    }
  }
}

TEST(WorkbookTest, DamagedRecordsGiveAnError) {
  // A sound BIFF8 workbook: one shared string "ab", a sheet with it, 2.5
  // given twice (the last one counts) and a row of compact numbers 3, 4.
  const auto globals = [] {
    // Built anew on each call, so the damage of one case does not reach the next. The cases
    // address records by position: 1 is the sheet entry and 2 the shared strings, so a record
    // added before them would make the cases damage the wrong one.
    return std::vector<Rec>{{0x0809, le({0x0600, 0x0005, 0, 0, 0, 0, 0, 0})},
                            {0x0085, le32(0) + QByteArray("\x00\x00\x05\x00Sheet", 10)},
                            {0x00FC, le32(1) + le32(1) + le({2}) +
                                         QByteArray("\x00"
                                                    "ab",
                                                    3)},
                            {0x000A, {}}};
  };
  const auto sheet = [] {
    // Here the cases use positions 1, the shared string cell, and 2, the first number. The row of
    // compact numbers gives row and first column, then a format and a value for each cell, then
    // the last column. The value 3 is stored as 3 * 4 + 2 = 14.
    return std::vector<Rec>{
        {0x0809, le({0x0600, 0x0010, 0, 0, 0, 0, 0, 0})},
        {0x00FD, le({0, 0, 15}) + le32(0)},
        {0x0203, le({1, 0, 15}) + le64(2.5)},
        {0x0203, le({1, 0, 15}) + le64(-1)},
        {0x00BD, le({2, 0, 15}) + le32(3 << 2 | 2) + le({15}) + le32(4 << 2 | 2) + le({1})},
        {0x000A, {}}};
  };
  tq::test::TempFolder folder;
  {
    // The undamaged records must read first; otherwise the errors expected below could come from a
    // mistake in the records themselves.
    const auto sound =
        WorkbookReader::read(writeCompound(folder, recordStream(globals(), sheet()), "Workbook"));
    ASSERT_TRUE(sound.ok()) << sound.error.message.toStdString();
    EXPECT_EQ(sound.workbook.sheets.at(0).text(0, 0), QStringLiteral("ab"));
    EXPECT_EQ(sound.workbook.sheets.at(0).cell(1, 0), Cell::number(-1));
    EXPECT_EQ(sound.workbook.sheets.at(0).cell(2, 0), Cell::number(3));
    EXPECT_EQ(sound.workbook.sheets.at(0).cell(2, 1), Cell::number(4));
  }
  struct Case {
    const char *name;
    std::function<void(std::vector<Rec> &, std::vector<Rec> &)> damage;
    Error::Code code;
    // Added by recordStream to the position in the sheet entry. With 0 it points at the first
    // record of the sheet, with 2 into the middle of that record's header, and with 100000 far
    // past the end of the stream.
    int shift = 0;
  };
  // Each case breaks one rule and leaves the rest sound. In the shared strings, offset 4 is the
  // number of strings held and offset 8 the length of the first; in the sheet entry, byte 6 is the
  // length of the name. In the row of numbers, two values starting at column 0 must end at column
  // 1, but the record says 7. The last cases are not damage to a length or position: they change
  // what kind of file the globals announce.
  const Case cases[] = {
      {"text longer than its record",
       [](auto &, auto &s) {
         s[1] = {0x0204, le({0, 0, 15, 200, 0}) + "abc"};
       },
       Error::Code::Damaged},
      {"shared string index beyond the strings",
       [](auto &, auto &s) {
         s[1].data = le({0, 0, 15}) + le32(1);
       },
       Error::Code::Damaged},
      {"more shared strings counted than held", [](auto &g, auto &) { g[2].data.replace(4, 4, le32(1000)); },
       Error::Code::Damaged},
      {"shared string longer than its record", [](auto &g, auto &) { g[2].data.replace(8, 2, le({9000})); },
       Error::Code::Damaged},
      {"sheet name longer than its record", [](auto &g, auto &) { g[1].data[6] = char(200); },
       Error::Code::Damaged},
      {"sheet entry pointing inside a record", [](auto &, auto &) {}, Error::Code::Damaged, 2},
      {"sheet entry pointing past the end", [](auto &, auto &) {}, Error::Code::Damaged, 100000},
      {"sheet without its end", [](auto &, auto &s) { s.pop_back(); }, Error::Code::Damaged},
      {"no sheet", [](auto &g, auto &s) { g.erase(g.begin() + 1), s.clear(); }, Error::Code::Damaged},
      {"globals without their end", [](auto &g, auto &s) { g.pop_back(), s.clear(); }, Error::Code::Damaged},
      {"column beyond the last", [](auto &, auto &s) { s[2].data.replace(2, 2, le({300})); },
       Error::Code::Damaged},
      {"number record cut short", [](auto &, auto &s) { s[2].data.chop(3); }, Error::Code::Damaged},
      {"row of numbers with a wrong last column",
       [](auto &, auto &s) {
         s[2] = {0x00BD, le({0, 0, 15}) + le32(2) + le({15}) + le32(6) + le({7})};
       },
       Error::Code::Damaged},
      {"password protected",
       [](auto &g, auto &) {
         g.insert(g.begin() + 1, {0x002F, le({0, 0, 0})});
       },
       Error::Code::Encrypted},
      {"Excel 4 format", [](auto &g, auto &) { g[0].data.replace(0, 2, le({0x0400})); },
       Error::Code::Unsupported},
      {"starts with a sheet, not the globals", [](auto &g, auto &) { g[0].data.replace(2, 2, le({0x0010})); },
       Error::Code::Damaged},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto g = globals();
    auto s = sheet();
    c.damage(g, s);
    const auto result = WorkbookReader::read(writeCompound(folder, recordStream(g, s, c.shift), "Workbook"));
    EXPECT_EQ(result.error.code, c.code) << result.error.message.toStdString();
    EXPECT_FALSE(result.error.message.isEmpty());
    EXPECT_TRUE(result.workbook.sheets.empty());
  }
  // A record whose length runs past the end of the stream.
  const QByteArray cut = recordStream(globals(), sheet()).chopped(5);
  // The closing record is 4 bytes long, a type and a length of 0. Cutting 5 bytes takes it away
  // along with the last byte of the row of numbers before it, whose stated length then runs past
  // the end.
  EXPECT_EQ(WorkbookReader::read(writeCompound(folder, cut, "Workbook")).error.code, Error::Code::Damaged);
}

TEST(WorkbookTest, DatesComeFromTheSerialAndTheCellsOwnFormat) {
  // Formats: 0 General, 31 the Chinese edition's yyyy"年"m"月"d"日", 22 date
  // and time, 164 "hh:mm" of the workbook's own.
  const auto stream = [](int dateMode) {
    // The record 0x0022 chooses the base: 0 for 1900, 1 for 1904. The format text is given as its
    // number, 164, its length, 5, a zero for one byte a character, and the text.
    std::vector<Rec> globals = {{0x0809, le({0x0600, 0x0005, 0, 0, 0, 0, 0, 0})},
                                {0x0022, le({dateMode})},
                                {0x041E, le({164, 5}) + QByteArray("\x00hh:mm", 6)}};
    // Cells name a format by its position in this list and not by its number: 0 is General, 1 is
    // format 31, 2 is format 22 and 3 is format 164. The order must therefore match the third
    // value of the cells below.
    for (int format : {0, 31, 22, 164})
      globals.push_back({0x00E0, le({0, format}) + QByteArray(16, '\0')});
    globals.push_back({0x0085, le32(0) + QByteArray("\x00\x00\x01\x00S", 5)});
    globals.push_back({0x000A, {}});
    // The compact number has both low bits set: an integer, to be divided by 100. So 50 gives 0.5,
    // half a day, which a time format shows as 12:00. In the first cell the .75 is dropped, since
    // its format has no time.
    const std::vector<Rec> sheet = {
        {0x0809, le({0x0600, 0x0010, 0, 0, 0, 0, 0, 0})},
        {0x0203, le({0, 0, 1}) + le64(45366.75)},                 // a date format shows the day only
        {0x0203, le({0, 1, 2}) + le64(2958465.5)},                // the last day Excel has
        {0x027E, le({0, 2, 3}) + le32((50u << 2) | 3u)},          // 0.50 as a compact number
        {0x0203, le({0, 3, 0}) + le64(45366)},                    // General: a number
        {0x0203, le({0, 4, 1}) + le64(-5)},                       // no day: stays a number
        {0x0006, le({0, 5, 1}) + le64(45366) + le({0, 0, 0, 0})}, // a formula's date
        {0x000A, {}}};
    return recordStream(globals, sheet);
  };
  tq::test::TempFolder folder;
  {
    const auto r = WorkbookReader::read(writeCompound(folder, stream(0), "Workbook"));
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    const Sheet &s = r.workbook.sheets.at(0);
    EXPECT_EQ(r.workbook.dateBase, DateBase::Base1900);
    EXPECT_EQ(s.cell(0, 0), Cell::date(QDate(2024, 3, 15)));
    EXPECT_EQ(s.cell(0, 1), Cell::date(QDate(9999, 12, 31), QTime(12, 0)));
    EXPECT_EQ(s.cell(0, 2), Cell::date(QDate(), QTime(12, 0)));
    EXPECT_EQ(s.cell(0, 3), Cell::number(45366));
    EXPECT_EQ(s.cell(0, 4), Cell::number(-5));
    EXPECT_EQ(s.cell(0, 5), Cell::date(QDate(2024, 3, 15)));
  }
  const auto r = WorkbookReader::read(writeCompound(folder, stream(1), "Workbook"));
  ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
  EXPECT_EQ(r.workbook.dateBase, DateBase::Base1904);
  // The same serial counted from the later base falls 1462 days later, on 2028-03-16 instead of
  // 2024-03-15.
  EXPECT_EQ(r.workbook.sheets.at(0).cell(0, 0), Cell::date(QDate(2028, 3, 16)));
}

TEST(WorkbookTest, NumberFormatsThatShowDatesAndTimes) {
  using K = WorkbookStream::DateKind;
  // Only letters that act as codes count: those in quotes, after a backslash or in a colour such
  // as [Red] do not, while [h] does. The letter m is a month on its own and minutes beside hours
  // or seconds, so mmm is a date and mm:ss a time. A format with neither days nor times gives
  // nullopt.
  const std::pair<const char *, std::optional<K>> cases[] = {
      {"yyyy-mm-dd", K::Date},
      {"m/d/yy", K::Date},
      {"yyyy\"年\"m\"月\"d\"日\"", K::Date},
      {"[$-804]yyyy\"年\"m\"月\"", K::Date},
      {"mmm", K::Date},
      {"hh:mm:ss", K::Time},
      {"mm:ss", K::Time},
      {"[h]:mm:ss", K::Time},
      {"h\"时\"mm\"分\"", K::Time},
      {"h:mm AM/PM", K::Time},
      {"yyyy-mm-dd hh:mm", K::DateTime},
      {"General", std::nullopt},
      {"0.00E+00", std::nullopt},
      {"#,##0.00_);[Red](#,##0.00)", std::nullopt},
      {"\"days\" 0", std::nullopt},
      {"0\\d", std::nullopt},
      {"0;-0;\"day\"", std::nullopt},
      {"@", std::nullopt},
  };
  for (const auto &[format, kind] : cases)
    EXPECT_EQ(WorkbookStream::dateKind(QString::fromUtf8(format)), kind) << format;
}

TEST(WorkbookTest, WhatTheFormatCannotHoldIsRefusedBeforeWriting) {
  struct Case {
    const char *name;
    std::function<void(Workbook &)> change;
  };
  // Some of the limits in numbers: the merge starting at column 250 with 7 columns reaches column
  // 256, one past the last; the two overlapping merges share the cell in row 1, column 1. Sheet
  // names are compared without regard to case. The name Sheet1 collides because the first sheet
  // has no name and would be given that one.
  const Case cases[] = {
      {"sheet name with a colon", [](Workbook &b) { b.sheets[0].setName(QStringLiteral("a:b")); }},
      {"sheet name of 32 characters", [](Workbook &b) { b.sheets[0].setName(QString(32, QChar(u'表'))); }},
      {"two sheets of the same name",
       [](Workbook &b) {
         b.sheets[0].setName(QStringLiteral("Data"));
         b.sheets.push_back(Sheet(QStringLiteral("DATA")));
       }},
      {"a default name taken", [](Workbook &b) { b.sheets.push_back(Sheet(QStringLiteral("Sheet1"))); }},
      {"text longer than a cell holds",
       [](Workbook &b) { b.sheets[0].setText(1, 1, QString(MaxTextLength + 1, QChar(u'a'))); }},
      {"not a number", [](Workbook &b) { b.sheets[0].setNumber(1, 1, std::nan("")); }},
      {"date before 1900", [](Workbook &b) { b.sheets[0].setCell(1, 1, Cell::date(QDate(1899, 12, 31))); }},
      {"overlapping merges",
       [](Workbook &b) {
         b.sheets[0].addMergedRange({0, 0, 2, 2});
         b.sheets[0].addMergedRange({1, 1, 1, 3});
       }},
      {"merge beyond the last column",
       [](Workbook &b) {
         b.sheets[0].addMergedRange({0, 250, 1, 7});
       }},
  };
  tq::test::TempFolder folder;
  const QString path = folder.write(QStringLiteral("old.xls"), "previous export");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new, valid book for each case, so that the change is the only reason for a refusal.
    Workbook book;
    book.sheets.emplace_back();
    book.sheets[0].setText(0, 0, QStringLiteral("x"));
    c.change(book);
    const Error e = WorkbookWriter::write(book, path);
    EXPECT_EQ(e.code, Error::Code::InvalidContent);
    EXPECT_FALSE(e.message.isEmpty());
    // The old file must be unchanged, byte for byte, after each refusal, so the content has to be
    // checked before the target is touched.
    EXPECT_EQ(tq::test::fileBytes(path), QByteArray("previous export"));
  }
  // The old file must be the only one left. Hidden files are listed too, so a temporary file with
  // a leading dot would also be found.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("old.xls")});
}

TEST(WorkbookTest, AFailedWriteLeavesTheExistingFileAsItWas) {
  tq::test::TempFolder folder;
  const QString path = folder.write(QStringLiteral("账表.xls"), "previous export");
  // The disk "fills up" 2 KiB into the new file.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that the writer can report.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards. The sample book takes at least 4096 bytes, so 2048 stops it part of
  // the way through.
  small.rlim_cur = 2048;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Error e = WorkbookWriter::write(sampleBook(), path);
  // Put back before the checks: the limit holds for the whole process, so it would also cut short
  // other files written by this program. The signal follows second, as its default action could
  // end the process while the limit is still low.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(e.code, Error::Code::WriteFailed);
  // The message has to name the file, including its Chinese characters, so that the user knows
  // which export failed.
  EXPECT_TRUE(e.message.contains(QStringLiteral("账表.xls"))) << e.message.toStdString();
  EXPECT_EQ(tq::test::fileBytes(path), QByteArray("previous export"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("账表.xls")});

  // A folder that does not exist.
  EXPECT_EQ(WorkbookWriter::write(sampleBook(), folder.file(QStringLiteral("no/such/x.xls"))).code,
            Error::Code::WriteFailed);
  // And the same write with room succeeds over the old file.
  ASSERT_FALSE(WorkbookWriter::write(sampleBook(), path));
  EXPECT_TRUE(WorkbookReader::read(path).ok());
}

// A workbook file needs at least one sheet, so for a book without any the writer adds one under
// the default name. It reads back with no rows and no columns, not with one empty cell.
TEST(WorkbookTest, AnEmptyWorkbookHasOneEmptySheet) {
  tq::test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("empty.xls"));
  ASSERT_FALSE(WorkbookWriter::write(Workbook(), path));
  const auto result = WorkbookReader::read(path);
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  ASSERT_EQ(result.workbook.sheets.size(), 1u);
  EXPECT_EQ(result.workbook.sheets[0].name(), QStringLiteral("Sheet1"));
  EXPECT_EQ(result.workbook.sheets[0].rowCount(), 0);
  EXPECT_EQ(result.workbook.sheets[0].columnCount(), 0);
}

} // namespace
