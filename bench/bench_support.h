#pragma once
// What the benchmarks share: a clock of this thread's own work and mains that
// run the benchmarks inside a QCoreApplication or an offscreen QApplication.

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

namespace tq::bench {

// Time this thread spends working, in nanoseconds: on a busy machine the wall
// clock also counts the time other programs hold the processor, which swings
// the figures more than what is measured.
class CpuTimer {
public:
  void start() { start_ = now(); }
  qint64 nsecsElapsed() const { return now() - start_; }

private:
  static qint64 now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  qint64 start_ = now();
};

// Runs the benchmarks given on the command line under a QCoreApplication,
// for those that need Qt's event loop and file names but no windows.
inline int runCoreBenchmarks(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Runs the benchmarks given on the command line under a QApplication
// (offscreen unless QT_QPA_PLATFORM says otherwise); beforeQuit runs while the
// application still stands, for fixtures holding widgets.
inline int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &beforeQuit = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (beforeQuit)
    beforeQuit();
  return 0;
}

} // namespace tq::bench
