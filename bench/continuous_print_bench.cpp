// Continuous printing: a job over 100, 1,000 or 10,000 records of a 200 x 80
// mm bill with six printed elements (texts, an amount in digit cells, a date
// in parts, a label), every page composed and then printed to a PDF file.
// Reported as pages per second and milliseconds per page, beside a floor
// measured in the same iterations: plain QPdfWriter drawing of the same texts
// at the same places (a spaced text character by character), nothing
// composed or laid out. "ratio" is the
// median run over the median floor, "paired_ratio" the median of each run
// over the floor drawn beside it; the time per page should not grow with
// the run's length. For comparison, glabels-3-batch merges the same records
// into the same six texts at the same places and writes a PDF, when it is
// installed (Debian's glabels package).
#include "bench_support.h"
#include "bill/continuous/continuous_print.h"
#include "bill/continuous/continuous_print_job.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/printing/paper_forms.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <vector>

using namespace tq;

namespace {

using bench::CpuTimer;

const QString T = QStringLiteral("进账单");
const QString Table = QStringLiteral("票据查询_进账单");
constexpr int kRecords = 100; // the glabels comparison
constexpr int kMostRecords = 10000;

struct Printed {
  QString name, kind;
  QRectF box; // mm
};
const QList<Printed> &elements() {
  static const QList<Printed> e{
      {QStringLiteral("收款人"), QStringLiteral("编辑框"), {20, 10, 80, 8}},
      {QStringLiteral("账号"), QStringLiteral("编辑框"), {20, 20, 80, 8}},
      {QStringLiteral("开户行"), QStringLiteral("编辑框"), {20, 30, 80, 8}},
      {QStringLiteral("用途"), QStringLiteral("编辑框"), {20, 40, 120, 8}},
      {QStringLiteral("金额"), QStringLiteral("金额明细"), {120, 10, 60, 10}},
      {QStringLiteral("日期"), QStringLiteral("日期"), {120, 30, 60, 8}},
  };
  return e;
}

QString field(int record, int column) {
  switch (column) {
  case 0:
    return QStringLiteral("Payee%1").arg(record);
  case 1:
    return QStringLiteral("6222%1").arg(record, 8, 10, QLatin1Char('0'));
  case 2:
    return QStringLiteral("Branch%1").arg(record % 17);
  case 3:
    return QStringLiteral("Goods%1").arg(record % 23);
  case 4:
    return QString::number(1000 + record * 37.25, 'f', 2);
  default:
    return QStringLiteral("2024-05-%1").arg(1 + record % 28, 2, 10, QLatin1Char('0'));
  }
}

// An account set with the template, its elements and the records, and a
// PDF printer as the current printer.
struct Fixture {
  test::TempFolder folder;
  // TQ_BENCH_KEEP names a folder that receives both PDF files.
  static void keep(const QString &pdf, const QString &name) {
    const QString dir = qEnvironmentVariable("TQ_BENCH_KEEP");
    if (!dir.isEmpty()) {
      QFile::remove(dir + QLatin1Char('/') + name);
      QFile::copy(pdf, dir + QLatin1Char('/') + name);
    }
  }
  test::ScriptedUi ui;
  std::unique_ptr<CurrentPrinter> printer;
  Fixture() {
    QString reason;
    data::Session::current().openAccountSet(test::makeAccountSet(folder), &reason);
    db::Database &db = data::Session::current().db();
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    printer = std::make_unique<CurrentPrinter>();
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = T;
    h.blankBackground = true;
    h.pageWidth = 200;
    h.pageHeight = 80;
    h.save(db);
    QList<db::ColumnDef> columns{{QStringLiteral("ID"), db::columnType(db::JetType::Counter)}};
    int y = 0;
    for (const Printed &p : elements()) {
      data::TemplateElement e;
      e.templateName = T;
      e.name = p.name;
      e.kind = p.kind;
      e.left = 10;
      e.top = (y += 40);
      e.width = int(p.box.width() * 4);
      e.height = int(p.box.height() * 4);
      e.printLeft = p.box.x();
      e.printTop = p.box.y();
      e.printWidth = p.box.width();
      e.printHeight = p.box.height();
      e.printFont =
          QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=11");
      if (p.kind == QStringLiteral("金额明细")) {
        e.mt = {QStringLiteral("￥"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("11")};
        e.printCharSpace = 5;
      } else if (p.kind == QStringLiteral("日期")) {
        e.mt = {QStringLiteral("20"), QString(), QStringLiteral("yyyy-MM-dd"), QString(), QString(),
                QStringLiteral("0")};
      } else {
        e.mt = {QStringLiteral("0"), QString(), QString(), QStringLiteral("0"), QStringLiteral("0")};
      }
      e.save(db);
      columns << db::ColumnDef{p.name, db::textType(255)};
    }
    db::createTable(db, db::TableDef(Table, columns));
    QStringList names, marks;
    for (const Printed &p : elements()) {
      names << db::quoteName(p.name);
      marks << QStringLiteral("?");
    }
    db::Transaction t(db);
    for (int r = 0; r < kMostRecords; ++r) {
      QVariantList values;
      for (int c = 0; c < elements().size(); ++c)
        values << field(r, c);
      db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(db::quoteName(Table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              values);
    }
    t.commit();
  }
  ~Fixture() {
    printing::FormRegistry::instance().clear();
    data::Session::current().closeAccountSet();
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The floor's input: the composed document's text records, gathered first
// (a long run's come back from its page file, which is the program's work,
// not the floor's), and each page's among them.
struct FloorPages {
  QList<TextRecord> texts;
  QList<QList<const TextRecord *>> pages;
};
FloorPages floorPages(const PreviewEngine &engine) {
  FloorPages f;
  f.texts = engine.texts();
  f.pages.resize(std::max(engine.PageCount, 0));
  for (const TextRecord &r : f.texts)
    if (r.PageNum >= 0 && r.PageNum < f.pages.size())
      f.pages[r.PageNum] << &r;
  return f;
}

// The floor: the document's text pieces drawn as they are, each at its
// box's corner in its font, one page after another, with QPdfWriter.
double floorSeconds(const PreviewEngine &engine, const FloorPages &input, const QString &pdf) {
  CpuTimer timer;
  timer.start();
  QPdfWriter writer(pdf);
  writer.setPageSize(QPageSize(QSizeF(engine.PageWidth, engine.PageHeight), QPageSize::Millimeter));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  const double dots = writer.logicalDpiX() / 25.4; // per mm
  QFont font;
  for (std::int32_t p = 0; p < engine.PageCount; ++p) {
    if (p > 0)
      writer.newPage();
    for (const TextRecord *r : input.pages[p]) {
      font.setFamily(r->FontName);
      font.setPixelSize(std::max(1, int(r->FontSize / 72.0 * writer.logicalDpiY())));
      painter.setFont(font);
      QPointF at((r->X + engine.LeftMargin) * dots, (r->y + engine.TopMargin) * dots);
      if (r->ColSpace <= 0) {
        painter.drawText(at, r->Text);
        continue;
      }
      // Spaced: character by character, as the digit cells print.
      const QFontMetricsF fm(font, &writer);
      for (const QChar c : r->Text) {
        painter.drawText(at, QString(c));
        at.rx() += fm.horizontalAdvance(c) + r->ColSpace * dots;
      }
    }
  }
  painter.end();
  return timer.nsecsElapsed() / 1e9;
}

void BM_ContinuousPrintToPdf(benchmark::State &state) {
  Fixture &f = fixture();
  const int records = int(state.range(0));
  db::Database &db = data::Session::current().db();
  PreviewEngine &engine = PreviewEngine::instance();
  bill::ContinuousPrint print(db, T, QStringLiteral("票据查询"));
  print.usePrinter(*f.printer);
  print.records().load(
      db, QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC LIMIT %2").arg(db::quoteName(Table)).arg(records),
      {});
  print.readTemplateRow();
  std::vector<double> runs, composing, floors, paired;
  const QString floorPdf = f.folder.file(QStringLiteral("floor.pdf"));
  // On a shared machine the speed of both swings from one iteration to the
  // next: each run is also set against the floor drawn beside it, and every
  // other iteration the floor goes first (drawing the document the last run
  // composed, the same pages), so that neither always follows the other.
  int iteration = 0;
  for (auto _ : state) {
    const bool floorFirst = iteration++ % 2 == 1;
    const double floorBefore = floorFirst ? floorSeconds(engine, floorPages(engine), floorPdf) : 0;
    CpuTimer timer;
    timer.start();
    bill::ContinuousPrintJob::Settings s;
    s.printer = QStringLiteral("Bills");
    bill::ContinuousPrintJob job(print, engine, s);
    while (job.GenerateStep() == bill::ContinuousPrintJob::Tick::Running) {
    }
    if (job.JobIncomplete() || engine.PageCount != records) {
      state.SkipWithError("the job did not compose every page");
      break;
    }
    const double composed = timer.nsecsElapsed() / 1e9;
    PrinterSchemes(db).fillPreview(engine, T);
    if (!DocumentPrinter(engine, *f.printer).PrintDoc()) {
      state.SkipWithError("printing failed");
      break;
    }
    runs.push_back(timer.nsecsElapsed() / 1e9);
    composing.push_back(composed);
    state.SetIterationTime(runs.back());
    floors.push_back(floorFirst ? floorBefore : floorSeconds(engine, floorPages(engine), floorPdf));
    paired.push_back(runs.back() / floors.back());
  }
  Fixture::keep(f.ui.printJobs().back().outputPath, QStringLiteral("continuous.pdf"));
  Fixture::keep(floorPdf, QStringLiteral("floor.pdf"));
  const double run = median(runs), floor = median(floors), compose = median(composing);
  state.counters["pages/s"] = records / run;
  state.counters["ms/page"] = 1000 * run / records;
  state.counters["compose_ms/page"] = 1000 * compose / records;
  state.counters["print_ms/page"] = 1000 * (run - compose) / records;
  state.counters["floor_ms/page"] = 1000 * floor / records;
  state.counters["ratio"] = run / floor;
  state.counters["print_ratio"] = (run - compose) / floor;
  state.counters["paired_ratio"] = median(paired);
}
BENCHMARK(BM_ContinuousPrintToPdf)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(kMostRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

// Memory of a run: how far the process's peak resident size rises above
// where it stood before the job, for the job with its printing and, in the
// same process, for the floor's drawing of the same pages. Split in two: the
// document the job composes (the draw records the preview shows and prints,
// held while it is open) and what printing adds on top of it, beside the
// floor's drawing of the same document. QPdfWriter itself keeps a little
// for every page it has written (the floor's own growth); what printing
// holds beyond that, "print_over_floor_MB", should stay flat as the run
// grows from 1,000 to 10,000 records.
std::int64_t residentKb(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return -1;
}
// Forgets the peak so far and gives back what the allocator holds unused;
// the resident size from here on is what the next step adds.
std::int64_t startPeakWatch() {
  malloc_trim(0);
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly))
    refs.write("5");
  return residentKb("VmRSS:");
}

void BM_ContinuousPrintPeakMemory(benchmark::State &state) {
  Fixture &f = fixture();
  const int records = int(state.range(0));
  db::Database &db = data::Session::current().db();
  PreviewEngine &engine = PreviewEngine::instance();
  std::vector<double> grown, composed, printed, floorGrown;
  const QString floorPdf = f.folder.file(QStringLiteral("floor.pdf"));
  // The records are the query window's, held before the job starts.
  bill::ContinuousPrint print(db, T, QStringLiteral("票据查询"));
  print.usePrinter(*f.printer);
  print.records().load(
      db, QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC LIMIT %2").arg(db::quoteName(Table)).arg(records),
      {});
  print.readTemplateRow();
  for (auto _ : state) {
    engine.ClearDim();
    const std::int64_t before = startPeakWatch();
    std::int64_t composePeak = 0, document = 0, printPeak = 0;
    {
      bill::ContinuousPrintJob::Settings s;
      s.printer = QStringLiteral("Bills");
      bill::ContinuousPrintJob job(print, engine, s);
      while (job.GenerateStep() == bill::ContinuousPrintJob::Tick::Running) {
      }
      PrinterSchemes(db).fillPreview(engine, T);
      composePeak = residentKb("VmHWM:") - before;
      document = startPeakWatch() - before;
      if (job.JobIncomplete() || engine.PageCount != records ||
          !DocumentPrinter(engine, *f.printer).PrintDoc()) {
        state.SkipWithError("the job did not print every page");
        break;
      }
      printPeak = residentKb("VmHWM:") - before - document;
    }
    grown.push_back(double(std::max(composePeak, document + printPeak)));
    composed.push_back(double(document));
    printed.push_back(double(printPeak));
    {
      // The floor's drawing of the same document, its records gathered
      // before the watch starts.
      const FloorPages input = floorPages(engine);
      const std::int64_t floorBefore = startPeakWatch();
      floorSeconds(engine, input, floorPdf);
      floorGrown.push_back(double(residentKb("VmHWM:") - floorBefore));
    }
    engine.ClearDim();
  }
  state.counters["peak_MB"] = median(grown) / 1024;
  state.counters["document_MB"] = median(composed) / 1024;
  state.counters["print_peak_MB"] = median(printed) / 1024;
  state.counters["floor_peak_MB"] = median(floorGrown) / 1024;
  // What printing holds beyond the PDF writer's own growth: flat when the
  // pages' data is let go of once written.
  state.counters["print_over_floor_MB"] = (median(printed) - median(floorGrown)) / 1024;
  state.counters["kB/page"] = median(grown) / records;
  state.counters["document_kB/page"] = median(composed) / records;
}
BENCHMARK(BM_ContinuousPrintPeakMemory)
    ->Arg(1000)
    ->Arg(kMostRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same records and texts through glabels-3-batch: one label of 200 x 80
// mm a page, one text object a field, merged from a CSV file.
void BM_Glabels3BatchToPdf(benchmark::State &state) {
  const QString batch = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
  if (batch.isEmpty()) {
    state.SkipWithError("glabels-3-batch is not installed");
    return;
  }
  Fixture &f = fixture();
  const QString csv = f.folder.file(QStringLiteral("records.csv"));
  {
    QFile out(csv);
    out.open(QIODevice::WriteOnly);
    QStringList header;
    for (int c = 0; c < elements().size(); ++c)
      header << QStringLiteral("f%1").arg(c);
    out.write((header.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    for (int r = 0; r < kRecords; ++r) {
      QStringList row;
      for (int c = 0; c < elements().size(); ++c)
        row << field(r, c);
      out.write((row.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    }
  }
  QString objects;
  for (int c = 0; c < elements().size(); ++c) {
    const QRectF b = elements().at(c).box;
    objects +=
        QStringLiteral(
            "    <Object-text x=\"%1mm\" y=\"%2mm\" w=\"%3mm\" h=\"%4mm\" justify=\"Left\" "
            "valign=\"Top\" auto_shrink=\"False\" lock_aspect_ratio=\"False\" a0=\"1\" a1=\"0\" a2=\"0\" "
            "a3=\"1\" a4=\"0\" a5=\"0\">\n"
            "      <Span font_family=\"Liberation Sans\" font_size=\"11\" font_weight=\"Regular\" "
            "font_italic=\"False\" color=\"0x000000ff\" line_spacing=\"1\"><Field name=\"f%5\"/></Span>\n"
            "    </Object-text>\n")
            .arg(b.x())
            .arg(b.y())
            .arg(b.width())
            .arg(b.height())
            .arg(c);
  }
  const QString document =
      QStringLiteral(
          "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
          "  <Template brand=\"Bench\" part=\"bill\" size=\"Other\" width=\"200mm\" height=\"80mm\" "
          "description=\"bill\">\n"
          "    <Label-rectangle id=\"0\" width=\"200mm\" height=\"80mm\" round=\"0pt\" x_waste=\"0pt\" "
          "y_waste=\"0pt\">\n"
          "      <Markup-margin size=\"0pt\"/>\n"
          "      <Layout nx=\"1\" ny=\"1\" x0=\"0pt\" y0=\"0pt\" dx=\"200mm\" dy=\"80mm\"/>\n"
          "    </Label-rectangle>\n  </Template>\n"
          "  <Objects id=\"0\" rotate=\"False\">\n%1  </Objects>\n"
          "  <Merge type=\"Text/Comma/Line1Keys\" src=\"%2\"/>\n</Glabels-document>\n")
          .arg(objects, csv);
  const QString file = f.folder.file(QStringLiteral("bill.glabels"));
  {
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(document.toUtf8());
  }
  const QString pdf = f.folder.file(QStringLiteral("glabels.pdf"));
  std::int64_t pages = 0;
  for (auto _ : state) {
    QProcess run;
    run.start(batch, {QStringLiteral("-o"), pdf, file});
    if (!run.waitForFinished(120000) || run.exitCode() != 0 || !QFile::exists(pdf)) {
      state.SkipWithError(("glabels-3-batch failed: " + run.readAllStandardError()).constData());
      break;
    }
    pages += kRecords;
  }
  Fixture::keep(pdf, QStringLiteral("glabels.pdf"));
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Glabels3BatchToPdf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv);
}
