/*
 * Runs a continuous print window against a test database and checks what it computes, stores and
 * draws. A test puts elements, a formula or template code and records into the database, builds
 * the window, then takes a record through the steps of a run: move to it, fill the elements from
 * it, run the formula, and in some tests run the template code or draw. Results are read back from
 * the element properties, the grid cells, the message texts and the texts and pictures the engine
 * collected. Order matters: header and elements are saved before the window is built, and filling
 * takes the record last moved to.
 */
#include "continuous_fixture.h"

#include "bill/bill_canvas.h"
#include "bill/continuous/continuous_print_job.h"
#include "elements/grid/sgrid.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

using namespace tq;
using namespace tq::bill;

namespace {

// Adds the helpers the tests share. They work on the fixture's database, its template T and its
// print window, so the window has to be open before an element is read.
class ContinuousPrintTest : public test::ContinuousFixture {
protected:
  void setFormula(const QString &formula, const QString &code = QString()) {
    // The stored header is loaded and changed rather than made anew, so its other fields survive
    // the save. A window that is already built does not follow the change until readTemplateRow is
    // called, as the tests do that switch formulas midway.
    data::TemplateHeader h = *data::TemplateHeader::load(db(), T);
    h.formula = formula;
    h.code = code;
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_TRUE(h.save(db()));
  }
  // The window's state built as a job's first steps build it.
  ContinuousPrint &built() {
    // The background is loaded before the elements are added, because they are placed on the
    // canvas that BackPic returns.
    ContinuousPrint &p = open();
    p.LoadBackPic();
    p.AddCtl();
    return p;
  }
  // The element is looked up anew on each call, so after AddCtl this reads the current element and
  // not one that was replaced. The name has to belong to an existing element, as the result is
  // used without a check.
  QString value(const QString &element) { return print->element(element)->property("Value").toString(); }
  // Keeps the engine's order, which lets tests compare date parts and digits by index. An element
  // that printed nothing gives an empty list.
  QList<TextRecord> textsOf(const QString &element) {
    QList<TextRecord> out;
    for (const TextRecord &r : engine().texts())
      if (r.CtlName == element)
        out << r;
    return out;
  }
};

TEST_F(ContinuousPrintTest, TheCanvasTakesItsSizeFromThePageOrThePictureAtTheZoom) {
  struct Case {
    bool blank;
    double w, h; // mm, or pixels of the picture
    double zoom;
    QSize twips;
  };
  // A page counts 60 twips to the millimetre at 100 %: 210 * 60 = 12600 and 297 * 60 = 17820, and
  // half of both at 50 %. A picture counts 15 twips to the pixel: 1000 * 1.5 * 15 = 22500 and 600
  // * 1.5 * 15 = 13500.
  const QList<Case> cases{{true, 210, 297, 100, {12600, 17820}},
                          {true, 210, 297, 50, {6300, 8910}},
                          {false, 1000, 600, 150, {22500, 13500}}};
  for (const Case &c : cases) {
    data::TemplateHeader h;
    h.blankBackground = c.blank;
    h.backgroundZoom = c.zoom;
    // Page and pixel sizes get the same numbers, so the blank flag alone decides which unit the
    // result was reckoned in.
    h.pageWidth = h.pixelWidth = int(c.w);
    h.pageHeight = h.pixelHeight = int(c.h);
    EXPECT_EQ(ContinuousPrint::canvasTwips(h), c.twips);
  }
  // A picture page is stretched over whole pixels.
  data::TemplateHeader h = *data::TemplateHeader::load(db(), T);
  h.blankBackground = false;
  h.embedded = true;
  h.pixelWidth = 1000;
  h.pixelHeight = 600;
  h.backgroundZoom = 150;
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The buffer writes straight into the header's own byte array, so the PNG is in place when the
  // header is saved.
  QBuffer buffer(&h.backgroundPicture);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  ASSERT_TRUE(h.save(db()));
  ContinuousPrint &p = built();
  // 1000 * 1.5 by 600 * 1.5 pixels. The size comes from the header's pixel fields, not from the
  // stored picture, which is just 20 by 10.
  EXPECT_EQ(p.BackPic()->size(), QSize(1500, 900));
  EXPECT_FALSE(p.BackPic()->picture().isNull());
}

TEST_F(ContinuousPrintTest, EachRunRebuildsTheElementsInTabOrderAndFillsThemFromTheRecord) {
  // The two elements are added against their tab order, 7 before 3, so a list in order of creation
  // would put 备注 ahead of 金额 and fail below.
  text(QStringLiteral("备注"), {20, 60, 300, 24}, {20, 30, 80, 8},
       [](data::TemplateElement &e) { e.tab = 7; });
  text(QStringLiteral("金额"), {20, 100, 300, 24}, {20, 50, 80, 8},
       [](data::TemplateElement &e) { e.tab = 3; });
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO \"%1\" (\"收款人\", \"备注\") VALUES ('甲', NULL)").arg(Table)));
  ContinuousPrint &p = built();
  QStringList order;
  for (const ElementRow &r : p.elementRows())
    order << r.name();
  EXPECT_EQ(order, (QStringList{"收款人", "金额", "备注"}));
  QObject *first = p.Controls(QStringLiteral("收款人_Name"));
  ASSERT_TRUE(first);
  // Gives the Null field something to clear. Without it the element would be empty even if filling
  // skipped Nulls.
  p.element(QStringLiteral("备注"))->setProperty("Value", QStringLiteral("left over"));
  p.records().move(0);
  p.FillRowValues();
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("甲"));
  EXPECT_EQ(value(QStringLiteral("备注")), QString()) << "a Null field empties its element";

  // Numbers reach the elements in plain decimals, never in exponent form.
  ASSERT_TRUE(p.records().load(db(), QStringLiteral("SELECT 1000000.0 AS \"金额\", 0.1 AS \"备注\""), {}));
  // The new records replaced the table's, so the position is set again before filling.
  p.records().move(0);
  p.FillRowValues();
  EXPECT_EQ(value(QStringLiteral("金额")), QStringLiteral("1000000"));
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("0.1"));

  p.AddCtl();
  // Exactly one widget of the name means that the second AddCtl removed the old elements from the
  // canvas before it added new ones. Otherwise the old and the new would lie on top of each other.
  EXPECT_EQ(p.BackPic()->findChildren<QWidget *>(QStringLiteral("收款人_Name")).size(), 1);
  EXPECT_NE(p.Controls(QStringLiteral("收款人_Name")), nullptr);
}

TEST_F(ContinuousPrintTest, AnEmptyTextFieldCountsAsZeroInTheFormulaAndCanStillBeAssigned) {
  text(QStringLiteral("A"), {20, 60, 100, 24}, {20, 30, 20, 8});
  text(QStringLiteral("C"), {20, 100, 100, 24}, {20, 50, 20, 8});
  text(QStringLiteral("D"), {20, 140, 100, 24}, {20, 60, 20, 8});
  // With [A] empty the first line gives 0 + 1 = 1. [A] stands on the right side alone, so the run
  // must leave its element as it was.
  setFormula(QStringLiteral("[C]=[A]+1\n[D]=[A]"));
  addRecords({"甲"});
  ContinuousPrint &p = built();
  p.records().move(0);
  p.FillRowValues();
  p.RunFormula();
  EXPECT_EQ(value(QStringLiteral("C")), QStringLiteral("1"));
  // The 0 that stood in for the empty field is for computing and is not written back; otherwise a
  // blank field would print as 0.
  EXPECT_EQ(value(QStringLiteral("A")), QString());
  setFormula(QStringLiteral("[A]=5\n[C]=[A]+1"));
  // The formula was changed in the database, so the window has to read its template row again
  // before the next run.
  ASSERT_TRUE(p.readTemplateRow());
  p.RunFormula();
  // An element that went in as an empty field still takes a value the formula assigns to it.
  EXPECT_EQ(value(QStringLiteral("A")), QStringLiteral("5"));
  // From record to record each field reads as 0 exactly while it is empty.
  setFormula(QStringLiteral("[C]=[A]*10+[D]"));
  ASSERT_TRUE(p.readTemplateRow());
  // Multiplying [A] by 10 shows which field was read: 2 in [A] gives 20, 2 in [D] gives 2, both
  // give 22. The last row repeats the first right after both were filled, so a value of [A] kept
  // from the record before would give 22 instead of 2.
  const struct {
    const char *a, *d, *c;
  } records[] = {{"", "2", "2"}, {"2", "", "20"}, {"", "", "0"}, {"2", "2", "22"}, {"", "2", "2"}};
  for (const auto &r : records) {
    // The values are set directly, without filling from a record, so the formula sees exactly
    // these texts.
    p.element(QStringLiteral("A"))->setProperty("Value", QString::fromUtf8(r.a));
    p.element(QStringLiteral("D"))->setProperty("Value", QString::fromUtf8(r.d));
    p.RunFormula();
    EXPECT_EQ(value(QStringLiteral("C")), QString::fromUtf8(r.c)) << r.a << "," << r.d;
  }
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST_F(ContinuousPrintTest, AFormulaErrorNamesItsLineCountedAfterTheAssignmentLines) {
  for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
    text(name, {20, 60, 100, 24}, {20, 30, 20, 8});
  setFormula(QStringLiteral("[C]=1\n[C]=(\n"));
  addRecords({"甲", "乙"});
  ContinuousPrintJob job(open(), engine(), [] {
    ContinuousPrintJob::Settings s;
    s.printer = QStringLiteral("Bills");
    return s;
  }());
  // One answer for each of the two records, queued before the job runs and shows its messages.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  // Each call does one piece of the work, and the loop ends at the first result other than
  // Running.
  while (job.GenerateStep() == ContinuousPrintJob::Tick::Running) {
  }
  // Shown for every record, and the pages are composed anyway.
  ASSERT_EQ(ui.messageTexts().size(), 2);
  EXPECT_TRUE(ui.messageTexts().first().startsWith(QStringLiteral("模板公式第6行语法错误，错误类型为：")))
      << ui.messageTexts().first().toStdString();
  EXPECT_EQ(engine().PageCount, 2);
}

TEST_F(ContinuousPrintTest, RecordValuesEnterTheFormulaAsTextThatNoValueCanBreakOutOf) {
  setFormula(QStringLiteral("[备注]=[收款人] & \"!\""), QStringLiteral("Sub BeforePrint()\r\nEnd Sub\r\n"));
  text(QStringLiteral("备注"), {20, 60, 300, 24}, {20, 30, 80, 8});
  // Pasted as it is between quotes, this text would close the string and go on as statements, the
  // middle one setting My.CancelCode. The quote at its end would open a string again, so that the
  // line still parsed.
  const QString hostile = QStringLiteral("x\": My.CancelCode = True: y = \"");
  // A line break and inner quotes would each cut a plain string literal short, which would show as
  // a syntax error rather than as a wrong value.
  const QString twoLines = QStringLiteral("第一行\r\n第二行 \"引号\"");
  addRecords({hostile, twoLines});
  ContinuousPrint &p = built();
  for (int r = 0; r < 2; ++r) {
    p.records().move(r);
    p.FillRowValues();
    p.RunFormula();
    // A true result would mean that My.CancelCode had been set. BeforePrint is empty, so the
    // record's text would be the one place it could come from.
    EXPECT_FALSE(p.MyCode(p.TemplateRow().code, QStringLiteral("BeforePrint")))
        << "no code from a record ran";
    EXPECT_EQ(value(QStringLiteral("收款人")), r == 0 ? hostile : twoLines);
    EXPECT_EQ(value(QStringLiteral("备注")), (r == 0 ? hostile : twoLines) + QStringLiteral("!"));
  }
  // A formula that fails to parse shows a message, so an empty list also rules out errors that
  // left the values looking right.
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(ContinuousPrintTest, ElementsRebuiltByTheScriptsMidRunAreTheOnesFilledAndWrittenBack) {
  // The formula rebuilds the elements before it computes, the template code
  // after the formula: each record's values still land in the live ones.
  setFormula(QStringLiteral("My.AddCtl\n[备注]=[收款人] & \"!\""),
             QStringLiteral("Sub BeforePrint()\r\n  My.AddCtl\r\nEnd Sub\r\n"));
  text(QStringLiteral("备注"), {20, 60, 300, 24}, {20, 30, 80, 8});
  addRecords({"甲", "乙", "丙"});
  ContinuousPrint &p = built();
  for (int r = 0; r < 3; ++r) {
    p.records().move(r);
    p.FillRowValues();
    p.RunFormula();
    const QString payee = QStringList{"甲", "乙", "丙"}[r];
    // The payee was filled in before the formula's My.AddCtl replaced the element, so finding it
    // here shows that the value was carried into the new one.
    EXPECT_EQ(value(QStringLiteral("收款人")), payee);
    EXPECT_EQ(value(QStringLiteral("备注")), payee + QStringLiteral("!"));
    EXPECT_FALSE(p.MyCode(p.TemplateRow().code, QStringLiteral("BeforePrint")));
    // BeforePrint runs My.AddCtl again, and these newest elements start out empty. The next turn
    // of the loop therefore has to fill them, not the ones the formula wrote to.
    EXPECT_EQ(value(QStringLiteral("收款人")), QString()) << "the code's new elements";
  }
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(ContinuousPrintTest, AnElementThatTakesAnotherNameMidRunIsNoLongerItsRows) {
  text(QStringLiteral("备注"), {20, 60, 300, 24}, {20, 30, 80, 8});
  setFormula(QStringLiteral("[备注]=[收款人] & \"!\""));
  addRecords({"甲", "乙"});
  ContinuousPrint &p = built();
  // The pointer is kept because the element can't be found by its old name once it is renamed
  // below.
  QObject *remark = p.element(QStringLiteral("备注"));
  p.records().move(0);
  p.FillRowValues();
  p.RunFormula();
  EXPECT_EQ(remark->property("Value").toString(), QStringLiteral("甲!"));
  // An element is found by its object name, which is its own name followed by _Name. From here on
  // 备注 has no element, and the formula's assignment to it has to pass without a message.
  remark->setObjectName(QStringLiteral("别名_Name"));
  p.records().move(1);
  p.FillRowValues();
  p.RunFormula();
  // The second record would have made this 乙!, so the first record's text shows that the renamed
  // element was left alone.
  EXPECT_EQ(remark->property("Value").toString(), QStringLiteral("甲!")) << "written under its old name";
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(ContinuousPrintTest, EachRecordsDateEntersTheFormulaAsTheDayItShows) {
  addElement(T, QStringLiteral("出票日期"), QStringLiteral("日期"), {20, 60, 200, 24});
  text(QStringLiteral("备注"), {20, 100, 300, 24}, {20, 30, 80, 8});
  setFormula(QStringLiteral("[备注]=[出票日期] & \"|\" & Year([出票日期])"));
  ContinuousPrint &p = built();
  ASSERT_TRUE(
      p.records().load(db(),
                       QStringLiteral("SELECT '2024-05-01' AS \"出票日期\" UNION ALL SELECT '2024-05-01' "
                                      "UNION ALL SELECT '2023-12-31 08:30:00' UNION ALL SELECT '2024-05-01'"),
                       {}));
  // The third record holds a time of day, but the element's format does not show one yet, so the
  // formula gets the day alone. The fourth goes back to the first day, which would expose a date
  // kept from the record before.
  const QStringList shown{"2024-05-01|2024", "2024-05-01|2024", "2023-12-31|2023", "2024-05-01|2024"};
  for (int r = 0; r < shown.size(); ++r) {
    p.records().move(r);
    p.FillRowValues();
    p.RunFormula();
    EXPECT_EQ(value(QStringLiteral("备注")), shown[r]) << r;
  }
  // A day shown with its time of day once the element's format shows one.
  QObject *date = p.element(QStringLiteral("出票日期"));
  // The style and format are set before the record is filled again, so that the date enters the
  // formula under the new format.
  date->setProperty("DateStyle", 20);
  date->setProperty("FormatStr", QStringLiteral("yyyy-MM-dd hh:mm"));
  p.records().move(2);
  p.FillRowValues();
  p.RunFormula();
  // The format stops at minutes, yet the formula gets 08:30:00: the format decides whether the
  // time goes in, not how it is written.
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("2023-12-31 08:30:00|2023"));
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(ContinuousPrintTest, GridCellsEnterByTheirColumnsAndAreReadBackForTheRowsTheGridHasNow) {
  addElement(T, QStringLiteral("明细"), QStringLiteral("表格"), {0, 0, 300, 90});
  text(QStringLiteral("备注"), {20, 100, 300, 24}, {20, 30, 80, 8});
  setFormula(
      QStringLiteral("[明细.(1,1)]=[明细.(1,1)]+1\n[明细.(2,1)]=0\n[明细.(1,2)]=[明细.(1,2)]&\"!\"\n"
                     "[明细.(3,2)]=[明细.(3,2)]&\"?\"\n"
                     "[备注]=TypeName([明细.(1,3)]) & TypeName([明细.(2,3)]) & TypeName([明细.(1,2)])"));
  addRecords({"甲", "乙"});
  ContinuousPrint &p = built();
  // The cast gives null for an element of another class, which the assertion below stops on before
  // the grid is used.
  auto *grid = qobject_cast<SGrid *>(p.element(QStringLiteral("明细")));
  ASSERT_TRUE(grid);
  // Two rows, while the formula also names cell (3,2). That line must do no harm until the grid
  // has a third row.
  grid->setRows(2);
  grid->setCols(3);
  grid->setColStyle(QStringLiteral("3;15:1")); // column 3 of a number format
  grid->setCellClass(1, QStringLiteral("金额明细"));
  grid->setCellClass(2, QStringLiteral("下拉框"));
  // Column 3 is an edit box, so its cells count as numbers through the format set above. That is
  // why the filled (1,3) and the empty (2,3) are both expected as Integer, while the drop-down
  // cell (1,2) is a String.
  grid->setCellClass(3, QStringLiteral("编辑框"));
  grid->setCellValue(2, 1, QStringLiteral("12.5"));
  grid->setCellValue(1, 2, QStringLiteral("项"));
  grid->setCellValue(1, 3, QStringLiteral("7"));
  p.records().move(0);
  p.FillRowValues();
  p.RunFormula();
  // An empty amount cell goes in as 0; a cell computed as 0 keeps its value.
  EXPECT_EQ(grid->CellValue(1, 1), QStringLiteral("1"));
  EXPECT_EQ(grid->CellValue(2, 1), QStringLiteral("12.5"));
  EXPECT_EQ(grid->CellValue(1, 2), QStringLiteral("项!"));
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("IntegerIntegerString"))
      << "an empty number cell is 0";

  // A row more for the next record: its cells take part too.
  grid->setRows(3);
  // In the first run this cell did not exist. The expected 新? shows that the cells are listed anew
  // for each run and not kept from the first.
  grid->setCellValue(3, 2, QStringLiteral("新"));
  p.records().move(1);
  p.FillRowValues();
  p.RunFormula();
  // The table has no 明细 column, so filling leaves the grid as the first run left it: 1 + 1 = 2,
  // and 项! gains a second mark.
  EXPECT_EQ(grid->CellValue(1, 1), QStringLiteral("2"));
  EXPECT_EQ(grid->CellValue(1, 2), QStringLiteral("项!!"));
  EXPECT_EQ(grid->CellValue(3, 2), QStringLiteral("新?"));
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(ContinuousPrintTest, ARecordWithoutAPicturePrintsNoneNotThePreviousOne) {
  addElement(T, QStringLiteral("图"), QStringLiteral("图片"), {20, 200, 60, 60},
             [](data::TemplateElement &e) {
               e.mt[0] = QStringLiteral("嵌入图片");
               e.mt[4] = QStringLiteral("1"); // embedded
               e.printLeft = 120;
               e.printTop = 10;
               e.printWidth = 20;
               e.printHeight = 20;
             });
  // The column has to exist before the inserts below name it. It bears the element's name, which
  // is how a field finds its element.
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"图\" BLOB").arg(Table)));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  red.save(&buffer, "PNG");
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1\" (\"收款人\", \"图\") VALUES ('甲', ?)").arg(Table),
                        {png}));
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO \"%1\" (\"收款人\", \"图\") VALUES ('乙', NULL)").arg(Table)));
  ContinuousPrint &p = built();
  // The engine collects what is drawn, so it is emptied first to keep the counts below to this
  // run.
  engine().ClearDim();
  for (int r = 0; r < 2; ++r) {
    p.records().move(r);
    p.FillRowValues();
    p.DrawPrt(engine(), r);
  }
  // The record without a picture still adds an entry of its own, so two are expected and the
  // second can be checked for what it shows.
  ASSERT_EQ(engine().pictures().size(), 2);
  const QImage first = engine().pictures().at(0).Image;
  const QImage second = engine().pictures().at(1).Image;
  // The middle pixel is taken because it lies well away from the edges, where scaling could blend
  // in other colours.
  EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() / 2), QColor(Qt::red));
  EXPECT_EQ(engine().pictures().at(1).PageNum, 1);
  EXPECT_NE(second.pixelColor(second.width() / 2, second.height() / 2), QColor(Qt::red));

  // Records that bring no bytes have them read from the table of the query
  // window's mode, by their own ID: here the batch table, whose record 1
  // differs from the query table's.
  const QString batch = QStringLiteral("批量套打_进账单");
  ASSERT_TRUE(
      db().exec(QStringLiteral("CREATE TABLE \"%1\" (ID INTEGER PRIMARY KEY, \"图\" BLOB)").arg(batch)));
  QByteArray bluePng;
  QBuffer blueBuffer(&bluePng);
  blueBuffer.open(QIODevice::WriteOnly);
  QImage blue(8, 8, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  blue.save(&blueBuffer, "PNG");
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO \"%1\" (ID, \"图\") VALUES (1, ?)").arg(batch), {bluePng}));
  ContinuousPrint batchPrint(db(), T, QStringLiteral("批量套打"));
  // The field holds a text instead of picture bytes, so the window has to fetch them itself, and
  // the selected ID tells it which record to read.
  ASSERT_TRUE(batchPrint.records().load(
      db(), QStringLiteral("SELECT ID, '有' AS \"图\" FROM \"%1\"").arg(batch), {}));
  // This window does not come from the built helper, so its template row is read and its elements
  // are added by hand.
  ASSERT_TRUE(batchPrint.readTemplateRow());
  batchPrint.AddCtl();
  batchPrint.records().move(0);
  batchPrint.FillRowValues();
  engine().ClearDim();
  batchPrint.DrawPrt(engine(), 0);
  ASSERT_EQ(engine().pictures().size(), 1);
  const QImage fromBatch = engine().pictures().at(0).Image;
  // Blue can come from the batch table alone; reading ID 1 from the query table would have given
  // the red picture.
  EXPECT_EQ(fromBatch.pixelColor(fromBatch.width() / 2, fromBatch.height() / 2), QColor(Qt::blue));
}

TEST_F(ContinuousPrintTest, OnlyASingleReadingStatementIsRunForTheRecords) {
  addRecords({"甲", "乙"});
  const QStringList refused{
      QStringLiteral("DELETE FROM \"%1\"").arg(Table),
      QStringLiteral("SELECT * FROM \"%1\"; DELETE FROM \"%1\"").arg(Table),
      QStringLiteral("UPDATE \"%1\" SET \"收款人\" = 'x' RETURNING *").arg(Table),
      QStringLiteral("WITH t AS (SELECT 1) DELETE FROM \"%1\"").arg(Table),
      // These pass the first-word check and return rows: only SQLite's own
      // read-only verdict keeps them from writing.
      QStringLiteral("WITH t AS (SELECT 1) DELETE FROM \"%1\" RETURNING *").arg(Table),
      QStringLiteral(
          "WITH t AS (SELECT 'x' AS v) UPDATE \"%1\" SET \"收款人\" = (SELECT v FROM t) RETURNING *")
          .arg(Table),
      QStringLiteral(
          "WITH t AS (SELECT 'x' AS v) INSERT INTO \"%1\" (\"收款人\") SELECT v FROM t RETURNING *")
          .arg(Table),
      QStringLiteral("PRAGMA table_info(\"%1\")").arg(Table),
  };
  // A refused statement must also leave the record set empty, so that a caller which overlooks the
  // result has nothing to print.
  for (const QString &sql : refused) {
    ContinuousRecords records;
    QString reason;
    EXPECT_FALSE(records.load(db(), sql, {}, &reason)) << sql.toStdString();
    EXPECT_EQ(records.recordCount(), 0);
  }
  // Both UPDATE statements write 'x' into each row and the DELETE statements remove the rows, so
  // either would lower this count from 2.
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"收款人\" <> 'x'").arg(Table)).toInt(),
      2);
  // Counts the rows whatever they hold: the INSERT would make it 3 with a row of 'x', which the
  // count above leaves out.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(Table)).toInt(), 2);
  ContinuousRecords records;
  // A semicolon at the end is accepted as long as no second statement follows it, and values are
  // bound to the placeholders in order.
  ASSERT_TRUE(
      records.load(db(), QStringLiteral("SELECT * FROM \"%1\" WHERE \"收款人\" = ? ORDER BY ID;").arg(Table),
                   {QStringLiteral("乙")}));
  ASSERT_EQ(records.recordCount(), 1);
  records.move(0);
  EXPECT_EQ(records.value(QStringLiteral("收款人")).toString(), QStringLiteral("乙"));
  EXPECT_TRUE(records.value(QStringLiteral("备注")).isNull());
}

TEST_F(ContinuousPrintTest, DatePartsAndGridCellsArePlacedByThePrintScaleAndCarryThePage) {
  const qint64 date = addElement(T, QStringLiteral("日期"), QStringLiteral("日期"), {0, 300, 200, 24},
                                 [](data::TemplateElement &e) {
                                   e.mt[5] = QStringLiteral("0"); // no part captions
                                   e.mt[6] = QStringLiteral("8"); // gap between parts, pixels
                                   e.printLeft = 10;
                                   e.printTop = 40;
                                   e.printWidth = 50;
                                   e.printHeight = 6;
                                 });
  // Printed widths of the year, month and day parts. The column is set by the element's ID, so the
  // element has to be added first.
  setColumn(date, QStringLiteral("p字符间隔"), QStringLiteral("20,10,10"));
  addElement(T, QStringLiteral("明细"), QStringLiteral("表格"), {0, 0, 400, 200},
             [](data::TemplateElement &e) {
               e.mt[0] = QStringLiteral("1");
               e.mt[1] = QStringLiteral("3");
               e.printLeft = 10;
               e.printTop = 50;
               e.printWidth = 100;
               e.printHeight = 40;
             });
  // Screen sizes of 0 give nothing to scale by: such elements print nothing
  // that needs the scale, and nothing divides by 0.
  const qint64 flatDate = addElement(T, QStringLiteral("无宽日期"), QStringLiteral("日期"), {0, 330, 0, 0},
                                     [](data::TemplateElement &e) { e.mt[5] = QStringLiteral("0"); });
  setColumn(flatDate, QStringLiteral("p字符间隔"), QStringLiteral("20,10,10"));
  addElement(T, QStringLiteral("无宽金额"), QStringLiteral("金额明细"), {0, 360, 0, 0});
  ContinuousPrint &p = built();
  p.element(QStringLiteral("日期"))->setProperty("Text", QStringLiteral("2024,05,01"));
  p.element(QStringLiteral("无宽日期"))->setProperty("Text", QStringLiteral("2024,05,01"));
  p.element(QStringLiteral("无宽金额"))->setProperty("Value", QStringLiteral("12"));
  auto *g = static_cast<SGrid *>(p.element(QStringLiteral("明细")));
  g->setCellClass(1, QStringLiteral("编辑框"));
  g->setCellClass(2, QStringLiteral("金额明细"));
  g->setCellClass(3, QString());
  // 150 twips are 10 pixels, and at 100 mm for 400 pixels that is 2.5 mm from one digit to the
  // next.
  g->setSpaceWidth(2, 150);
  for (int j = 1; j <= 3; ++j) {
    g->setCellLeft(1, j, 1500 * (j - 1)); // 100 pixels a column
    g->setCellWidth(1, j, 1500);
    g->setCellHeight(1, j, 750);
    g->setCellText(1, j, j == 2 ? QStringLiteral("1234") : QStringLiteral("x"));
  }
  engine().ClearDim();
  // The page number is handed over directly, so no record is needed; the elements print the texts
  // set above.
  p.DrawPrt(engine(), 3);

  const QList<TextRecord> parts = textsOf(QStringLiteral("日期"));
  ASSERT_EQ(parts.size(), 3);
  // The element is 200 pixels wide and prints 50 mm wide, so the gap of 8 pixels becomes 2 mm. The
  // parts start at 10, then 10 + 20 + 2 = 32, then 32 + 10 + 2 = 44.
  const QList<float> x{10, 32, 44}, w{20, 10, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(parts[i].X, x[i]) << i;
    EXPECT_FLOAT_EQ(parts[i].Width, w[i]) << i;
    EXPECT_EQ(parts[i].PageNum, 3);
  }
  const QList<TextRecord> cells = textsOf(QStringLiteral("明细"));
  ASSERT_EQ(cells.size(), 1 + 4); // one edit cell, four digits; the column of no class gives none
  EXPECT_FLOAT_EQ(cells[0].X, 10);
  EXPECT_FLOAT_EQ(cells[1].X, 35); // 1500 twips of 400 pixels printed 100 mm wide
  for (int k = 0; k < 4; ++k)
    EXPECT_FLOAT_EQ(cells[1 + k].X, 35 + 2.5f * k) << "digits a horizontal digit width apart";
  const QList<TextRecord> flat = textsOf(QStringLiteral("无宽日期"));
  ASSERT_EQ(flat.size(), 3);
  // With no scale to go by, the third part still stands 20 + 10 = 30 mm after the first, by the
  // printed widths alone.
  EXPECT_FLOAT_EQ(flat[2].X, flat[0].X + 30);
  for (const TextRecord &r : textsOf(QStringLiteral("无宽金额")))
    EXPECT_TRUE(std::isfinite(r.y) && std::isfinite(r.Height));
}

} // namespace

namespace {

// The first page too: a grid's cells the record does not name print empty,
// never the column's preset.
TEST_F(ContinuousPrintTest, AGridPrintsOnlyTheCellsItsRecordNames) {
  addElement(T, QStringLiteral("明细"), QStringLiteral("表格"), {0, 0, 300, 90},
             [](data::TemplateElement &e) {
               // The text 预 is the preset to watch for. It appears on neither of the pages
               // expected below, although neither record gives it a replacement in cell (1,2).
               e.memo = QStringLiteral("1;1:100|1;2:编辑框|1;11:|1;12:0|1;13:2|1;14:0|1;15:0|1;16:|"
                                       "2;1:100|2;2:编辑框|2;11:预|2;12:0|2;13:2|2;14:0|2;15:0|2;16:|"
                                       "3;1:100|3;2:编辑框|3;11:|3;12:0|3;13:2|3;14:0|3;15:0|3;16:");
               e.printWidth = 90;
               e.printHeight = 27;
             });
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"明细\" TEXT").arg(Table)));
  for (const char *cells : {"1;1:X", "2;2:Y"})
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1\" (\"明细\") VALUES (?)").arg(Table),
                          {QString::fromUtf8(cells)}));
  ContinuousPrint &p = built();
  engine().ClearDim();
  for (int r = 0; r < 2; ++r) {
    // Each record names one cell, the first (1,1) and the second (2,2). Filling the second
    // therefore also has to clear the X of the first, or page 1 would print both.
    p.records().move(r);
    p.FillRowValues();
    p.DrawPrt(engine(), r);
  }
  // Lists the texts as page:text. Empty ones are left out, since a cell the record does not name
  // may still print an empty text.
  QStringList printed;
  for (const TextRecord &t : textsOf(QStringLiteral("明细")))
    if (!t.Text.isEmpty())
      printed << QStringLiteral("%1:%2").arg(t.PageNum).arg(t.Text);
  EXPECT_EQ(printed, (QStringList{QStringLiteral("0:X"), QStringLiteral("1:Y")}));
}

} // namespace
