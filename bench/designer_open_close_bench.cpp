// The designer opened on a template of 30 elements and closed again, 300
// times on one account set: the heap it still holds after each closing.
// Counters: kB_per_cycle, the growth per cycle from cycle 50 to the last
// (the first ones fill what is kept once: fonts, pictures, styles), and
// kB_late_per_cycle, the same over the last 100 cycles alone: a cache that
// is bounded stops growing, a leak keeps its pace; kB_held_at_N, what was
// held after cycle N.
#include "bench_support.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "designer/frame/frm_bill_designer.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const QString kTemplate = QStringLiteral("往来票据");

double heapKilobytes() {
  malloc_trim(0);
  const struct mallinfo2 mi = mallinfo2();
  return double(mi.uordblks + mi.hblkhd) / 1024;
}

void BM_DesignerOpenClose(benchmark::State &state) {
  const int cycles = int(state.range(0));
  tq::test::TempFolder folder;
  tq::test::ScriptedUi ui;
  tq::data::Session &session = tq::data::Session::current();
  session.openAccountSet(tq::test::makeAccountSet(folder));
  session.setUser(1, QStringLiteral("系统管理员"));
  tq::data::TemplateHeader h;
  h.folder = QStringLiteral("常用票据");
  h.name = kTemplate;
  h.blankBackground = true;
  h.save(session.db());
  for (int i = 0; i < 30; ++i) {
    tq::data::TemplateElement e;
    e.templateName = kTemplate;
    e.kind = i % 2 ? QStringLiteral("标签") : QStringLiteral("编辑框");
    e.name = e.kind + QString::number(i);
    e.left = 10 + (i % 5) * 80;
    e.top = 10 + (i / 5) * 40;
    e.width = 70;
    e.height = 24;
    for (QString &mt : e.mt)
      mt = QStringLiteral("0");
    e.presetData = e.name;
    e.save(session.db());
  }
  std::vector<double> held;
  for (auto _ : state) {
    held.clear();
    for (int c = 0; c < cycles; ++c) {
      {
        auto designer = std::make_unique<tq::designer::FrmBill_Designer>();
        designer->Load(kTemplate);
        designer->resize(1000, 800);
        designer->show();
        QCoreApplication::processEvents();
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      held.push_back(heapKilobytes());
    }
  }
  session.closeAccountSet();
  const size_t n = held.size();
  if (n > 150) {
    state.counters["kB_per_cycle"] = (held[n - 1] - held[49]) / double(n - 50);
    state.counters["kB_late_per_cycle"] = (held[n - 1] - held[n - 101]) / 100.0;
    state.counters["kB_held_at_50"] = held[49];
    for (size_t c = 100; c <= n; c += 100)
      state.counters["kB_held_at_" + std::to_string(c)] = held[c - 1];
  }
}
BENCHMARK(BM_DesignerOpenClose)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv);
}
