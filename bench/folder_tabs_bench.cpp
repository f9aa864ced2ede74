// Folder tabs: filling the tab row of the main page with thousands of
// folders and showing it.
#include "bench_support.h"
#include "platform/controls/folder_tab_bar.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

void BM_FillFolderTabs(benchmark::State &state) {
  QStringList folders;
  for (int i = 0; i < state.range(0); ++i)
    folders << QStringLiteral("票夹%1").arg(i);
  QWidget page;
  page.resize(900, 60);
  auto *tabs = new tq::FolderTabBar(&page);
  tabs->setGeometry(0, 0, 900, 30);
  page.show();
  for (auto _ : state) {
    tabs->setTabs(folders);
    tabs->setCurrentIndex(int(folders.size()) - 1);
    tabs->repaint();
    tabs->clear();
  }
}
BENCHMARK(BM_FillFolderTabs)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv);
}
