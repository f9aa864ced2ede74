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
#include "continuous_fixture.h"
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
#include <vector>

using namespace tq;

namespace {

using bench::CpuTimer;

const QString &T = bench::kTemplate;
const QString &Table = bench::kTable;
constexpr int kRecords = 100; // the glabels comparison
constexpr int kMostRecords = 10000;

const QList<bench::PrintedElement> &elements() {
  return bench::printedElements();
}
QString field(int record, int column) {
  return bench::recordField(record, column);
}
using Fixture = bench::ContinuousFixture;
using bench::median;

Fixture &fixture() {
  static Fixture f(Fixture::Options{.records = kMostRecords});
  return f;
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
  if (!paired.empty()) {
    state.counters["paired_min"] = *std::min_element(paired.begin(), paired.end());
    state.counters["paired_max"] = *std::max_element(paired.begin(), paired.end());
  }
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
  return bench::statusKb(field);
}
// Forgets the peak so far and gives back what the allocator holds unused;
// the resident size from here on is what the next step adds.
std::int64_t startPeakWatch() {
  std::int64_t resident = 0;
  bench::resetPeak(&resident);
  return resident;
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
