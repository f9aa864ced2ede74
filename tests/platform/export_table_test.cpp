// A grid exported to a workbook: rows past a sheet's limit go on to further
// sheets under the same header rows; a grid wider than a sheet is refused.
#include "platform/workbook/export_table.h"
#include "platform/workbook/workbook_writer.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tq::workbook;

namespace {

// Per sheet: name, rows, columns, the first three rows and the last one, the
// merged blocks, as xlrd reads them.
const char *kSheetsDump = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for sh in book.sheets():
    def row(r):
        return [str(v) for v in sh.row_values(r)] if r < sh.nrows else []
    out.append({"name": sh.name, "rows": sh.nrows, "cols": sh.ncols,
                "head": [row(0), row(1), row(2)], "last": row(sh.nrows - 1),
                "merged": [list(m) for m in sh.merged_cells]})
print(json.dumps(out))
)PY";

// Runs the dump script on the workbook in a separate Python process and parses the JSON it prints.
// When the process fails or overruns, it records a test failure and returns an empty array, so a
// caller has to check the size before it indexes the sheets.
QJsonArray xlrdSheets(const tq::test::TempFolder &folder, const QString &xls) {
  const QString script = folder.write(QStringLiteral("sheets.py"), kSheetsDump);
  QProcess p;
  const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                             ? QStringLiteral("/usr/bin/python3")
                             : QStringLiteral("python3");
  p.start(python, {script, xls});
  // The exit code means something only once the process has finished, so the wait of up to two
  // minutes is tested first.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "xlrd: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Builds a grid whose data rows fill column 0 only, each with its own number counted from 1, so a
// row's text tells where it stood before any split. The width comes from the header texts alone:
// with no header rows, `columns` has no effect.
ExportTable table(int headerRows, int dataRows, int columns = 1) {
  ExportTable t;
  t.setHeaderRows(headerRows);
  for (int h = 0; h < headerRows; ++h)
    for (int c = 0; c < columns; ++c)
      t.setText(h, c, QStringLiteral("H%1-%2").arg(h).arg(c));
  for (int r = 0; r < dataRows; ++r)
    t.setText(headerRows + r, 0, QString::number(r + 1));
  return t;
}

TEST(ExportTableTest, RowsPastASheetContinueOnFurtherSheetsUnderTheSameHeader) {
  struct Case {
    int headerRows, dataRows, sheets, lastSheetRows; // rows of the last sheet, header included
  };
  // A sheet takes 65536 rows and repeats the header, which leaves 65536 - headerRows for data.
  // With one header row and 70000 data rows the first sheet takes 65535 and the second the other
  // 4465, so 4466 rows with its header. With two header rows, 65535 data rows leave one over, and
  // the last sheet has 3 rows. The cases sit on both sides of each limit, and 3 * 65535 + 1 needs
  // a fourth sheet for a single row.
  const Case cases[] = {
      {1, 0, 1, 1},         {1, 65535, 1, 65536},     {1, 65536, 2, 2},
      {2, 65534, 1, 65536}, {2, 65535, 2, 3},         {1, 70000, 2, 1 + 70000 - 65535},
      {0, 65537, 2, 1},     {1, 3 * 65535 + 1, 4, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.headerRows << " header rows, " << c.dataRows << " rows");
    const ExportTable t = table(c.headerRows, c.dataRows);
    Workbook book;
    // The returned Error tests true on failure, so false here means the grid was exported.
    ASSERT_FALSE(t.toWorkbook(book));
    ASSERT_EQ(int(book.sheets.size()), c.sheets);
    int data = 0;
    for (const Sheet &s : book.sheets) {
      for (int h = 0; h < c.headerRows; ++h)
        EXPECT_EQ(s.text(h, 0), QStringLiteral("H%1-0").arg(h));
      // The header is counted again on each sheet and has to come off each time: for {1, 65536}
      // the sheets give 65535 + 1.
      data += s.rowCount() - c.headerRows;
    }
    EXPECT_EQ(data, c.dataRows); // no row dropped, none doubled
    EXPECT_EQ(book.sheets.back().rowCount(), c.lastSheetRows);
    // The last data row's text equals dataRows. Without data the last row is a header, so there is
    // no number to compare.
    if (c.dataRows > 0) { // the rows run on in order
      EXPECT_EQ(book.sheets.back().text(book.sheets.back().rowCount() - 1, 0), QString::number(c.dataRows));
    }
  }
}

TEST(ExportTableTest, AGridWiderThanASheetIsRefusedNamingTheLimit) {
  // 256 is the widest grid accepted and 257 the first one refused.
  for (const int columns : {256, 257, 400}) {
    SCOPED_TRACE(columns);
    Workbook book;
    const Error e = table(1, 3, columns).toWorkbook(book);
    if (columns <= MaxColumns) {
      EXPECT_FALSE(e);
      ASSERT_EQ(book.sheets.size(), 1u);
      EXPECT_EQ(book.sheets.front().columnCount(), columns);
      continue;
    }
    // A refusal must name both the limit and the grid's own width, and must leave the workbook
    // without sheets rather than partly filled.
    EXPECT_EQ(e.code, Error::Code::InvalidContent);
    EXPECT_TRUE(e.message.contains(QStringLiteral("256"))) << e.message.toStdString();
    EXPECT_TRUE(e.message.contains(QString::number(columns)));
    EXPECT_TRUE(book.sheets.empty());
  }
}

TEST(ExportTableTest, XlrdReadsEveryRowOfALongTableWithTheHeaderOnEachSheet) {
  tq::test::TempFolder folder;
  ExportTable t = table(2, 70000, 3);
  t.setHeaderRows(2, true);
  // The block lies within the header, so it has to reappear with the header: one merged block is
  // expected on each sheet.
  t.addMergedRange({0, 1, 1, 2});
  t.setColumnWidth(0, 12);
  Workbook book;
  ASSERT_FALSE(t.toWorkbook(book));
  const QString path = folder.file(QStringLiteral("长表.xls"));
  ASSERT_FALSE(WorkbookWriter::write(book, path));
  const QJsonArray sheets = xlrdSheets(folder, path);
  // This stops the test before sheets[0] and sheets[1] are read from a result that may be empty.
  ASSERT_EQ(sheets.size(), 2);
  int data = 0;
  for (const QJsonValue &v : sheets) {
    const QJsonObject s = v.toObject();
    EXPECT_EQ(s[QStringLiteral("cols")].toInt(), 3);
    const QJsonArray head = s[QStringLiteral("head")].toArray();
    EXPECT_EQ(head[0].toArray()[0].toString(), QStringLiteral("H0-0"));
    EXPECT_EQ(head[1].toArray()[2].toString(), QStringLiteral("H1-2"));
    EXPECT_EQ(s[QStringLiteral("merged")].toArray().size(), 1);
    // The two header rows are taken off each sheet: 65534 data rows on the first and 4466 on the
    // second make 70000.
    data += s[QStringLiteral("rows")].toInt() - 2;
  }
  EXPECT_EQ(data, 70000);
  EXPECT_EQ(sheets[0].toObject()[QStringLiteral("rows")].toInt(), 65536);
  // Index 2 is the first row under the two header rows. The first sheet ended with data row 65534,
  // so this one must go on with 65535.
  EXPECT_EQ(sheets[1].toObject()[QStringLiteral("head")].toArray()[2].toArray()[0].toString(),
            QStringLiteral("65535"));
  EXPECT_EQ(sheets[1].toObject()[QStringLiteral("last")].toArray()[0].toString(), QStringLiteral("70000"));
}

} // namespace
