// Continuous printing of a bill with pictures: the template's own logo (the
// same on every record, drawn at 15 times its screen size: 1,500 x 720
// pixels) and a QR code of each record's own, over 1,000 and 5,000 records.
// Reported per page: the composing time (continuous_print_bench composes
// the same bill without its two pictures), the bytes the page file holds, the printing time, the PDF's bytes
// and the picture objects it holds ("pdf_images": one per distinct picture), and how long letting the run go
// takes ("release_ms", which a cancel does). "setup_ms" is the job's steps before its first page (scheme,
// paper form, canvas and document).
#include "bench_support.h"
#include "continuous_fixture.h"

#include "bill/continuous/continuous_print.h"
#include "bill/continuous/continuous_print_job.h"
#include "print/preview/document_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <vector>

using namespace tq;

namespace {

using bench::ContinuousFixture;
using bench::CpuTimer;
using bench::median;

constexpr int kMostRecords = 5000;

ContinuousFixture &fixture() {
  static ContinuousFixture f(
      ContinuousFixture::Options{.records = kMostRecords, .picture = true, .code = true});
  return f;
}

struct Composed {
  double setupSeconds = 0;
  double pageSeconds = 0;
  qint64 pageFileBytes = 0;
};

// Composes the run; the engine holds the document after.
Composed compose(ContinuousFixture &f, int records, PreviewEngine &engine) {
  db::Database &db = data::Session::current().db();
  bill::ContinuousPrint print(db, bench::kTemplate, QStringLiteral("票据查询"));
  print.usePrinter(*f.printer);
  print.records().load(db,
                       QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC LIMIT %2")
                           .arg(db::quoteName(bench::kTable))
                           .arg(records),
                       {});
  print.readTemplateRow();
  bill::ContinuousPrintJob::Settings s;
  s.printer = QStringLiteral("Bills");
  bill::ContinuousPrintJob job(print, engine, s);
  Composed out;
  CpuTimer timer;
  timer.start();
  while (job.JobStep() < 0 && job.GenerateStep() == bill::ContinuousPrintJob::Tick::Running) {
  }
  out.setupSeconds = timer.nsecsElapsed() / 1e9;
  timer.start();
  while (job.GenerateStep() == bill::ContinuousPrintJob::Tick::Running) {
  }
  out.pageSeconds = timer.nsecsElapsed() / 1e9;
  if (engine.PageCount != records)
    return {};
  const QString file = engine.pageFileName();
  out.pageFileBytes = file.isEmpty() ? 0 : QFileInfo(file).size();
  return out;
}

void BM_ContinuousPictures(benchmark::State &state) {
  const int records = int(state.range(0));
  PreviewEngine &engine = PreviewEngine::instance();
  std::vector<double> setup, composing, fileBytes, printing, pdfBytes, images, release;
  ContinuousFixture &f = fixture();
  for (auto _ : state) {
    const Composed c = compose(f, records, engine);
    if (c.pageSeconds == 0) {
      state.SkipWithError("the job did not compose every page");
      break;
    }
    setup.push_back(c.setupSeconds);
    composing.push_back(c.pageSeconds);
    fileBytes.push_back(double(c.pageFileBytes));
    db::Database &db = data::Session::current().db();
    PrinterSchemes(db).fillPreview(engine, bench::kTemplate);
    CpuTimer timer;
    timer.start();
    if (!DocumentPrinter(engine, *f.printer).PrintDoc()) {
      state.SkipWithError("printing failed");
      break;
    }
    printing.push_back(timer.nsecsElapsed() / 1e9);
    const QString pdf = f.ui.printJobs().back().outputPath;
    QFile out(pdf);
    out.open(QIODevice::ReadOnly);
    const QByteArray bytes = out.readAll();
    pdfBytes.push_back(double(bytes.size()));
    images.push_back(double(bytes.count("/Subtype /Image")));
    ContinuousFixture::keep(pdf, QStringLiteral("continuous_pictures.pdf"));
    QElapsedTimer wall;
    wall.start();
    engine.ClearDim();
    release.push_back(wall.nsecsElapsed() / 1e6);
    state.SetIterationTime(c.pageSeconds);
  }
  state.counters["setup_ms"] = 1000 * median(setup);
  state.counters["compose_ms/page"] = 1000 * median(composing) / records;
  state.counters["page_file_kB/page"] = median(fileBytes) / 1024 / records;
  state.counters["print_ms/page"] = 1000 * median(printing) / records;
  state.counters["pdf_kB/page"] = median(pdfBytes) / 1024 / records;
  state.counters["pdf_images"] = median(images);
  state.counters["release_ms"] = median(release);
}
BENCHMARK(BM_ContinuousPictures)
    ->Arg(1000)
    ->Arg(kMostRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv);
}
