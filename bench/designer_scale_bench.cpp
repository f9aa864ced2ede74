// The designer with many elements: 取消 (every element built again from its
// row), selecting all of them, a drag of all of them and each arrange
// command on all of them, at 50 to 3000 elements spread down the whole
// page, on a page 400 mm or 3 m long, the page's top in sight and the
// pointer over the canvas as when a clerk clicks. Printed at the end: each
// gesture's curve, the cost of each element added from one size to the
// next (the same at every step when the gesture is linear), its time at the
// largest size over its time at the smallest, the exponent of the growth
// (1 is linear, 2 quadratic), and its time at 3000 over thirty times its
// time at 100. With --benchmark_repetitions=N each point of a curve is the
// median of its N runs.
#include "bench_support.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "designer/frame/designer_commands.h"
#include "designer/frame/frm_bill_designer.h"
#include "platform/controls/page_canvas.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kTemplate = QStringLiteral("大表");

// An element of a kind with the settings a new one of that kind stores,
// element i of n laid out in rows spread down the whole page: 20 a row up
// to 1000 elements, 40 beyond.
tq::data::TemplateElement element(int i, int n, double pageHeightMm) {
  static const char16_t *kinds[] = {u"标签", u"编辑框", u"矩形"};
  const int perRow = n > 1000 ? 40 : 20;
  const int across = 1100 / perRow;
  const int rows = (n + perRow - 1) / perRow;
  const int down = std::max(1, int((pageHeightMm * 96 / 25.4 - 20) / std::max(rows, 1)));
  tq::data::TemplateElement e;
  e.templateName = kTemplate;
  e.kind = QString::fromUtf16(kinds[i % 3]);
  e.name = e.kind + QString::number(i);
  e.left = 10 + (i % perRow) * across;
  e.top = 10 + (i / perRow) * down;
  e.width = across - 5;
  e.height = std::min(24, down - 4);
  for (QString &mt : e.mt)
    mt = QStringLiteral("");
  const QStringList settings =
      e.kind == u"矩形"   ? QStringList{"1", "1", "0"}
      : e.kind == u"标签" ? QStringList{"0", "#,##0.00", "<无>", "2", "0", "1", "2", "1", "1", "0",
                                        "0", "0",        "",     "",  "0", "0", "0", "2", "1", "0"}
                          : QStringList{"0", "#,###.00", "<无>", "2", "0", "1", "2",   "1", "0", "0",
                                        "",  "",         "0",    "",  "0", "0", "255", "2", "0", "0"};
  for (int k = 0; k < settings.size(); ++k)
    e.mt[size_t(k)] = settings.at(k);
  e.presetData = e.name;
  return e;
}

// A fresh account set holding a blank template of n elements, open in the
// designer, the pointer resting on the canvas.
struct OpenDesigner {
  tq::test::TempFolder folder;
  tq::test::ScriptedUi ui;
  std::unique_ptr<tq::designer::FrmBill_Designer> designer;

  explicit OpenDesigner(int n, double pageHeightMm = 400) {
    tq::data::Session &session = tq::data::Session::current();
    session.openAccountSet(tq::test::makeAccountSet(folder));
    session.setUser(1, QStringLiteral("系统管理员"));
    tq::data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = kTemplate;
    h.blankBackground = true;
    h.pageWidth = 400;
    h.pageHeight = pageHeightMm;
    h.save(session.db());
    session.db().exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < n; ++i)
      element(i, n, pageHeightMm).save(session.db());
    session.db().exec(QStringLiteral("COMMIT"));
    designer = std::make_unique<tq::designer::FrmBill_Designer>();
    designer->Load(kTemplate);
    designer->resize(1800, 1800); // the whole page shows, every element is painted
    designer->show();
    QCoreApplication::processEvents();
    // Through the window system, as a real pointer comes: Qt then looks
    // for the widget under it whenever one shows or goes.
    const QPoint rest = designer->backPic()->mapTo(designer.get(), QPoint(1150, 20));
    QCursor::setPos(designer->mapToGlobal(rest));
    QTest::mouseMove(designer->windowHandle(), rest);
    QCoreApplication::processEvents();
  }
  ~OpenDesigner() {
    designer.reset();
    tq::data::Session::current().closeAccountSet();
  }
};

// Every element selected, element 0 the current one, as a lasso round them
// all leaves them; the frames not painted yet.
void selectAll(tq::designer::FrmBill_Designer &d) {
  for (int i = 0; i < d.CtlCount; ++i)
    d.CtlList[i].SelState = i == 0 ? 0 : 1;
  d.RefreshSelection();
}

// Both gestures at each size, as many rounds at every size: a first,
// colder round then weighs the same in each figure.
void sizes(benchmark::internal::Benchmark *b) {
  for (int n : {50, 100, 200, 500, 1000, 2000, 3000})
    b->Arg(n);
  b->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// A long page: 3 m.
constexpr double kLongPage = 3000;

void cancel(benchmark::State &state, double pageHeightMm) {
  OpenDesigner open(int(state.range(0)), pageHeightMm);
  for (auto _ : state) {
    tq::bench::CpuTimer t;
    open.designer->commands()->CommandBars_Execute(QStringLiteral("取消"));
    QCoreApplication::processEvents();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
  if (open.designer->CtlCount != state.range(0))
    state.SkipWithError("the elements did not come back");
}

void BM_DesignerCancel(benchmark::State &state) {
  cancel(state, 400);
}
BENCHMARK(BM_DesignerCancel)->Apply(sizes);

// 取消 on the long page, where every mark the selection draws lies on a
// drawing the page's size.
void BM_DesignerCancelOnALongPage(benchmark::State &state) {
  cancel(state, kLongPage);
}
BENCHMARK(BM_DesignerCancelOnALongPage)->Apply(sizes);

// All elements selected, then a drag of them all: hover, press, there and
// back in four steps, release; the seconds of the drag.
double moveAll(tq::designer::FrmBill_Designer &d, int &step) {
  const QPoint grip(10 + 6, 10 + 6); // inside element 0
  selectAll(d);
  QCoreApplication::processEvents();
  tq::bench::CpuTimer t;
  const int dx = step++ % 2 == 0 ? 1 : -1;
  const QPoint at = grip + QPoint(step % 2 == 0 ? dx : 0, 0);
  d.BackPic_MouseMove(0, 0, float(at.x()), float(at.y()));
  d.BackPic_MouseDown(1, 0, float(at.x()), float(at.y()));
  for (int k = 1; k <= 4; ++k)
    d.BackPic_MouseMove(1, 0, float(at.x() + k * dx), float(at.y() + k));
  d.BackPic_MouseUp(1, 0, float(d.CurX), float(d.CurY));
  QCoreApplication::processEvents();
  return double(t.nsecsElapsed()) / 1e9;
}

void BM_DesignerMoveAll(benchmark::State &state) {
  OpenDesigner open(int(state.range(0)));
  int step = 0;
  for (auto _ : state)
    state.SetIterationTime(moveAll(*open.designer, step));
}
BENCHMARK(BM_DesignerMoveAll)->Apply(sizes);

void BM_DesignerMoveAllOnALongPage(benchmark::State &state) {
  OpenDesigner open(int(state.range(0)), kLongPage);
  int step = 0;
  for (auto _ : state)
    state.SetIterationTime(moveAll(*open.designer, step));
}
BENCHMARK(BM_DesignerMoveAllOnALongPage)->Apply(sizes);

// The same drag of 3000 elements on pages 400 mm to 3 m long: a selection
// change should cost by its marks, not by the page's area. Printed at the
// end: each page's time over the 400 mm page's.
void BM_DesignerMoveAllOnAPageOf(benchmark::State &state) {
  OpenDesigner open(3000, double(state.range(0)));
  int step = 0;
  for (auto _ : state)
    state.SetIterationTime(moveAll(*open.designer, step));
}
BENCHMARK(BM_DesignerMoveAllOnAPageOf)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Selecting all the elements, as a lasso round them does; timed from none
// selected to all, the frames painted.
void selectAllTimed(benchmark::State &state, double pageHeightMm) {
  OpenDesigner open(int(state.range(0)), pageHeightMm);
  tq::designer::FrmBill_Designer &d = *open.designer;
  for (auto _ : state) {
    d.ClearSelection();
    QCoreApplication::processEvents();
    tq::bench::CpuTimer t;
    selectAll(d);
    QCoreApplication::processEvents();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
}

void BM_DesignerSelectAll(benchmark::State &state) {
  selectAllTimed(state, 400);
}
BENCHMARK(BM_DesignerSelectAll)->Apply(sizes);

void BM_DesignerSelectAllOnALongPage(benchmark::State &state) {
  selectAllTimed(state, kLongPage);
}
BENCHMARK(BM_DesignerSelectAllOnALongPage)->Apply(sizes);

// One arrange command on all the elements of the page, element 0 the
// reference: before each round 取消 puts them back and all are selected
// again, untimed; the command is timed until its frames are painted.
// With a first command, untimed, the elements stand where it put them.
void arrange(benchmark::State &state, double pageHeightMm, const QString &caption, const QString &first = {}) {
  OpenDesigner open(int(state.range(0)), pageHeightMm);
  tq::designer::FrmBill_Designer &d = *open.designer;
  for (auto _ : state) {
    d.commands()->CommandBars_Execute(QStringLiteral("取消"));
    selectAll(d);
    if (!first.isEmpty())
      d.commands()->CommandBars_Execute(first);
    QCoreApplication::processEvents();
    tq::bench::CpuTimer t;
    d.commands()->CommandBars_Execute(caption);
    QCoreApplication::processEvents();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
}

const bool kArrangeRows = [] {
  for (const char16_t *caption :
       {u"左对齐", u"居中对齐", u"右对齐", u"顶端对齐", u"中间对齐", u"底部对齐", u"宽度", u"高度", u"两者",
        u"水平间距", u"垂直间距", u"水平对齐", u"垂直对齐", u"锁定控件"}) {
    const QString c = QString::fromUtf16(caption);
    for (const double page : {400.0, kLongPage})
      benchmark::RegisterBenchmark(
          ("BM_Arrange" + std::to_string(int(page)) + "mm " + c.toStdString()).c_str(),
          [c, page](benchmark::State &state) { arrange(state, page, c); })
          ->Apply(sizes);
  }
  // After 左对齐, 顶端对齐 stacks every element in one place: all their
  // frames fall in the same few spots of the drawing.
  benchmark::RegisterBenchmark("BM_Arrange3000mm 顶端对齐 after 左对齐", [](benchmark::State &state) {
    arrange(state, kLongPage, QStringLiteral("顶端对齐"), QStringLiteral("左对齐"));
  })->Apply(sizes);
  return true;
}();

// Prints as the console does, then each gesture's curve.
class CurveReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
        const std::string name = r.run_name.function_name;
        const int n = std::stoi(r.run_name.args);
        times_[name][n].push_back(r.GetAdjustedRealTime());
      }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Run with --benchmark_repetitions=N, each point is the median of the
    // N repetitions: one run taken by another program does not bend it.
    std::map<std::string, std::map<int, double>> seconds;
    for (auto &[name, points] : times_)
      for (auto &[n, times] : points) {
        std::sort(times.begin(), times.end());
        const size_t m = times.size() / 2;
        seconds[name][n] = times.size() % 2 ? times[m] : (times[m - 1] + times[m]) / 2;
      }
    for (const auto &[name, curve] : seconds) {
      if (curve.size() < 2 || curve.begin()->second <= 0)
        continue;
      if (name == "BM_DesignerMoveAllOnAPageOf") {
        std::printf("%s (3000 elements):", name.c_str());
        for (const auto &[mm, t] : curve)
          std::printf(" %d mm: %.1f ms (x%.2f);", mm, t, t / curve.begin()->second);
        std::printf("\n");
        continue;
      }
      std::printf("%s:", name.c_str());
      const std::pair<const int, double> *previous = nullptr;
      for (const auto &point : curve) {
        std::printf(" %d: %.1f ms", point.first, point.second);
        if (previous)
          std::printf(" (+%.1f us an element)",
                      (point.second - previous->second) * 1000 / (point.first - previous->first));
        std::printf(";");
        previous = &point;
      }
      const auto &[n0, t0] = *curve.begin();
      const auto &[n1, t1] = *curve.rbegin();
      std::printf(" x%.1f from %d to %d (linear: x%.0f at most), exponent %.2f", t1 / t0, n0, n1,
                  double(n1) / n0, std::log(t1 / t0) / std::log(double(n1) / n0));
      for (const int n : {1000, 3000})
        if (curve.count(100) && curve.count(n) && curve.at(100) > 0)
          std::printf(", %d over %d times 100: x%.2f", n, n / 100, curve.at(n) / (n / 100 * curve.at(100)));
      std::printf("\n");
    }
  }

private:
  std::map<std::string, std::map<int, std::vector<double>>> times_;
};

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  CurveReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
