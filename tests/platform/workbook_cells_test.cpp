// Cells of workbooks from other programs arrive as the sheet shows them:
// Booleans, error values, elapsed times, texts in every code page Excel
// 5/95 wrote and texts of any length a cell holds.
#include "platform/workbook/workbook_reader.h"
#include "platform/workbook/workbook_stream.h"
#include "platform/workbook/workbook_writer.h"
#include "support/temp_folder.h"
#include "workbook_records.h"

#include <gtest/gtest.h>

using namespace tq::workbook;
using namespace tq::workbook::records;

namespace {

// Bodies of the BIFF8 record that opens a substream: version 0x0600, then 0x0005 for the workbook
// globals or 0x0010 for a worksheet.
const QByteArray kBof8 = le({0x0600, 0x0005, 0, 0, 0, 0, 0, 0});
const QByteArray kSheetBof8 = le({0x0600, 0x0010, 0, 0, 0, 0, 0, 0});

// Joins both record lists into one stream, stores it in a compound file in the folder and reads
// that file back, so a test goes through the whole reader. The default stream name is the one
// Excel 97 uses; Excel 5/95 workbooks keep theirs in "Book", which those tests must pass.
WorkbookReader::Result readRecords(const tq::test::TempFolder &folder, const std::vector<Rec> &globals,
                                   const std::vector<Rec> &sheet, const QString &stream = "Workbook") {
  return WorkbookReader::read(writeCompound(folder, recordStream(globals, sheet), stream));
}

// A formula cell showing a result that is not a number: type 1 a Boolean,
// 2 an error value (its code in the third byte).
QByteArray formulaResult(int row, int column, int type, int value) {
  // After row, column and format index come the eight bytes of the result, which would otherwise
  // be a double. The closing 0xFFFF marks it as something else: type 1 with value 1 gives 01 00 01
  // 00 00 00 FF FF. The last four words are the flags and an empty formula.
  return le({row, column, 15}) + QByteArray(1, char(type)) + QByteArray(1, '\0') +
         QByteArray(1, char(value)) + QByteArray(3, '\0') + le({0xFFFF}) + le({0, 0, 0, 0});
}

TEST(WorkbookCellsTest, BooleansAndErrorValuesArriveAsTheSheetShowsThem) {
  // The sheet record holds a position, visibility, kind, name length, a character width flag and
  // the name "S". Its bytes include zeros, so the length 5 must be given; without it the
  // QByteArray would end at the first zero.
  const std::vector<Rec> globals{
      {0x0809, kBof8}, {0x0085, le32(0) + QByteArray("\x00\x00\x01\x00S", 5)}, {0x000A, {}}};
  // Constants (BOOLERR: value, then 1 for an error) and formula results.
  const std::pair<int, const char *> errors[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},
                                                 {0x17, "#REF!"},  {0x1D, "#NAME?"},  {0x24, "#NUM!"},
                                                 {0x2A, "#N/A"}};
  // Row 0 mixes Boolean constants (0x0205) with Boolean formula results (0x0006), and ends with a
  // plain number that must stay a number.
  std::vector<Rec> sheet{{0x0809, kSheetBof8},
                         {0x0205, le({0, 0, 15}) + QByteArray("\x01\x00", 2)},
                         {0x0205, le({0, 1, 15}) + QByteArray("\x00\x00", 2)},
                         {0x0006, formulaResult(0, 2, 1, 1)},
                         {0x0006, formulaResult(0, 3, 1, 0)},
                         {0x0203, le({0, 4, 15}) + le64(2.5)}};
  // Row 1 holds each error as a constant and row 2 the same error as a formula result, so both
  // ways of storing it must give the same text.
  for (int i = 0; i < 7; ++i) {
    sheet.push_back({0x0205, le({1, i, 15}) + QByteArray(1, char(errors[i].first)) + QByteArray(1, '\1')});
    sheet.push_back({0x0006, formulaResult(2, i, 2, errors[i].first)});
  }
  sheet.push_back({0x000A, {}});
  tq::test::TempFolder folder;
  const auto result = readRecords(folder, globals, sheet);
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  const Sheet &s = result.workbook.sheets.at(0);
  EXPECT_EQ(s.cell(0, 0), Cell::text(QStringLiteral("TRUE")));
  // Value 0 with flag 0 is FALSE, while the same value with flag 1 is "#NULL!" in row 1, so the
  // flag has to be read before the value.
  EXPECT_EQ(s.cell(0, 1), Cell::text(QStringLiteral("FALSE")));
  EXPECT_EQ(s.cell(0, 2), Cell::text(QStringLiteral("TRUE")));
  EXPECT_EQ(s.cell(0, 3), Cell::text(QStringLiteral("FALSE")));
  EXPECT_EQ(s.cell(0, 4), Cell::number(2.5));
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(s.text(1, i), QString::fromLatin1(errors[i].second));
    EXPECT_EQ(s.text(2, i), QString::fromLatin1(errors[i].second));
  }
  EXPECT_EQ(s.rowCount(), 3);
  // The error rows set the width: they fill columns 0 to 6, whereas row 0 stops at column 4.
  EXPECT_EQ(s.columnCount(), 7);
}

TEST(WorkbookCellsTest, ElapsedTimesKeepTheirWholeDays) {
  // The bracketed field takes the whole span and the later ones the remainder: 12.3 days are 295.2
  // hours, so "[h]:mm:ss" gives 295:12:00 and "[hh]" alone drops the fraction. Rounding must carry
  // upwards: 0.4 seconds short of a day is 23:59:59.6, shown as 24:00:00. A negative span gets one
  // sign in front, and a colour such as [Red] is no time field.
  const struct {
    const char *format;
    double value;
    const char *shown;
  } cases[] = {
      {"[h]:mm:ss", 12.3, "295:12:00"},
      {"[hh]", 12.3, "295"},
      {"[mm]", 12.3, "17712"},
      {"[ss]", 12.3, "1062720"},
      {"[h]:mm", 0.5, "12:00"},
      {"[hh]:mm:ss", 0.25, "06:00:00"},
      {"[mm]:ss", 1.0 / 24 + 30.0 / 86400, "60:30"},
      {"[h]:mm:ss.00", 1.5 + 1.25 / 86400, "36:00:01.25"},
      {"[h]\"时\"mm\"分\"", 2.75, "66时00分"},
      {"[h]:mm:ss", -1.5, "-36:00:00"},
      {"[h]:mm:ss", 1.0 - 0.4 / 86400, "24:00:00"},
      {"[Red][h]:mm", 3, "72:00"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WorkbookStream::elapsedText(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown))
        << c.format << " " << c.value;
  // Without an elapsed field there is no result, which tells the caller to format the value in
  // another way. A quoted "[h]" is literal text and does not count as a field.
  for (const char *other : {"hh:mm:ss", "yyyy-mm-dd", "0.00", "\"[h]\" 0", "General"})
    EXPECT_FALSE(WorkbookStream::elapsedText(1.5, QString::fromLatin1(other))) << other;

  // Through the reader: the built-in [h]:mm:ss (format 46) and one of the
  // workbook's own; a time of day stays a time.
  std::vector<Rec> globals{{0x0809, kBof8}, {0x041E, le({164, 4}) + QByteArray("\x00[mm]", 5)}};
  // Cells name a format by its position in this list, not by its number: 1 means format 46, 2 the
  // workbook's own 164, and 3 the built-in time of day 21. Reordering the list would change what
  // the cells below show.
  for (int format : {0, 46, 164, 21})
    globals.push_back({0x00E0, le({0, format}) + QByteArray(16, '\0')});
  globals.push_back({0x0085, le32(0) + QByteArray("\x00\x00\x01\x00S", 5)});
  globals.push_back({0x000A, {}});
  // The 0x027E cell packs its number into 32 bits: the low bits 2 mark an integer and the rest
  // hold the value 2. Two days under "[mm]" are 2 * 1440 = 2880 minutes. The formula's 1.25 days
  // come to 30 hours.
  const std::vector<Rec> sheet{{0x0809, kSheetBof8},
                               {0x0203, le({0, 0, 1}) + le64(12.3)},
                               {0x027E, le({0, 1, 2}) + le32((2u << 2) | 2u)},
                               {0x0006, le({0, 2, 1}) + le64(1.25) + le({0, 0, 0, 0})},
                               {0x0203, le({0, 3, 3}) + le64(12.3)},
                               {0x000A, {}}};
  tq::test::TempFolder folder;
  const auto result = readRecords(folder, globals, sheet);
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  const Sheet &s = result.workbook.sheets.at(0);
  EXPECT_EQ(s.text(0, 0), QStringLiteral("295:12:00"));
  EXPECT_EQ(s.text(0, 1), QStringLiteral("2880"));
  EXPECT_EQ(s.text(0, 2), QStringLiteral("30:00:00"));
  // A time of day drops the whole days: 0.3 of a day is 7.2 hours, or 7:12, and the date stays
  // null.
  EXPECT_EQ(s.cell(0, 3), Cell::date(QDate(), QTime(7, 12)));
}

// An Excel 5/95 workbook in a code page: a sheet named and a cell holding
// the same text in its bytes, and a Boolean beside it.
std::vector<Rec> excel5Globals(int codePage, const QByteArray &name) {
  // Version 0x0500 makes the reader take the texts as code page bytes rather than Unicode. A
  // negative code page leaves out the record that declares one.
  std::vector<Rec> globals{{0x0809, le({0x0500, 0x0005, 0, 0})}};
  if (codePage >= 0)
    globals.push_back({0x0042, le({codePage})});
  // The cells use format index 15, so sixteen format records are needed for that index to exist.
  for (int i = 0; i < 16; ++i)
    globals.push_back({0x00E0, QByteArray(16, '\0')});
  // The name's length is one byte and counts bytes, not characters; no width flag follows it as in
  // BIFF8, so names here must stay below 256 bytes.
  globals.push_back({0x0085, le32(0) + le({0}) + QByteArray(1, char(name.size())) + name});
  globals.push_back({0x000A, {}});
  return globals;
}

// The text length counts bytes too: the Japanese sample is three characters but has length 6. The
// Boolean comes after the text, so it is found only if the text was passed over by the right
// amount.
std::vector<Rec> excel5Sheet(const QByteArray &text) {
  return {{0x0809, le({0x0500, 0x0010, 0, 0})},
          {0x0204, le({0, 0, 15, int(text.size())}) + text},
          {0x0205, le({0, 1, 15}) + QByteArray("\x01\x00", 2)},
          {0x000A, {}}};
}

TEST(WorkbookCellsTest, Excel5TextsReadInEveryCodePageTheReaderTakes) {
  // Plain letters are written as escapes as well, because a hex escape takes in all hex digits
  // that follow: "\xA5" followed directly by "a" would be read as one longer escape. The same word
  // appears under several code pages with different bytes, as "Привет" does for 866, 1251 and
  // 10007, so a mixed-up table shows. 32768 is expected to read like 10000, and 32769 like 1252.
  const struct {
    int codePage;
    const char *bytes;
    const char16_t *text;
  } cases[] = {
      {367, "\x50\x6C\x61\x69\x6E", u"Plain"},
      {437, "\xA5\x61\x6E\x64\xA3\x20\xE1", u"Ñandú ß"},
      {737, "\x8A\xE6\x9A\xA6\xAA", u"Λόγος"},
      {775, "\xB5\xD8\x75\x6F\x6C\x61\x73", u"Ąžuolas"},
      {850, "\xA5\x61\x6E\x64\xA3\x20\x9B", u"Ñandú ø"},
      {852, "\x9D\xA2\x64\xAB\x20\xFD", u"Łódź ř"},
      {855, "\xF6\xE5\xA0\x20\x8E\xA8", u"Шта је"},
      {857, "\x41\xA7\x61\x87\x20\x9F", u"Ağaç ş"},
      {858, "\x50\x72\x65\x69\x73\x20\xD5", u"Preis €"},
      {860, "\x41\x87\x84\x6F\x20\x84", u"Ação ã"},
      {861, "\x8D\xA2\x72\x8C\x75\x72", u"Þórður"},
      {862, "\x99\x8C\x85\x8D", u"שלום"},
      {863, "\x90\x74\x82\x20\x87", u"Été ç"},
      {864, "\xB1\xB2\xB3", u"١٢٣"},
      {865, "\x92\x72\x9B\x20\x86", u"Ærø å"},
      {866, "\x8F\xE0\xA8\xA2\xA5\xE2", u"Привет"},
      {869, "\xA8\xE5\xE5\x9B\xED", u"Ελλάς"},
      {874, "\xCA\xC7\xD1\xCA\xB4\xD5", u"สวัสดี"},
      {932, "\x93\xFA\x96\x7B\x8C\xEA", u"日本語"},
      {936, "\xB9\xA4\xD7\xCA\xB1\xED", u"工资表"},
      {949, "\xC7\xD1\xB1\xB9\xBE\xEE", u"한국어"},
      {950, "\xC1\x63\xC5\xE9\xA6\x72", u"繁體字"},
      {1250, "\xA3\xF3\x64\x9F\x20\xF8", u"Łódź ř"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
      {1252, "\x43\x61\x66\xE9\x20\x80", u"Café €"},
      {1253, "\xC5\xEB\xEB\xDC\xF2", u"Ελλάς"},
      {1254, "\x41\xF0\x61\xE7\x20\xFE", u"Ağaç ş"},
      {1255, "\x46\x6F\x72\x6D\x61\x74\x20\xF9\xEC\xE5\xED", u"Format שלום"},
      {1256, "\xD3\xE1\xC7\xE3", u"سلام"},
      {1257, "\xC0\xFE\x75\x6F\x6C\x61\x73", u"Ąžuolas"},
      {1258, "\x46\x6F\x72\x6D\x61\x74\x20\xF0", u"Format đ"},
      {1258, "\x49\x6D\x70\x6C\x69\x65\x64", u"Implied"},
      {1361, "\xD0\x65\x8A\x82\xB4\xE1", u"한국어"},
      {10000, "\x43\x61\x66\x8E\x20\xC4", u"Café ƒ"},
      {10007, "\x8F\xF0\xE8\xE2\xE5\xF2", u"Привет"},
      {10029, "\xFC\x97\x64\x90\x20\xDE", u"Łódź ř"},
      {32768, "\x43\x61\x66\x8E\x20\xC4", u"Café ƒ"},
      {32769, "\x43\x61\x66\xE9\x20\x80", u"Café €"},
      {-1, "\x43\x61\x66\xE9\x20\x80", u"Café €"}, // no code page: Windows Latin 1
  };
  tq::test::TempFolder folder;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.codePage);
    const QByteArray bytes(c.bytes);
    const QString text = QString::fromUtf16(c.text);
    // The same bytes serve as sheet name and cell text, since the two are stored in different
    // records and both must be decoded.
    const auto result = readRecords(folder, excel5Globals(c.codePage, bytes), excel5Sheet(bytes), "Book");
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    const Sheet &s = result.workbook.sheets.at(0);
    EXPECT_EQ(s.name(), text);
    EXPECT_EQ(s.text(0, 0), text);
    EXPECT_EQ(s.text(0, 1), QStringLiteral("TRUE"));
  }
  // A code page nobody can read is refused, naming it.
  const auto unknown = readRecords(folder, excel5Globals(4242, "S"), excel5Sheet("x"), "Book");
  EXPECT_EQ(unknown.error.code, Error::Code::Unsupported);
  EXPECT_TRUE(unknown.error.message.contains(QStringLiteral("4242"))) << unknown.error.message.toStdString();
  // A refusal yields no sheets at all, not a workbook with garbled names.
  EXPECT_TRUE(unknown.workbook.sheets.empty());
}

// A BIFF8 workbook whose code page freexl refuses is told what that
// means, not by freexl's number.
TEST(WorkbookCellsTest, ABiff8CodePageTheReaderRefusesIsExplained) {
  tq::test::TempFolder folder;
  const std::vector<Rec> globals{{0x0809, kBof8},
                                 {0x0042, le({4242})},
                                 {0x0085, le32(0) + QByteArray("\x00\x00\x01\x00S", 5)},
                                 {0x000A, {}}};
  // The sheet is empty, so the declared code page is the only thing left to object to.
  const auto refused = readRecords(folder, globals, {{0x0809, kSheetBof8}, {0x000A, {}}}, "Book");
  // The whole message is compared, file name included, so a change to the reader's wording has to
  // be made here too.
  EXPECT_EQ(
      refused.error.message.toStdString(),
      "records.xls 无法读取：它声明的字符编码（代码页）不被支持，或文件的结构自相矛盾（严重损坏或被篡改）。");
  EXPECT_TRUE(refused.workbook.sheets.empty());
}

// The table holds an empty one-byte string, "ab", and an empty string flagged as UTF-16. An empty
// string has a header but no characters, and the reader must still step over that header, or the
// later indexes would point at the wrong text.
TEST(WorkbookCellsTest, EmptySharedStringsAreRead) {
  // Excel keeps an empty string in the table for a cell it cleared.
  const std::vector<Rec> globals{{0x0809, kBof8},
                                 {0x0085, le32(0) + QByteArray("\x00\x00\x01\x00S", 5)},
                                 {0x00FC, le32(3) + le32(3) + le({0}) + QByteArray(1, '\0') + le({2}) +
                                              QByteArray("\x00"
                                                         "ab",
                                                         3) +
                                              le({0}) + QByteArray(1, '\1')},
                                 {0x000A, {}}};
  // Each 0x00FD cell holds an index into the table, here 0, 1 and 2 in order. The number at the
  // end shows that the cells after an empty text still arrive.
  const std::vector<Rec> sheet{{0x0809, kSheetBof8},
                               {0x00FD, le({0, 0, 15}) + le32(0)},
                               {0x00FD, le({0, 1, 15}) + le32(1)},
                               {0x00FD, le({1, 0, 15}) + le32(2)},
                               {0x0203, le({1, 1, 15}) + le64(4)},
                               {0x000A, {}}};
  tq::test::TempFolder folder;
  const auto result = readRecords(folder, globals, sheet);
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  const Sheet &s = result.workbook.sheets.at(0);
  // An empty shared string gives an empty cell, the same as a cell that was never written.
  EXPECT_TRUE(s.cell(0, 0).isEmpty());
  EXPECT_EQ(s.text(0, 1), QStringLiteral("ab"));
  EXPECT_TRUE(s.cell(1, 0).isEmpty());
  EXPECT_EQ(s.cell(1, 1), Cell::number(4));
}

TEST(WorkbookCellsTest, TextsOfAnyLengthACellHoldsAreRead) {
  // Shared strings that run over three and more records, as compressed
  // characters and as UTF-16, up to the longest a cell holds.
  const QString latin = QString(20041, QChar(u'x'));
  // A BIFF8 record holds at most 8224 bytes, so 20041 one-byte characters need three records, and
  // so do these 9001 two-byte ones at 18002 bytes. The different last character would expose a
  // lost or shifted end.
  const QString chinese = QString(9000, QChar(u'账')) + QStringLiteral("末");
  QString longest;
  // One character in three is Chinese, which forces two bytes for every character, and the uneven
  // pattern makes a piece joined at the wrong place visible.
  for (int i = 0; i < MaxTextLength; ++i)
    longest += QChar(i % 3 ? u'a' : u'票');
  Workbook book;
  book.sheets.emplace_back(QStringLiteral("长"));
  book.sheets[0].setText(0, 0, latin);
  book.sheets[0].setText(0, 1, chinese);
  book.sheets[0].setText(1, 0, longest);
  book.sheets[0].setText(1, 1, QStringLiteral("after"));
  tq::test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("long.xls"));
  // The writer returns an error if there is one, so false means the file was written.
  ASSERT_FALSE(WorkbookWriter::write(book, path));
  const auto result = WorkbookReader::read(path);
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  const Sheet &s = result.workbook.sheets.at(0);
  EXPECT_EQ(s.text(0, 0), latin);
  EXPECT_EQ(s.text(0, 1), chinese);
  EXPECT_EQ(s.text(1, 0), longest);
  // The short text shows that reading carries on properly after the long ones.
  EXPECT_EQ(s.text(1, 1), QStringLiteral("after"));
}

// A workbook LibreOffice saved (workbooks/make_libreoffice_cells.sh): what
// LibreOffice and gnumeric show for it, cell by cell.
TEST(WorkbookCellsTest, AWorkbookLibreOfficeSavedArrivesAsTheSheetShowsIt) {
  // The file comes from another program, so this checks the reader against records that neither
  // the writer nor the helpers here produced.
  const auto result = WorkbookReader::read(QStringLiteral(TQ_WORKBOOK_FIXTURES "/libreoffice_cells.xls"));
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  const Sheet &s = result.workbook.sheets.at(0);
  EXPECT_EQ(s.name(), QStringLiteral("Cells"));
  const QStringList shown[] = {
      {"TRUE", "FALSE", "TRUE", "FALSE"},
      {"#DIV/0!", "#N/A", "#VALUE!", "#NAME?", "#VALUE!", "#REF!", "#REF!"},
      {"295:12:00", "295", "17712", "1062720", "07:12:00", "295:12:00"},
  };
  // The rows differ in length, so each is compared only as far as its own list goes.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < int(shown[r].size()); ++c)
      EXPECT_EQ(s.text(r, c), shown[r][c]) << r << "," << c;
  EXPECT_EQ(s.text(3, 0), QString(20041, QChar(u'x')));
  EXPECT_EQ(s.text(3, 1), QString(9000, QChar(u'账')) + QStringLiteral("末"));
  EXPECT_EQ(s.text(3, 2), QStringLiteral("after"));
  EXPECT_EQ(s.rowCount(), 4);
}

// Workbooks gnumeric saved (workbooks/make_gnumeric_long_texts.sh): a text
// cell's record that runs on into CONTINUE records, split anywhere, even
// inside a character, in Excel 5/95 (plain and rich) and Excel 97 (rich).
TEST(WorkbookCellsTest, TextCellsThatRunOnIntoContinuationsAreReadWhole) {
  // Both texts are longer than one record: 3000 characters exceed the 2080 bytes of an Excel 5/95
  // record, and the 4502 two-byte characters of the rich text exceed the 8224 of an Excel 97 one.
  // The é and the distinct first and last characters show whether the pieces were decoded and
  // joined in full.
  const QString latin = QStringLiteral("abcdéfghij").repeated(300);
  const QString rich = QStringLiteral("粗") + QStringLiteral("富文本").repeated(1500) + QStringLiteral("末");
  for (const char *name : {"gnumeric_long_texts95.xls", "gnumeric_long_texts8.xls"}) {
    SCOPED_TRACE(name);
    const auto result = WorkbookReader::read(QStringLiteral(TQ_WORKBOOK_FIXTURES "/") + QLatin1String(name));
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    const Sheet &s = result.workbook.sheets.at(0);
    EXPECT_EQ(s.text(0, 0), latin);
    // Excel 5/95 keeps text in a code page: gnumeric writes the Chinese as "?".
    EXPECT_EQ(s.text(1, 0), QString(name).contains("95") ? QString(rich.size(), QLatin1Char('?')) : rich);
    // This cell follows the long ones, so it is right only if their continuation records were used
    // up completely.
    EXPECT_EQ(s.text(2, 0), QStringLiteral("after"));
    EXPECT_EQ(s.rowCount(), 3);
  }
}

} // namespace
