/*
 * Checks the import of Excel sheets into the caller's recordset, into a new data table or through
 * a journal callback, and the wizard that leads through it. The tests write a small workbook to a
 * temporary folder, give ImportLogic its ActForm and, where the import needs them, targets and
 * recordset, and then call OpenWorkbook, detectHeader, MatchColumns and runImport in that order.
 * Each step builds on the one before: the title setting decides which rows are data, and matching
 * pairs the targets with the sheet's titles. Results are read from the report lines, the recordset
 * and the database.
 */
#include "dialogs/frm_common_import.h"
#include "dialogs/import_logic.h"
#include "dialogs_fixture.h"
#include "platform/controls/skin.h"
#include "platform/db/recordset.h"
#include "platform/workbook/workbook_writer.h"
#include "support/grab.h"
#include "support/temp_folder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace tq;
using namespace tq::dialogs;

class ImportTest : public test::DialogsFixture {
protected:
  // A sheet whose first row holds titles: 名称, 地址, 电话.
  QString writeBook() {
    // The address of 乙 is left out of the sheet altogether instead of being written as empty text,
    // so the tests also cover a cell that does not exist.
    workbook::Sheet sheet("客户");
    const QList<QStringList> cells{
        {"名称", "地址", "电话"}, {"甲", "北京", "1"}, {"乙", "", "2"}, {"丙", "上海", "3"}};
    for (int r = 0; r < cells.size(); ++r)
      for (int c = 0; c < cells.at(r).size(); ++c)
        if (!cells.at(r).at(c).isEmpty())
          sheet.setText(r, c, cells.at(r).at(c));
    workbook::Workbook book;
    book.sheets.push_back(sheet);
    const QString path = folder_.file("客户.xls");
    // write returns a value that tests true on failure, hence the EXPECT_FALSE.
    EXPECT_FALSE(workbook::WorkbookWriter::write(book, path));
    return path;
  }
  // Imports the sheet, its first row the titles, into the query records rs.
  void importIntoQuery(const workbook::Sheet &sheet, db::Recordset &rs, const QStringList &targets,
                       ImportLogic &logic) {
    // rs must be open already and outlive the import, as logic keeps a pointer to it. The asserts
    // here leave only this helper, so callers check HasFatalFailure before reading results.
    workbook::Workbook book;
    book.sheets.push_back(sheet);
    const QString path = folder_.file("q.xls");
    ASSERT_FALSE(workbook::WorkbookWriter::write(book, path));
    logic.ActForm = "票据查询";
    logic.targets = targets;
    logic.recordset = &rs;
    ASSERT_TRUE(logic.OpenWorkbook(path));
    logic.detectHeader();
    logic.MatchColumns();
    ASSERT_TRUE(logic.runImport(false));
  }
  test::TempFolder folder_;
};

TEST(ImportColumnLettersTest, CountsLikeTheSheet) {
  const QList<QPair<int, QString>> cases{{1, "A"},   {26, "Z"},  {27, "AA"},
                                         {52, "AZ"}, {53, "BA"}, {256, "IV"}};
  for (const auto &[column, letters] : cases)
    EXPECT_EQ(ImportLogic::columnLetters(column), letters) << column;
}

TEST_F(ImportTest, AppendsAndOverwritesIntoTheCallersRecordset) {
  makeTable("客户", {"名称", "地址"});
  ASSERT_TRUE(db().exec("INSERT INTO 资料表_客户 (名称, 地址) VALUES ('旧', '旧址')"));
  db::Recordset rs;
  ASSERT_TRUE(rs.open(db(), "SELECT * FROM 资料表_客户"));
  ImportLogic logic;
  logic.ActForm = "资料表";
  logic.targets = QStringList{"名称", "地址"};
  logic.recordset = &rs;
  ASSERT_TRUE(logic.OpenWorkbook(writeBook()));
  logic.detectHeader(); // the first row names a target
  EXPECT_TRUE(logic.headerOption());
  EXPECT_EQ(logic.headers(), (QStringList{"名称", "地址", "电话"}));
  // Rows are counted without the title row, so four used rows give a last row of 3.
  EXPECT_EQ(logic.lastRow, "3");
  logic.MatchColumns();
  // sources runs parallel to targets; 电话 is in the sheet but is not a target, so it is not taken.
  EXPECT_EQ(logic.sources, (QStringList{"名称", "地址"}));

  ASSERT_TRUE(logic.runImport(false));
  EXPECT_TRUE(logic.ResultDlg);
  // The old row plus the three from the sheet, since false means append.
  ASSERT_EQ(rs.recordCount(), 4);
  EXPECT_EQ(rs.value(2, rs.fieldIndex("地址")).toString(), ""); // the data-table caller writes empty text
  EXPECT_EQ(logic.report.mid(logic.report.size() - 2),
            (QStringList{"正在导入第3行    成功！", "共导入3行，0行未导入。"}));

  // Row 2 is the second data row, 乙, not the sheet's second line, which holds 甲.
  logic.firstRow = "2";
  ASSERT_TRUE(logic.runImport(true));
  // Overwriting drops the four rows held and leaves 乙 and 丙.
  ASSERT_EQ(rs.recordCount(), 2);
  EXPECT_EQ(rs.value(0, rs.fieldIndex("名称")).toString(), "乙");
  // The import leaves its changes pending in the recordset; updateBatch writes them, and the table
  // then holds just the two rows.
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_EQ(rows("SELECT 名称 FROM 资料表_客户 ORDER BY ID"), (QList<QVariantList>{{"乙"}, {"丙"}}));

  // A range that is no range is refused before anything moves.
  for (const auto &[first, last] : {std::pair{"x", "2"}, std::pair{"3", "2"}, std::pair{"0", "1"}}) {
    // Not a number, a first row after the last, and a first row below 1. Each gets its own
    // message, so one answer is queued per pass.
    logic.firstRow = first;
    logic.lastRow = last;
    ui->answer(MsgAnswer::Ok);
    EXPECT_FALSE(logic.runImport(true));
  }
  EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(ImportTest, ANewTableTakesTheSheetWholeInOneStep) {
  ImportLogic logic;
  logic.ActForm = "资料表";
  ASSERT_TRUE(logic.OpenWorkbook(writeBook()));
  // Without titles the columns are the letters, and every used row goes in.
  logic.firstRow = "3";
  // Takes no notice of firstRow: the row range belongs to imports into existing records, and all
  // four used rows go in here, the title line among them.
  ASSERT_TRUE(logic.newTableImport(db(), "新表"));
  EXPECT_EQ(logic.CreatNew, "新表");
  EXPECT_EQ(rows("SELECT A, B FROM 资料表_新表 ORDER BY ID").size(), 4);
  // The catalogue gets a hidden ID row at 0 and then a shown row per column, numbered from 1, the
  // same layout that makeTable writes.
  EXPECT_EQ(rows("SELECT 列名, 显示, 排序 FROM 资料总表 WHERE 表名 = '新表' ORDER BY 排序"),
            (QList<QVariantList>{{"ID", 0, 0}, {"A", -1, 1}, {"B", -1, 2}, {"C", -1, 3}}));

  ui->answer(MsgAnswer::Ok);
  EXPECT_FALSE(logic.newTableImport(db(), "新表"));
  EXPECT_EQ(ui->messages().back().text, "表名\"新表\"已存在，请重新命名！");
  // No answer is queued, because an empty name must not bring up a message.
  EXPECT_FALSE(logic.newTableImport(db(), "")); // stays on the page, silently

  logic.setHeaderOption(true);
  ASSERT_TRUE(logic.newTableImport(db(), "客户"));
  // With titles on, the first row names the columns and is not data. The missing address of 乙 is
  // stored as empty text.
  EXPECT_EQ(rows("SELECT 名称, 地址, 电话 FROM 资料表_客户 ORDER BY ID"),
            (QList<QVariantList>{{"甲", "北京", "1"}, {"乙", "", "2"}, {"丙", "上海", "3"}}));
}

// The new table's place follows the tabs the data-table window shows; a
// table without a place is no tab and is not counted.
TEST_F(ImportTest, ANewTableTakesThePlaceAfterTheShownTabs) {
  makeTable("客户", {"名称"});
  makeTable("商品", {"品名"});
  ASSERT_TRUE(db().exec("UPDATE 资料总表 SET 表排序 = 1 WHERE 表名 = '商品' AND 列名 = 'ID'"));
  makeTable("旧表", {"备注"});
  ASSERT_TRUE(db().exec("UPDATE 资料总表 SET 表排序 = NULL WHERE 表名 = '旧表'"));
  ImportLogic logic;
  logic.ActForm = "资料表";
  ASSERT_TRUE(logic.OpenWorkbook(writeBook()));
  logic.setHeaderOption(true);
  ASSERT_TRUE(logic.newTableImport(db(), "新表"));
  // 客户 has place 0 and 商品 place 1, while 旧表 has none, so the new table gets 2. The single distinct
  // value also shows that the table's rows in the catalogue all carry the same place.
  EXPECT_EQ(rows("SELECT DISTINCT 表排序 FROM 资料总表 WHERE 表名 = '新表'"), (QList<QVariantList>{{2}}));
}

TEST_F(ImportTest, HeadersThatCannotBeColumnsLeaveNothingBehind) {
  // In order: a missing title, the same title twice, titles that differ only in case, one that
  // collides with the table's own ID column, and one with a square bracket.
  const QList<QStringList> refused{
      {"名称", ""}, {"名称", "名称"}, {"Name", "NAME"}, {"id", "名称"}, {"a]b", "c"}};
  for (const QStringList &titles : refused) {
    workbook::Sheet sheet("s");
    for (int c = 0; c < titles.size(); ++c) {
      if (!titles.at(c).isEmpty())
        sheet.setText(0, c, titles.at(c));
      // The value below keeps the column in the used range even where its title is missing, so the
      // gap is seen as a column without a name.
      sheet.setText(1, c, "v");
    }
    workbook::Workbook book;
    book.sheets.push_back(sheet);
    const QString path = folder_.file("bad.xls");
    ASSERT_FALSE(workbook::WorkbookWriter::write(book, path));
    ImportLogic logic;
    ASSERT_TRUE(logic.OpenWorkbook(path));
    logic.setHeaderOption(true);
    ui->answer(MsgAnswer::Ok);
    EXPECT_FALSE(logic.newTableImport(db(), "坏表")) << titles.join(",").toStdString();
  }
  // Neither a catalogue row nor a table may remain, since one without the other would leave a
  // half-made table in the account set.
  EXPECT_TRUE(rows("SELECT 1 FROM 资料总表 WHERE 表名 = '坏表'").isEmpty());
  EXPECT_TRUE(rows("SELECT 1 FROM sqlite_master WHERE name = '资料表_坏表'").isEmpty());
}

TEST_F(ImportTest, QueryRecordsAreCheckedByFieldType) {
  ASSERT_TRUE(db().exec(
      "CREATE TABLE 票据查询_支票 (ID INTEGER PRIMARY KEY, 收款人 TEXT(50), 金额 DOUBLE, 日期 DATETIME)"));
  db::Recordset rs;
  ASSERT_TRUE(rs.open(db(), "SELECT * FROM 票据查询_支票"));
  workbook::Sheet sheet("s");
  const QList<QStringList> cells{{"收款人", "金额", "日期"},
                                 {"甲", "12.5", "2017-01-02"},
                                 {"乙", "十", "2017-01-02"},
                                 {"丙", "3", "2017-02-30"},
                                 {"丁", "", ""}};
  for (int r = 0; r < cells.size(); ++r)
    for (int c = 0; c < 3; ++c)
      if (!cells.at(r).at(c).isEmpty())
        sheet.setText(r, c, cells.at(r).at(c));
  ImportLogic logic;
  importIntoQuery(sheet, rs, {"收款人", "金额", "日期"}, logic);
  if (HasFatalFailure())
    return;
  // Row and column numbers count from 1, with the titles left out. 十 is no number and 2017-02-30
  // no date, so those rows are refused whole, while the empty cells of 丁 pass any type.
  EXPECT_EQ(logic.report,
            (QStringList{"正在导入第1行    成功！", "第2行第2列数据类型错误，表格要求类型为数字类型。",
                         "第3行第3列数据类型错误，表格要求类型为日期类型。", "正在导入第4行    成功！",
                         "共导入2行，2行未导入。"}));
  ASSERT_EQ(rs.recordCount(), 2);
  EXPECT_EQ(rs.value(0, rs.fieldIndex("金额")).toDouble(), 12.5);
  EXPECT_EQ(rs.value(0, rs.fieldIndex("日期")).toString().left(10), "2017-01-02");
}

// An overwrite gives the rows held up only to rows that come in: when the
// checks refuse every row, the caller's rows stay as they were and the run
// is no success; the report closes with what was taken and refused.
TEST_F(ImportTest, AnOverwriteThatTakesNoRowChangesNothing) {
  ASSERT_TRUE(db().exec("CREATE TABLE 票据查询_支票 (ID INTEGER PRIMARY KEY, 收款人 TEXT(50), 金额 DOUBLE)"));
  ASSERT_TRUE(db().exec("INSERT INTO 票据查询_支票 (收款人, 金额) VALUES ('旧甲', 1), ('旧乙', 2)"));
  db::Recordset rs;
  ASSERT_TRUE(rs.open(db(), "SELECT * FROM 票据查询_支票"));
  // The logic over a sheet of payees 新0, 新1, ... with these amounts.
  const auto prepare = [&](ImportLogic &logic, const QStringList &amounts) {
    workbook::Sheet sheet("s");
    sheet.setText(0, 0, "收款人");
    sheet.setText(0, 1, "金额");
    for (int r = 0; r < amounts.size(); ++r) {
      sheet.setText(r + 1, 0, QString("新%1").arg(r));
      sheet.setText(r + 1, 1, amounts.at(r));
    }
    workbook::Workbook book;
    book.sheets.push_back(sheet);
    // The name comes from the amounts, for example 十_abc.xls, so each call writes a file of its
    // own.
    const QString path = folder_.file(amounts.join("_") + ".xls");
    EXPECT_FALSE(workbook::WorkbookWriter::write(book, path));
    logic.ActForm = "票据查询";
    logic.targets = QStringList{"收款人", "金额"};
    logic.recordset = &rs;
    EXPECT_TRUE(logic.OpenWorkbook(path));
    logic.detectHeader();
    logic.MatchColumns();
  };
  ImportLogic logic;
  prepare(logic, {"十", "abc"});
  // runImport returns true because the run went through to its end; ResultDlg tells whether any
  // row came in.
  ASSERT_TRUE(logic.runImport(true));
  EXPECT_FALSE(logic.ResultDlg);
  EXPECT_EQ(logic.taken, 0);
  EXPECT_EQ(logic.refused, 2);
  EXPECT_EQ(logic.report.last(), "共导入0行，2行未导入。");
  ASSERT_EQ(rs.recordCount(), 2);
  EXPECT_EQ(rs.value(1, rs.fieldIndex("收款人")).toString(), "旧乙");
  // Not even a delete may be waiting, or the caller's next updateBatch would remove the old rows.
  EXPECT_FALSE(rs.hasPendingChanges());

  // One good row is enough: it replaces the rows held.
  ImportLogic mixed;
  // 十 is refused with payee 新0, and 7 comes in with 新1, which then stands alone in place of both
  // old rows.
  prepare(mixed, {"十", "7"});
  ASSERT_TRUE(mixed.runImport(true));
  EXPECT_TRUE(mixed.ResultDlg);
  EXPECT_EQ(mixed.report.last(), "共导入1行，1行未导入。");
  ASSERT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs.value(0, rs.fieldIndex("收款人")).toString(), "新1");
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_EQ(rows("SELECT 收款人, 金额 FROM 票据查询_支票"), (QList<QVariantList>{{"新1", 7.0}}));
}

// Full-width digits, as an input method types them, are numbers.
TEST_F(ImportTest, FullWidthDigitsReadAsTheNumberTheyShow) {
  ASSERT_TRUE(db().exec("CREATE TABLE 票据查询_支票 (ID INTEGER PRIMARY KEY, 金额 DOUBLE)"));
  db::Recordset rs;
  ASSERT_TRUE(rs.open(db(), "SELECT * FROM 票据查询_支票"));
  workbook::Sheet sheet("s");
  sheet.setText(0, 0, "金额");
  // Whole, with a full-width point, with a full-width minus, and an ordinary digit between spaces.
  const QStringList typed{"１２", "１２．５", "－３", " 4 "};
  for (int r = 0; r < typed.size(); ++r)
    sheet.setText(r + 1, 0, typed.at(r));
  ImportLogic logic;
  importIntoQuery(sheet, rs, {"金额"}, logic);
  if (HasFatalFailure())
    return;
  ASSERT_EQ(rs.recordCount(), 4) << logic.report.join('\n').toStdString();
  const double expected[] = {12, 12.5, -3, 4};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(rs.value(r, 1).typeId(), QMetaType::Double) << r;
    EXPECT_EQ(rs.value(r, 1).toDouble(), expected[r]) << r;
  }
}

// A computed amount shows in a text column with the digits the sheet shows
// and reaches a number column as the number itself.
TEST_F(ImportTest, ComputedNumbersArriveAsTheSheetShowsThemExceptInNumberColumns) {
  ASSERT_TRUE(db().exec("CREATE TABLE 票据查询_支票 (ID INTEGER PRIMARY KEY, 收款人 TEXT(50), 金额 DOUBLE)"));
  db::Recordset rs;
  ASSERT_TRUE(rs.open(db(), "SELECT * FROM 票据查询_支票"));
  workbook::Sheet sheet("s");
  sheet.setText(0, 0, "收款人");
  sheet.setText(0, 1, "金额");
  // 100 * 1.13 comes out a hair off 113 in binary, and the second carries a similar error in its
  // last digit. The third is large enough to be shown with an exponent.
  const double amounts[] = {100 * 1.13, 7092.450000000001, 1e20};
  for (int r = 0; r < 3; ++r) {
    sheet.setNumber(r + 1, 0, amounts[r]);
    sheet.setNumber(r + 1, 1, amounts[r]);
  }
  ImportLogic logic;
  importIntoQuery(sheet, rs, {"收款人", "金额"}, logic);
  if (HasFatalFailure())
    return;
  ASSERT_EQ(rs.recordCount(), 3) << logic.report.join('\n').toStdString();
  const char *shown[] = {"113", "7092.45", "1e+20"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(rs.value(r, rs.fieldIndex("收款人")).toString(), shown[r]);
    // Compared with the unrounded amount: the shortening to "113" or "7092.45" is for text columns
    // only and must not cost a number column its digits.
    EXPECT_EQ(rs.value(r, rs.fieldIndex("金额")).toDouble(), amounts[r]);
  }
}

// A text longer than its column refuses its row in the import report; the
// rows imported then save.
TEST_F(ImportTest, ATextLongerThanItsColumnRefusesItsRowWhenImported) {
  makeTable("客户", {"名称"}); // TEXT(255)
  ASSERT_TRUE(db().exec("CREATE TABLE 票据查询_支票 (ID INTEGER PRIMARY KEY, 收款人 TEXT(50), 金额 DOUBLE)"));
  struct Case {
    QString actForm, table, column;
    int limit;
  };
  const Case cases[] = {{"资料表", "资料表_客户", "名称", 255}, {"票据查询", "票据查询_支票", "收款人", 50}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table.toStdString());
    workbook::Sheet sheet("s");
    // The title, a text exactly at the limit, one a single character over it, a short one, and 300
    // letters that exceed both limits. The limit counts characters and not bytes: 255 of 长 take
    // 765 bytes in UTF-8 and still fit.
    const QStringList cells{c.column, QString(c.limit, QChar(u'长')), QString(c.limit + 1, QChar(u'长')),
                            "短", QString(300, QChar(u'x'))};
    for (int r = 0; r < cells.size(); ++r)
      sheet.setText(r, 0, cells.at(r));
    workbook::Workbook book;
    book.sheets.push_back(sheet);
    const QString path = folder_.file("long.xls");
    ASSERT_FALSE(workbook::WorkbookWriter::write(book, path));
    db::Recordset rs;
    ASSERT_TRUE(rs.open(db(), "SELECT * FROM " + c.table));
    ImportLogic logic;
    logic.ActForm = c.actForm;
    logic.targets = QStringList{c.column};
    logic.recordset = &rs;
    ASSERT_TRUE(logic.OpenWorkbook(path));
    logic.detectHeader();
    logic.MatchColumns();
    ASSERT_TRUE(logic.runImport(false));
    // Starts at the word 列, so the expected lines put the row and column number in front of it.
    const QString tooLong = QString("列内容过长，表格要求不超过%1个字符。").arg(c.limit);
    EXPECT_EQ(logic.report, (QStringList{"正在导入第1行    成功！", "第2行第1" + tooLong,
                                         "正在导入第3行    成功！", "第4行第1" + tooLong,
                                         "共导入2行，2行未导入。"}));
    ASSERT_EQ(rs.recordCount(), 2);
    ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
    // Both tables start empty, so the two rows accepted are all that is stored.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM " + c.table).toInt(), 2);
  }
}

// Every column of a new table holds 255 characters: a row with a longer cell
// is left out and named before the new table opens.
TEST_F(ImportTest, ANewTableLeavesOutAndReportsRowsWithTooLongCells) {
  workbook::Sheet sheet("s");
  const QList<QStringList> cells{
      {"名称", "备注"}, {"甲", QString(255, QChar(u'长'))}, {"乙", QString(256, QChar(u'长'))}, {"丙", "短"}};
  for (int r = 0; r < cells.size(); ++r)
    for (int c = 0; c < 2; ++c)
      sheet.setText(r, c, cells.at(r).at(c));
  workbook::Workbook book;
  book.sheets.push_back(sheet);
  const QString path = folder_.file("long.xls");
  ASSERT_FALSE(workbook::WorkbookWriter::write(book, path));

  // Has neither targets nor a recordset, as the import into a new table needs none.
  FrmCommon_Import dialog(db());
  dialog.logic().ActForm = "资料表";
  dialog.start();
  dialog.show();
  dialog.pathEdit()->setText(path);
  // With no targets there is nothing to recognise a title row by, so titles have to be switched on
  // by hand before the next page.
  dialog.headerBox()->click();
  ASSERT_TRUE(dialog.logic().headerOption());
  dialog.nextStep();
  dialog.modeButton(2)->setChecked(true);
  // The name of the new table is asked for during the next step, so the answer is queued ahead of
  // it.
  ui->answerInput(QString("新表"));
  dialog.nextStep();
  EXPECT_EQ(dialog.logic().CreatNew, "新表");
  EXPECT_EQ(rows("SELECT 名称, length(备注) FROM 资料表_新表 ORDER BY ID"),
            (QList<QVariantList>{{"甲", 255}, {"丙", 1}}));
  // The table exists already, but the dialog stays open on its report page because a row was left
  // out. The list names only that row, and 完成 then closes the dialog.
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.page(), 2);
  ASSERT_EQ(dialog.reportList()->count(), 1);
  EXPECT_EQ(dialog.reportList()->item(0)->text(), "第2行第2列内容过长，表格要求不超过255个字符。");
  EXPECT_EQ(dialog.nextButton()->text(), "完成");
  dialog.nextStep();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ImportTest, TheJournalGetsRowsWithoutEmptyCellsOrTheFirstColumnMatched) {
  ImportLogic logic;
  logic.ActForm = "数据录入";
  logic.targets = QStringList{"名称"};
  QList<dialogs::ImportRow> got;
  // Takes the place of the recordset: the logic collects the rows and hands them over, and the
  // callback reports how many it added.
  logic.journalImport = [&](bool overwrite, const QList<dialogs::ImportRow> &rows) {
    EXPECT_TRUE(overwrite);
    got = rows;
    dialogs::ImportReport report;
    report.lines << "ok";
    report.added = int(rows.size());
    return report;
  };
  ASSERT_TRUE(logic.OpenWorkbook(writeBook()));
  // Only 名称 in column 1 names a target; column 1 is not looked at.
  logic.detectHeader();
  EXPECT_FALSE(logic.headerOption());
  logic.targets = QStringList{"名称", "地址"};
  logic.detectHeader();
  EXPECT_TRUE(logic.headerOption());
  logic.MatchColumns();
  // 名称 stands in column 1, which is skipped, so its source stays empty while its place in the list
  // is kept.
  EXPECT_EQ(logic.sources, (QStringList{"", "地址"}));
  ASSERT_TRUE(logic.runImport(true));
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got.at(0).values, (QMap<QString, QString>{{"地址", "北京"}}));
  // 乙 has no address, so its row carries no values. It is still handed over, which is why three
  // rows arrive.
  EXPECT_TRUE(got.at(1).values.isEmpty());
  // The callback's own lines come first; the logic adds the closing line from the count in added.
  EXPECT_EQ(logic.report, (QStringList{"ok", "共导入3行，0行未导入。"}));
  EXPECT_TRUE(logic.ResultDlg);
}

TEST_F(ImportTest, TheBrowseButtonShowsItsCaptionUnderTheSkin) {
  FrmCommon_Import dialog(db());
  // Set before showing, since a style sheet can change padding and font and with them the width
  // that the caption needs.
  dialog.setStyleSheet(Skin::styleSheet());
  dialog.show();
  QPushButton *browse = nullptr;
  for (QPushButton *b : dialog.findChildren<QPushButton *>())
    if (b->text() == "...")
      browse = b;
  ASSERT_TRUE(browse);
  EXPECT_GE(browse->width(), browse->sizeHint().width());
}

TEST_F(ImportTest, TheWizardWalksItsPages) {
  makeTable("客户", {"名称", "地址"});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(db(), "SELECT * FROM 资料表_客户"));
  FrmCommon_Import dialog(db());
  dialog.logic().ActForm = "资料表";
  dialog.logic().targets = QStringList{"名称", "地址"};
  dialog.logic().recordset = &rs;
  dialog.start();
  dialog.show();
  // A file that is not a workbook.
  ui->answer(MsgAnswer::Ok);
  // Setting the path opens the file at once, so the answer to its refusal is queued before this
  // line.
  dialog.pathEdit()->setText(folder_.write("x.xlsx", "PK\x03\x04 not a workbook"));
  // The refusal says why.
  EXPECT_EQ(ui->messages().back().text, "打开文件失败！\nx.xlsx：文件不是 Excel 97-2003 工作簿。");
  EXPECT_FALSE(dialog.nextButton()->isEnabled());
  dialog.pathEdit()->setText(writeBook());
  ASSERT_TRUE(dialog.nextButton()->isEnabled());
  // Nobody ticked the box: opening the book ran the title check, and the first row names a target.
  EXPECT_TRUE(dialog.headerBox()->isChecked());
  test::grabWidget(&dialog, "import_page1");
  dialog.nextStep();
  EXPECT_EQ(dialog.page(), 1);
  // The row range takes up-down boxes, capped at the sheet's last used row.
  for (QSpinBox *box : {dialog.firstBox(), dialog.lastBox()}) {
    EXPECT_EQ(box->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    EXPECT_EQ(box->minimum(), 1);
    EXPECT_EQ(box->maximum(), 3);
  }
  EXPECT_EQ(dialog.firstBox()->value(), 1);
  EXPECT_EQ(dialog.lastBox()->value(), 3);
  // A value over the maximum is clamped by the spin box, so the range cannot run past the data.
  dialog.lastBox()->setValue(99);
  EXPECT_EQ(dialog.lastBox()->value(), 3);
  test::grabWidget(&dialog, "import_page2");
  dialog.nextStep();
  // The button's caption follows the state of the wizard: 开始导入 once the pages are set, and 完成
  // after the click that runs the import.
  EXPECT_EQ(dialog.nextButton()->text(), "开始导入");
  dialog.nextStep();
  EXPECT_EQ(dialog.nextButton()->text(), "完成");
  EXPECT_EQ(dialog.reportList()->count(), 4); // a line a row, and what was taken and refused
  test::grabWidget(&dialog, "import_page3");
  // The table was empty, so these are the sheet's three rows. They are counted in the recordset,
  // as the test does not call updateBatch.
  EXPECT_EQ(rs.recordCount(), 3);
  EXPECT_TRUE(dialog.logic().ResultDlg);
}
