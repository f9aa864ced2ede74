/*
 * Drives ContinuousPrintJob tick by tick through GenerateStep and reads what it leaves behind: the
 * pages in the shared preview engine, the rows of the scheme and template tables, the registered
 * paper forms and the messages shown. A test first puts its records, template code and scheme rows
 * in the database, because open() reads them when the job is built, and then steps the job until a
 * tick other than Running comes back. JobStep is negative while the scheme and paper are prepared
 * and counts pages from 0 after that, which is how the helpers tell page ticks from the rest. The
 * start checks and the scheme's own storing and choice of printer are also called directly,
 * without a job.
 */
#include "continuous_fixture.h"

#include "bill/continuous/continuous_print_job.h"
#include "bill/continuous/continuous_scheme.h"
#include "bill/continuous/template_paper.h"
#include "platform/db/content_stamp.h"
#include "platform/printing/paper_forms.h"

#include <QFile>

using namespace tq;
using namespace tq::bill;

namespace {

using Range = ContinuousPrintJob::Range;

// Helpers shared by the tests below. Scheme rows mark the default printer with -1 and any other
// with 0, and the queries here compare against exactly those values.
class ContinuousPrintJobTest : public test::ContinuousFixture {
protected:
  // Only the printer and range are filled in; a test that needs row numbers, selected rows or a
  // paper error sets them on the returned copy before building its job.
  ContinuousPrintJob::Settings settings(Range range = Range::All) {
    ContinuousPrintJob::Settings s;
    s.printer = QStringLiteral("Bills");
    s.range = range;
    return s;
  }
  // Runs the job to its end; the bar position of every page step.
  QList<int> run(ContinuousPrintJob &job, ContinuousPrintJob::Tick *end = nullptr) {
    QList<int> bars;
    // The cap ends a job that never leaves Running instead of hanging the test. In that case *end
    // is not written and keeps the value the caller gave it.
    for (int tick = 0; tick < 10000; ++tick) {
      // Read before the step, because the step moves JobStep on: the tick that composes the first
      // page starts at 0 and ends at 1. The closing tick also starts at 0 or above, so the Running
      // test is needed to leave it out of the bars.
      const int before = job.JobStep();
      const ContinuousPrintJob::Tick t = job.GenerateStep();
      if (before >= 0 && t == ContinuousPrintJob::Tick::Running)
        bars << job.barPosition();
      if (t != ContinuousPrintJob::Tick::Running) {
        if (end)
          *end = t;
        break;
      }
    }
    return bars;
  }
  // Gives the template the code, then runs a job over records A, B and C
  // to its end; the pages it composed.
  int runWithCode(const QString &code) {
    // The code has to be saved before open() reads the template row, and the records added before
    // open() loads them, or the job would run without them. The checks are EXPECT rather than
    // ASSERT because ASSERT returns without a value, which a function returning int cannot do.
    data::TemplateHeader h = *data::TemplateHeader::load(db(), T);
    h.code = code;
    EXPECT_TRUE(h.save(db()));
    addRecords({"A", "B", "C"});
    ContinuousPrintJob job(open(), engine(), settings());
    ContinuousPrintJob::Tick end{};
    run(job, &end);
    EXPECT_EQ(end, ContinuousPrintJob::Tick::Done);
    return job.composedPages();
  }
  int schemeRows(const QString &printer) {
    return db()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"打印方案表\" WHERE \"打印机名称\" = ?"), {printer})
        .toInt();
  }
  // Margins are given top first, then left. The ASSERT leaves only this helper when the insert
  // fails; the calling test goes on.
  void addScheme(const QString &printer, int isDefault, double top, double left, double error) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO \"打印方案表\" (\"打印机名称\", \"默认\", \"纸张编号\", "
                                 "\"顶边距\", \"左边距\", \"连续纸误差\") VALUES (?, ?, 9, ?, ?, ?)"),
                  {printer, isDefault, top, left, error}));
  }
};

// Needs no database or printer, so it stands outside the fixture. The steps are 9 six times, then
// 8, 10 and 8, so the values are not those of even spacing rounded to the nearest: for the sixth
// page 20 + 5 * 80 / 9 is 64.4, yet 65 is expected.
TEST(ContinuousPrintJobPercent, TenPagesStepFromTwentyToAHundred) {
  QList<int> p;
  for (int i = 0; i < 10; ++i)
    p << ContinuousPrintJob::pagePercent(i, 10);
  EXPECT_EQ(p, (QList<int>{20, 29, 38, 47, 56, 65, 74, 82, 92, 100}));
  // A lone page is both first and last, and it counts as first: 20, not 100. It is also the case
  // where dividing by the page count less one would divide by zero.
  EXPECT_EQ(ContinuousPrintJob::pagePercent(0, 1), 20);
}

// The fourteen ticks are three with JobStep below zero, ten that compose one page each, and one
// that returns Done. The loop is written out here instead of using run() because run() does not
// report how many ticks it took.
TEST_F(ContinuousPrintJobTest, TenRecordsGiveTenPagesInRecordOrderInNPlusFourTicks) {
  QStringList payees;
  for (int i = 1; i <= 10; ++i)
    payees << QStringLiteral("客户%1").arg(i);
  addRecords(payees);
  ContinuousPrintJob job(open(), engine(), settings());
  int ticks = 0;
  ContinuousPrintJob::Tick t = ContinuousPrintJob::Tick::Running;
  QList<int> bars;
  while (t == ContinuousPrintJob::Tick::Running && ticks < 100) {
    const int before = job.JobStep();
    t = job.GenerateStep();
    ++ticks;
    if (before >= 0 && t == ContinuousPrintJob::Tick::Running)
      bars << job.barPosition();
  }
  EXPECT_EQ(t, ContinuousPrintJob::Tick::Done);
  EXPECT_EQ(ticks, 14);
  EXPECT_FALSE(job.JobIncomplete());
  EXPECT_EQ(bars, (QList<int>{20, 29, 38, 47, 56, 65, 74, 82, 92, 100}));
  EXPECT_EQ(job.text(), QStringLiteral("正在生成... 100%"));
  EXPECT_EQ(engine().PageCount, 10);
  EXPECT_EQ(engine().Caption, QStringLiteral("打印预览 - 连续套打 - 进账单"));
  EXPECT_EQ(engine().PageWidth, 200.f);
  EXPECT_EQ(engine().PageHeight, 80.f);
  // Engine pages count from 0 while the payees are named from 1, so page 0 holds 客户1. Comparing
  // whole lists also catches a second text landing on a page.
  for (int page = 0; page < 10; ++page)
    EXPECT_EQ(pageTexts(page), QStringList{payees.at(page)}) << page;
}

// The bar shows what the text says at every step, before the pages too.
TEST_F(ContinuousPrintJobTest, TheBarShowsThePercentageTheTextSays) {
  addRecords({"A", "B", "C"});
  ContinuousPrintJob job(open(), engine(), settings());
  while (job.GenerateStep() == ContinuousPrintJob::Tick::Running) {
    // Takes what follows the last space, so "正在生成... 100%" gives "100%", to be compared with the
    // bar's number plus a percent sign.
    const QString percent = job.text().section(QLatin1Char(' '), -1);
    EXPECT_EQ(percent, QStringLiteral("%1%").arg(job.barPosition())) << job.text().toStdString();
  }
}

// A run given up before its end (取消) lets its pages go at once, and with
// them its page file; no preview shows them.
TEST_F(ContinuousPrintJobTest, ARunGivenUpLetsItsPagesAndPageFileGoAtOnce) {
  QStringList payees;
  for (int i = 1; i <= 40; ++i)
    payees << QStringLiteral("客户%1").arg(i);
  addRecords(payees);
  // Bounds this low make the engine move pages out to its page file within the thirty steps run
  // below; without that there would be no file whose removal could be checked.
  engine().setSpillBounds(6, 2);
  QString file;
  {
    ContinuousPrintJob job(open(), engine(), settings());
    // Stops with ten of the forty records still to go, so leaving the block destroys an unfinished
    // job. The file name is kept outside the block because it is needed after the job is gone.
    while (job.JobStep() < 30)
      ASSERT_EQ(job.GenerateStep(), ContinuousPrintJob::Tick::Running);
    ASSERT_TRUE(engine().hasSpilledPages());
    file = engine().pageFileName();
    ASSERT_TRUE(QFile::exists(file));
  }
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(engine().textCount(), 0);
  EXPECT_FALSE(engine().hasSpilledPages());
  // A run that ends keeps its pages for the preview.
  {
    ContinuousPrintJob job(open(), engine(), settings());
    while (job.GenerateStep() == ContinuousPrintJob::Tick::Running) {
    }
  }
  // Checked after the finished job has been destroyed as well: its destructor must tell a
  // completed run from one given up. Page 39 is the fortieth, counting from 0.
  EXPECT_EQ(engine().PageCount, 40);
  EXPECT_EQ(pageTexts(39), QStringList{QStringLiteral("客户40")});
  // The engine is one instance shared by the whole test program, so the low bounds would otherwise
  // carry over into later tests.
  engine().setSpillBounds(8192, 4096);
}

// Part takes row numbers from 1 with both ends included: 2 to 4 of A to E gives B, C, D. Selected
// takes row indexes from 0: 3 and 0 give D then A, and 9 is dropped because there are only five
// records.
TEST_F(ContinuousPrintJobTest, RangesChooseTheRecordsOfThePages) {
  addRecords({"A", "B", "C", "D", "E"});
  struct Case {
    Range range;
    int first, last;
    QList<int> selected;
    QStringList pages;
  };
  const QList<Case> cases{
      {Range::All, 2, 3, {}, {"A", "B", "C", "D", "E"}}, // edited row fields do not matter
      {Range::Part, 2, 4, {}, {"B", "C", "D"}},
      {Range::Part, 5, 5, {}, {"E"}},
      {Range::Selected, 1, 1, {3, 0, 9}, {"D", "A"}}, // in the grid's order; none past the set
  };
  for (const Case &c : cases) {
    ContinuousPrintJob::Settings s = settings(c.range);
    s.first = c.first;
    s.last = c.last;
    s.selectedRows = c.selected;
    // Built inside the loop, so each job is destroyed before the next open() replaces the
    // ContinuousPrint it was given.
    ContinuousPrintJob job(open(), engine(), s);
    run(job);
    QStringList pages;
    // Texts sharing a page are joined with a bar, so two records on one page would show up as
    // "A|B" and not pass for two pages.
    for (int p = 0; p < engine().PageCount; ++p)
      pages << pageTexts(p).join(QLatin1Char('|'));
    EXPECT_EQ(pages, c.pages) << int(c.range);
  }
}

TEST_F(ContinuousPrintJobTest, TheStartChecksRefuseBadRowsAndUnknownPrinters) {
  const QStringList installed{QStringLiteral("Bills")};
  struct Case {
    Range range;
    QString first, last, printer;
    int records;
    QString message; // empty: accepted
  };
  // The row fields must be numeric and in order even for All, but only Part compares them with the
  // record count: 9 to 9 of five records passes for All, while 2 to 6 is refused for Part. An
  // empty record set offers 1 to 0 and is refused by the order check.
  const QList<Case> cases{
      {Range::All, "x", "5", "Bills", 5, ContinuousPrintJob::notNumericFirstText()},
      {Range::All, "1", "", "Bills", 5, ContinuousPrintJob::notNumericLastText()},
      {Range::All, "1", "0", "Bills", 0, ContinuousPrintJob::firstAfterLastText()}, // an empty record set
      {Range::All, "3", "2", "Bills", 5, ContinuousPrintJob::firstAfterLastText()},
      {Range::All, "1", "5", "bills", 5, ContinuousPrintJob::noPrinterText()}, // exact name only
      {Range::Part, "0", "3", "Bills", 5, ContinuousPrintJob::outsideRangeText(5)},
      {Range::Part, "2", "6", "Bills", 5, ContinuousPrintJob::outsideRangeText(5)},
      {Range::Part, "40000", "40001", "Bills", 5, ContinuousPrintJob::outsideRangeText(5)},
      {Range::Part, "2", "2", "Bills", 5, ""},
      {Range::All, "9", "9", "Bills", 5, ""},
      // Rows typed through an input method read as the digits they show.
      {Range::Part, "２", "４", "Bills", 5, ""},
      {Range::Part, "２", "９", "Bills", 5, ContinuousPrintJob::outsideRangeText(5)},
  };
  for (const Case &c : cases) {
    ui.clearRecords();
    // An answer is queued only where a message is expected. Messages of the previous case are
    // cleared first, so the list compared below holds this case's message alone.
    if (!c.message.isEmpty())
      ui.answer(MsgAnswer::Ok);
    const auto s = ContinuousPrintJob::check(c.range, c.first, c.last, c.printer, installed, c.records);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(s.has_value()) << c.first.toStdString();
      EXPECT_TRUE(ui.messageTexts().isEmpty());
    } else {
      EXPECT_FALSE(s.has_value()) << c.message.toStdString();
      EXPECT_EQ(ui.messageTexts(), QStringList{c.message});
    }
  }
}

TEST_F(ContinuousPrintJobTest, APrinterWithoutSchemeGetsTheStandardRowAsTheOnlyDefault) {
  // Another printer holds the default, with margins 5 and 6. The run must neither borrow those
  // margins nor leave that mark in place: Bills gets its own row with 14 and 29, and Other drops
  // to 0.
  addScheme(QStringLiteral("Other"), -1, 5, 6, 0);
  addRecords({"A"});
  ContinuousPrintJob::Settings s = settings();
  s.error = 1.5;
  ContinuousPrintJob job(open(), engine(), s);
  run(job);
  EXPECT_EQ(engine().PrintTop, 14.f);
  EXPECT_EQ(engine().PrintLeft, 29.f);
  EXPECT_EQ(engine().DeviceName, QStringLiteral("Bills"));
  EXPECT_EQ(engine().DitCount, 1.5f);
  const db::Rows rows = *db().select(QStringLiteral(
      "SELECT \"默认\", \"纸张编号\", \"进纸方向\", \"进纸位置\", \"份数\", \"档板位置\", \"顶边距\", "
      "\"左边距\", \"连续纸误差\" FROM \"打印方案表\" WHERE \"打印机名称\" = 'Bills'"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.values.at(0),
            (QVariantList{-1, 9, QStringLiteral("正向"), QStringLiteral("靠左"), 1, 10.0, 14.0, 29.0, 1.5}));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT \"默认\" FROM \"打印方案表\" WHERE \"打印机名称\" = 'Other'"))
                .toInt(),
            0);
  // The printer is also written to the template's own row, which is a separate table from the
  // schemes.
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT \"打印机名称\" FROM \"票据模板表\" WHERE \"票据模板名称\" = ?"), {T})
          .toString(),
      QStringLiteral("Bills"));
}

TEST_F(ContinuousPrintJobTest, APrinterWithSchemeRowsIsUpdatedNeverAddedTo) {
  addRecords({"A"});
  // One row: its margins; several rows: the one marked default. Either way
  // no row is added and it becomes the only default.
  addScheme(QStringLiteral("Other"), -1, 5, 6, 0);
  addScheme(QStringLiteral("Bills"), 0, 12, 20, 0);
  for (int run_ = 0; run_ < 2; ++run_) {
    ContinuousPrintJob::Settings s = settings();
    // The error differs between passes, 2 and then 3, so the second pass shows that an existing
    // row is updated again while the printer's row count stays at 1.
    s.error = 2 + run_;
    ContinuousPrintJob job(open(), engine(), s);
    run(job);
    EXPECT_EQ(engine().PrintTop, 12.f);
    EXPECT_EQ(engine().PrintLeft, 20.f);
    EXPECT_EQ(schemeRows(QStringLiteral("Bills")), 1);
    EXPECT_EQ(ContinuousScheme(db()).continuousError(QStringLiteral("Bills")), 2.0 + run_);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"打印方案表\" WHERE \"默认\" = -1")).toInt(),
              1);
  }
  addScheme(QStringLiteral("Bills"), 0, 30, 40, 0); // a second row of the printer
  ContinuousPrintJob job(open(), engine(), settings());
  run(job);
  EXPECT_EQ(schemeRows(QStringLiteral("Bills")), 2);
  EXPECT_EQ(engine().PrintTop, 12.f) << "the row already marked default";
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT \"顶边距\" FROM \"打印方案表\" WHERE \"默认\" = -1")).toDouble(),
      12.0);
}

TEST_F(ContinuousPrintJobTest, ARunWithTheSchemeAlreadyStoredLeavesTheFileAsItIsAndAnyChangeIsStored) {
  addScheme(QStringLiteral("Other"), 0, 5, 6, 0);
  addScheme(QStringLiteral("Bills"), 0, 12, 20, 0);
  ContinuousScheme scheme(db());
  // This first store brings the rows to their final state, with Bills as default and the error at
  // 1.5. Only then can the identical call below be expected to write nothing.
  ASSERT_TRUE(scheme.store(QStringLiteral("Bills"), T, 1.5));
  // The type of the default mark is read along with its value, and the rows come in ID order, so
  // the comparison covers how the mark is stored as well as what it is.
  const auto state = [&] {
    return db()
        .select(QStringLiteral("SELECT \"打印机名称\", \"默认\", typeof(\"默认\"), \"连续纸误差\" FROM "
                               "\"打印方案表\" ORDER BY ID"))
        ->values;
  };
  const auto templatePrinter = [&] {
    return db()
        .scalar(QStringLiteral("SELECT \"打印机名称\" FROM \"票据模板表\" WHERE \"票据模板名称\" = ?"), {T})
        .toString();
  };
  const QByteArray before = test::fileBytes(db().path());
  ASSERT_FALSE(before.isEmpty());
  const auto stamp = db::contentStamp(db());
  ASSERT_TRUE(stamp);
  // Nothing needs writing here, yet the margins must still come back, since a caller gets them
  // from the return value.
  const auto margins = scheme.store(QStringLiteral("Bills"), T, 1.5);
  ASSERT_TRUE(margins);
  EXPECT_EQ(margins->top, 12);
  EXPECT_EQ(margins->left, 20);
  EXPECT_TRUE(test::fileBytes(db().path()) == before) << "nothing changed, nothing written";
  EXPECT_EQ(db::contentStamp(db()), stamp) << "what was read from the file stays current";

  // Each thing the run stores, changed since by someone else, is stored again.
  const struct {
    const char *change;
  } cases[] = {
      {"UPDATE \"打印方案表\" SET \"连续纸误差\" = 2 WHERE \"打印机名称\" = 'Bills'"},
      {"UPDATE \"打印方案表\" SET \"连续纸误差\" = NULL WHERE \"打印机名称\" = 'Bills'"},
      {"UPDATE \"打印方案表\" SET \"默认\" = 0 WHERE \"打印机名称\" = 'Bills'"},
      {"UPDATE \"打印方案表\" SET \"默认\" = -1 WHERE \"打印机名称\" = 'Other'"},
      {"UPDATE \"打印方案表\" SET \"默认\" = NULL WHERE \"打印机名称\" = 'Other'"},
      {"UPDATE \"票据模板表\" SET \"打印机名称\" = 'Other'"},
      {"UPDATE \"票据模板表\" SET \"打印机名称\" = NULL"},
  };
  const auto stored = state();
  // Each case starts from the stored state, because the store of the case before has just restored
  // it. A NULL default on Other has to become 0 again, so NULL does not count as already cleared.
  for (const auto &c : cases) {
    ASSERT_TRUE(db().exec(QString::fromUtf8(c.change))) << c.change;
    ASSERT_TRUE(scheme.store(QStringLiteral("Bills"), T, 1.5)) << c.change;
    EXPECT_EQ(state(), stored) << c.change;
    EXPECT_EQ(templatePrinter(), QStringLiteral("Bills")) << c.change;
  }
  ASSERT_TRUE(scheme.store(QStringLiteral("Bills"), T, 2.25));
  EXPECT_EQ(scheme.continuousError(QStringLiteral("Bills")), 2.25);
}

TEST_F(ContinuousPrintJobTest, APrinterIsChosenFromTheTemplateThenTheSingleDefaultThenTheCurrentPrinter) {
  const QStringList installed{QStringLiteral("Bills"), QStringLiteral("Other"), QStringLiteral("Third")};
  ContinuousScheme scheme(db());
  EXPECT_EQ(scheme.choosePrinter(QString(), installed, QStringLiteral("Third")), QStringLiteral("Third"));
  addScheme(QStringLiteral("Other"), -1, 5, 6, 0);
  EXPECT_EQ(scheme.choosePrinter(QString(), installed, QStringLiteral("Third")), QStringLiteral("Other"));
  EXPECT_EQ(scheme.choosePrinter(QStringLiteral("Bills"), installed, QStringLiteral("Third")),
            QStringLiteral("Bills"));
  // A template naming a printer that is not installed goes straight to the current printer. Other
  // is the single default at this point and is still passed over, so the default is consulted only
  // when the template names no printer.
  EXPECT_EQ(scheme.choosePrinter(QStringLiteral("Gone"), installed, QStringLiteral("Third")),
            QStringLiteral("Third"));
  addScheme(QStringLiteral("Bills"), -1, 5, 6, 0); // two defaults choose none
  EXPECT_EQ(scheme.choosePrinter(QString(), installed, QStringLiteral("Third")), QStringLiteral("Third"));
}

TEST_F(ContinuousPrintJobTest, ACancelInBeforePrintSkipsThatRecordAndThePagesStayNumberedWithoutGaps) {
  EXPECT_EQ(runWithCode(QStringLiteral(
                "Sub BeforePrint()\r\n  If My.Controls(\"收款人_Name\").Value = \"B\" Then My.CancelCode = "
                "True\r\nEnd Sub\r\n")),
            2);
  // The skipped record uses up no page number: C, the third record, lands on page 1 directly after
  // A.
  EXPECT_EQ(engine().PageCount, 2);
  EXPECT_EQ(pageTexts(0), QStringList{"A"});
  EXPECT_EQ(pageTexts(1), QStringList{"C"});
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST_F(ContinuousPrintJobTest, ElementsTheTemplateCodeBuildsAnewAreTheOnesLaidOut) {
  // The record's value goes into the element the code builds for it.
  runWithCode(
      QStringLiteral("Sub BeforePrint()\r\n  v = My.Controls(\"收款人_Name\").Value\r\n  My.AddCtl\r\n"
                     "  My.Controls(\"收款人_Name\").Value = \"新\" & v\r\nEnd Sub\r\n"));
  // The code reads the value before My.AddCtl and puts it into the new element afterwards. Each
  // page must hold the single text 新A, 新B or 新C, so the element that was replaced may not be laid
  // out beside it.
  ASSERT_EQ(engine().PageCount, 3);
  const QStringList payees{"A", "B", "C"};
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(pageTexts(p), QStringList(QStringLiteral("新") + payees[p])) << p;
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(ContinuousPrintJobTest, TheTemplatesPaperFormIsAddedOnceSelectedAndRemovedOnClose) {
  // Form sizes are in thousandths of a millimetre, so 200 x 80 mm becomes 200000 x 80000.
  const FormSize size = TemplatePaper::formSize(200, 80);
  EXPECT_EQ(size.cx, 200000);
  EXPECT_EQ(size.cy, 80000);
  TemplatePaper paper(T, 200, 80, *printer);
  EXPECT_EQ(paper.area().right, 200000);
  EXPECT_EQ(paper.area().bottom, 80000);

  addRecords({"A"});
  // The first job registers the form and the second has to find it again; a count of one after
  // both passes shows that it was not added twice. The form's number must reach the engine and the
  // current printer alike.
  for (int job_ = 0; job_ < 2; ++job_) {
    ContinuousPrintJob job(open(), engine(), settings());
    ContinuousPrintJob::Tick end{};
    run(job, &end);
    EXPECT_EQ(end, ContinuousPrintJob::Tick::Done);
    ASSERT_EQ(printing::FormRegistry::instance().userForms().size(), 1);
    const printing::PaperForm form = printing::FormRegistry::instance().userForms().first();
    EXPECT_EQ(form.name, T);
    EXPECT_EQ(QSize(form.width, form.height), QSize(200000, 80000));
    EXPECT_EQ(engine().PaperSize, form.number);
    EXPECT_EQ(printer->PaperSize(), form.number);
  }
  // NumberPrt gives the number of the form with that name, and 0 once it has been removed. The
  // print object is owned by the fixture, so it can still be asked after the jobs are gone.
  EXPECT_GT(print->NumberPrt(T), 0);
  paper.DelPrtForm();
  EXPECT_EQ(print->NumberPrt(T), 0);
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST_F(ContinuousPrintJobTest, APageOfAListedPapersSizePrintsOnThatPaperWithoutAddingAForm) {
  // Changed before open(), which reads the template row. The 210 x 297 mm page is then looked for
  // below as 210000 x 297000 among the forms the printer lists.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"票据模板表\" SET \"页宽\" = 210, \"页高\" = 297 "
                                       "WHERE \"票据模板名称\" = ?"),
                        {T}));
  addRecords({"A", "B"});
  ContinuousPrintJob job(open(), engine(), settings());
  ContinuousPrintJob::Tick end{};
  run(job, &end);
  EXPECT_EQ(end, ContinuousPrintJob::Tick::Done);
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  EXPECT_TRUE(printing::FormRegistry::instance().userForms().isEmpty());
  const printing::PrinterInfo bills = ui.printers().first();
  const QList<printing::PaperForm> forms = printing::FormRegistry::instance().forms(bills);
  const auto a4 = std::find_if(forms.begin(), forms.end(), [](const printing::PaperForm &f) {
    return f.width == 210000 && f.height == 297000;
  });
  ASSERT_NE(a4, forms.end());
  EXPECT_EQ(engine().PaperSize, a4->number);
  EXPECT_EQ(printer->PaperSize(), a4->number);
}

TEST_F(ContinuousPrintJobTest, AFormOfTheTemplatesNameButAnotherSizeEndsTheJobWithoutPreview) {
  printing::PrinterInfo bills = ui.printers().first();
  // The name is taken by a form of 150 x 60 mm while the template needs 200 x 80, so the existing
  // form cannot serve and a second one of that name cannot be added.
  ASSERT_EQ(printing::FormRegistry::instance().add(bills, T, 150000, 60000),
            printing::FormRegistry::AddResult::Added);
  addRecords({"A"});
  ContinuousPrintJob job(open(), engine(), settings());
  ContinuousPrintJob::Tick end{};
  // Two answers, because two messages follow: the one about the form's name, then the job's own
  // failure text.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  run(job, &end);
  EXPECT_EQ(end, ContinuousPrintJob::Tick::Failed);
  EXPECT_TRUE(job.JobIncomplete());
  // The job stops at the paper step, still below zero, so no page was begun. The scheme step comes
  // earlier, which is why its row is found in the table below.
  EXPECT_EQ(job.JobStep(), -2);
  ASSERT_FALSE(ui.messageTexts().isEmpty());
  EXPECT_EQ(ui.messageTexts().first(),
            QStringLiteral("添加自定义纸张出错,系统已存在相应名称的自定义纸张,请删除后再添加"));
  EXPECT_EQ(ui.messageTexts().last(), TemplatePaper::failureText());
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);
  // What the scheme step wrote stays.
  EXPECT_EQ(schemeRows(QStringLiteral("Bills")), 1);
}

} // namespace
