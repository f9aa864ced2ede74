// The designer with many elements: 取消 (every element built again from its
// row) and a drag of all of them, at 50, 200 and 500 elements, the pointer
// over the canvas as when a clerk clicks. Printed at the end: each gesture's
// curve, its time at 200 and 500 over its time at 50, and the exponent of
// the growth from 50 to 500 (1 is linear, 2 quadratic).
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

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const QString kTemplate = QStringLiteral("大表");

// An element of a kind with the settings a new one of that kind stores.
tq::data::TemplateElement element(int i) {
  static const char16_t *kinds[] = {u"标签", u"编辑框", u"矩形"};
  tq::data::TemplateElement e;
  e.templateName = kTemplate;
  e.kind = QString::fromUtf16(kinds[i % 3]);
  e.name = e.kind + QString::number(i);
  e.left = 10 + (i % 20) * 55;
  e.top = 10 + (i / 20) * 30;
  e.width = 50;
  e.height = 24;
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

  explicit OpenDesigner(int n) {
    tq::data::Session &session = tq::data::Session::current();
    session.openAccountSet(tq::test::makeAccountSet(folder));
    session.setUser(1, QStringLiteral("系统管理员"));
    tq::data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = kTemplate;
    h.blankBackground = true;
    h.pageWidth = 400;
    h.pageHeight = 300;
    h.save(session.db());
    session.db().exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < n; ++i)
      element(i).save(session.db());
    session.db().exec(QStringLiteral("COMMIT"));
    designer = std::make_unique<tq::designer::FrmBill_Designer>();
    designer->Load(kTemplate);
    designer->resize(1400, 900);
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

void BM_DesignerCancel(benchmark::State &state) {
  OpenDesigner open(int(state.range(0)));
  for (auto _ : state) {
    tq::bench::CpuTimer t;
    open.designer->commands()->CommandBars_Execute(QStringLiteral("取消"));
    QCoreApplication::processEvents();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
  if (open.designer->CtlCount != state.range(0))
    state.SkipWithError("the elements did not come back");
}
BENCHMARK(BM_DesignerCancel)->Arg(50)->Arg(200)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DesignerMoveAll(benchmark::State &state) {
  OpenDesigner open(int(state.range(0)));
  tq::designer::FrmBill_Designer &d = *open.designer;
  const QPoint grip(10 + 25, 10 + 12); // inside element 0
  int step = 0;
  for (auto _ : state) {
    for (int i = 0; i < d.CtlCount; ++i)
      d.CtlList[i].SelState = i == 0 ? 0 : 1;
    d.RefreshSelection();
    QCoreApplication::processEvents();
    tq::bench::CpuTimer t;
    // Hover, press, drag there and back in four steps, release.
    const int dx = step++ % 2 == 0 ? 1 : -1;
    const QPoint at = grip + QPoint(step % 2 == 0 ? dx : 0, 0);
    d.BackPic_MouseMove(0, 0, float(at.x()), float(at.y()));
    d.BackPic_MouseDown(1, 0, float(at.x()), float(at.y()));
    for (int k = 1; k <= 4; ++k)
      d.BackPic_MouseMove(1, 0, float(at.x() + k * dx), float(at.y() + k));
    d.BackPic_MouseUp(1, 0, float(d.CurX), float(d.CurY));
    QCoreApplication::processEvents();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_DesignerMoveAll)->Arg(50)->Arg(200)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints as the console does, then each gesture's curve.
class CurveReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
        const std::string name = r.run_name.function_name;
        const int n = std::stoi(r.run_name.args);
        seconds_[name][n] = r.GetAdjustedRealTime();
      }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto &[name, curve] : seconds_) {
      if (!curve.count(50) || !curve.count(200) || !curve.count(500) || curve.at(50) <= 0)
        continue;
      const double t50 = curve.at(50), t200 = curve.at(200), t500 = curve.at(500);
      std::printf("%s: %.1f / %.1f / %.1f ms at 50 / 200 / 500; x%.1f and x%.1f of 50 (linear: x4, x10); "
                  "exponent %.2f\n",
                  name.c_str(), t50, t200, t500, t200 / t50, t500 / t50,
                  std::log(t500 / t50) / std::log(10.0));
    }
  }

private:
  std::map<std::string, std::map<int, double>> seconds_;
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
