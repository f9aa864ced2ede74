// The whole process's memory peak over a continuous run, as a clerk's
// program meets it: each length runs in a fresh process of its own (this
// program started again with --run N), which loads the records as the
// query window does, then composes the run and prints it to a PDF file,
// twice. Reported, in MB above the process's resident size just before each
// run (the records already held): the first run's peak ("peak_MB", with
// "peak_min_MB" and "peak_max_MB" over the processes) and the second's in
// the same process ("second_peak_MB"); "records_MB" is what holding the
// records took; "first_ms/page" and "second_ms/page" are each run's
// processor time a page. The peak should not grow with the run's length. The peak is
// the kernel's (VmHWM), reset just before each run through
// /proc/self/clear_refs; "reset" is 0 where the kernel does not allow that
// (the figures then include the set-up).
//
// At the end it prints the curve: for each length the first and the second
// run's peak (median, with the lowest and highest over the processes) and
// the slope from the length before, in kB a page. A flat curve has slopes
// near 0; what stays is the print system's own record of each page.
#include "bench_support.h"
#include "continuous_fixture.h"

#include "bill/continuous/continuous_print.h"
#include "bill/continuous/continuous_print_job.h"
#include "print/preview/document_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tq;

namespace {

using bench::ContinuousFixture;
using bench::median;

using bench::resetPeak;
using bench::statusKb;

// One run's peak above the resident size before it, in kB; -1 when the
// run did not print every page.
std::int64_t runPeak(ContinuousFixture &f, bill::ContinuousPrint &print, int records, bool *reset,
                     double *seconds) {
  PreviewEngine &engine = PreviewEngine::instance();
  db::Database &db = data::Session::current().db();
  std::int64_t before = 0;
  *reset = resetPeak(&before);
  bench::CpuTimer timer;
  timer.start();
  {
    bill::ContinuousPrintJob::Settings s;
    s.printer = QStringLiteral("Bills");
    bill::ContinuousPrintJob job(print, engine, s);
    while (job.GenerateStep() == bill::ContinuousPrintJob::Tick::Running) {
    }
    if (job.JobIncomplete() || engine.PageCount != records)
      return -1;
    PrinterSchemes(db).fillPreview(engine, bench::kTemplate);
    if (!DocumentPrinter(engine, *f.printer).PrintDoc())
      return -1;
  }
  *seconds = timer.nsecsElapsed() / 1e9;
  const std::int64_t peak = statusKb("VmHWM:") - before;
  engine.ClearDim();
  return peak;
}

// The child: prints "records_kB first_kB second_kB reset first_s second_s",
// the last two the runs' processor time (composing and printing).
int runChild(int records) {
  ContinuousFixture f(ContinuousFixture::Options{.records = records});
  db::Database &db = data::Session::current().db();
  bill::ContinuousPrint print(db, bench::kTemplate, QStringLiteral("票据查询"));
  print.usePrinter(*f.printer);
  print.readTemplateRow();
  std::int64_t beforeRecords = 0;
  resetPeak(&beforeRecords);
  print.records().load(
      db, QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC").arg(db::quoteName(bench::kTable)), {});
  std::int64_t withRecords = 0;
  resetPeak(&withRecords);
  bool reset = false, resetAgain = false;
  double firstSeconds = 0, secondSeconds = 0;
  const std::int64_t first = runPeak(f, print, records, &reset, &firstSeconds);
  const std::int64_t second = runPeak(f, print, records, &resetAgain, &secondSeconds);
  std::printf("%lld %lld %lld %d %.6f %.6f\n", static_cast<long long>(withRecords - beforeRecords),
              static_cast<long long>(first), static_cast<long long>(second), int(reset && resetAgain),
              firstSeconds, secondSeconds);
  return first < 0 || second < 0 ? 1 : 0;
}

// One length's figures, kB: what each process measured.
struct Point {
  int records = 0;
  std::vector<double> first, second, held; // held: the records themselves
};
std::vector<Point> &curve() {
  static std::vector<Point> points;
  return points;
}

void printCurve() {
  const std::vector<Point> &points = curve();
  if (points.empty())
    return;
  std::printf("\nWhole-process peak above the state before the run, MB (median, lowest-highest over %zu "
              "processes),\nand the slope from the length before, kB a page:\n",
              points.front().first.size());
  std::printf("%9s %11s  %-22s %-22s %12s %12s\n", "records", "records MB", "first run", "second run",
              "first kB/pg", "second kB/pg");
  const auto range = [](const std::vector<double> &v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", median(v) / 1024,
                  *std::min_element(v.begin(), v.end()) / 1024, *std::max_element(v.begin(), v.end()) / 1024);
    return std::string(text);
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point &p = points[i];
    std::printf("%9d %11.1f  %-22s %-22s", p.records, median(p.held) / 1024, range(p.first).c_str(),
                range(p.second).c_str());
    if (i > 0) {
      const Point &q = points[i - 1];
      const double pages = p.records - q.records;
      std::printf(" %12.3f %12.3f", (median(p.first) - median(q.first)) / pages,
                  (median(p.second) - median(q.second)) / pages);
    }
    std::printf("\n");
  }
  if (points.size() > 1) {
    const Point &a = points.front(), &b = points.back();
    const double pages = b.records - a.records;
    std::printf("%9s %11s  %-22s %-22s %12.3f %12.3f\n", "overall", "", "", "",
                (median(b.first) - median(a.first)) / pages, (median(b.second) - median(a.second)) / pages);
  }
}

void BM_ContinuousRunPeakInAFreshProcess(benchmark::State &state) {
  const int records = int(state.range(0));
  std::vector<double> recordsKb, first, second, firstMs, secondMs;
  bool reset = true;
  for (auto _ : state) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), QString::number(records)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
      state.SkipWithError("the run in its own process failed");
      break;
    }
    const QList<QByteArray> got = child.readAllStandardOutput().trimmed().split(' ');
    if (got.size() != 6) {
      state.SkipWithError("the run in its own process said nothing");
      break;
    }
    recordsKb.push_back(got[0].toDouble());
    first.push_back(got[1].toDouble());
    second.push_back(got[2].toDouble());
    reset = reset && got[3] == "1";
    firstMs.push_back(got[4].toDouble() * 1000 / records);
    secondMs.push_back(got[5].toDouble() * 1000 / records);
    state.SetIterationTime(1);
  }
  if (first.empty())
    return;
  state.counters["records_MB"] = median(recordsKb) / 1024;
  state.counters["records_kB/record"] = median(recordsKb) / records;
  state.counters["peak_MB"] = median(first) / 1024;
  state.counters["peak_min_MB"] = *std::min_element(first.begin(), first.end()) / 1024;
  state.counters["peak_max_MB"] = *std::max_element(first.begin(), first.end()) / 1024;
  state.counters["second_peak_MB"] = median(second) / 1024;
  state.counters["reset"] = reset ? 1 : 0;
  state.counters["first_ms/page"] = median(firstMs);
  state.counters["second_ms/page"] = median(secondMs);
  std::vector<Point> &points = curve();
  if (!points.empty() && points.back().records < records) {
    const Point &before = points.back();
    const double pages = records - before.records;
    state.counters["slope_kB/page"] = (median(first) - median(before.first)) / pages;
    state.counters["second_slope_kB/page"] = (median(second) - median(before.second)) / pages;
  }
  points.push_back({records, first, second, recordsKb});
}
BENCHMARK(BM_ContinuousRunPeakInAFreshProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runChild(std::atoi(argv[2]));
  }
  return tq::bench::runWidgetBenchmarks(argc, argv, printCurve);
}
