// Compiled-code speed of the script engine: a million-round arithmetic
// loop and 20,000 appends to one text, each as one addCode of the engine.
// Where Qt's JavaScript engine is at hand, the same workloads run there
// too and the run ends with how many times slower ours is, and with the
// local loop's ratio over rounds taken in turn, on this thread's processor
// time: the figure to read on a busy machine.
#include "platform/vbscript/engine.h"

#include <benchmark/benchmark.h>

#ifdef TQ_BENCH_WITH_QJSENGINE
#include <QCoreApplication>
#include <QJSEngine>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using tq::vbscript::Engine;

namespace {

const QString kLoop = QStringLiteral("s = 0\nFor i = 1 To 1000000\n s = s + i * 2 Mod 7\nNext");
const QString kAppends = QStringLiteral("s = \"\"\nFor i = 1 To 20000\n s = s & \"x\"\nNext");
// The same work in JavaScript, top-level code as the scripts above are.
const QString kLoopJs =
    QStringLiteral("var s = 0;\nfor (var i = 1; i <= 1000000; i++)\n s = s + i * 2 % 7;\ns");
const QString kAppendsJs =
    QStringLiteral("var s = \"\";\nfor (var i = 1; i <= 20000; i++)\n s = s + \"x\";\ns.length");
// The loop over a procedure's local variables, where JavaScript is at its
// fastest.
const QString kLocalLoop = QStringLiteral("Function Run()\n Dim s, i\n s = 0\n For i = 1 To 1000000\n  s = s "
                                          "+ i * 2 Mod 7\n Next\n Run = s\nEnd Function\n"
                                          "x = Run()");
const QString kLocalLoopJs = QStringLiteral("(function () {\n var s = 0;\n for (var i = 1; i <= 1000000; "
                                            "i++)\n  s = s + i * 2 % 7;\n return s;\n})()");

void runScript(benchmark::State &state, const QString &text) {
  Engine engine;
  engine.setStepBudget(100'000'000);
  for (auto _ : state) {
    if (!engine.addCode(text)) {
      state.SkipWithError("script failed");
      break;
    }
  }
}

#ifdef TQ_BENCH_WITH_QJSENGINE
void runJs(benchmark::State &state, const QString &text) {
  QJSEngine engine;
  for (auto _ : state) {
    const QJSValue r = engine.evaluate(text);
    if (r.isError()) {
      state.SkipWithError("script failed");
      break;
    }
    benchmark::DoNotOptimize(r.toNumber());
  }
}
#endif

// Prints as the console does and, at the end, each workload's time over
// QJSEngine's from this same run (processor time: the machine may be
// busy with other work).
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        seconds_[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char *name : {"MillionRoundLoop", "LocalMillionRoundLoop", "TwentyThousandAppends"}) {
      const auto ours = seconds_.find(std::string("BM_") + name);
      const auto js = seconds_.find(std::string("BM_Js") + name);
      if (ours != seconds_.end() && js != seconds_.end() && js->second > 0)
        std::printf("%s: %.2f times QJSEngine's time\n", name, ours->second / js->second);
    }
  }

private:
  std::map<std::string, double> seconds_;
};

#ifdef TQ_BENCH_WITH_QJSENGINE
// This thread's own processor time: neither engine's work leaves the thread,
// and other programs' time on the processor is not counted.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The local loop here and in QJSEngine in rounds taken in turn, each round
// one run of ours between two of QJSEngine's and the other way about in
// the next (so that a change of the machine's load or clock falls on both
// alike), after a few rounds to warm both up: the median of the rounds'
// ratios with their quartiles and extremes.
void printLocalLoopInTurn(int rounds) {
  Engine engine;
  engine.setStepBudget(100'000'000);
  QJSEngine js;
  auto ours = [&] {
    const double t0 = threadSeconds();
    return engine.addCode(kLocalLoop) ? threadSeconds() - t0 : -1;
  };
  auto theirs = [&] {
    const double t0 = threadSeconds();
    return js.evaluate(kLocalLoopJs).isError() ? -1 : threadSeconds() - t0;
  };
  for (int r = 0; r < 3; ++r)
    if (ours() < 0 || theirs() < 0)
      return;
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    double a, b, c;
    if (r % 2 == 0) {
      a = theirs();
      b = ours();
      c = theirs();
    } else {
      a = ours();
      b = theirs();
      c = ours();
    }
    if (a < 0 || b < 0 || c < 0)
      return;
    const double ratio = r % 2 == 0 ? 2 * b / (a + c) : (a + c) / (2 * b);
    if (std::isfinite(ratio) && ratio > 0)
      ratios.push_back(ratio);
  }
  if (ratios.empty())
    return;
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  std::printf("LocalMillionRoundLoop, %d rounds in turn (thread time): %.2f times QJSEngine's time "
              "(quartiles %.2f-%.2f, all %.2f-%.2f)\n",
              int(n), ratios[n / 2], ratios[n / 4], ratios[(3 * n) / 4], ratios.front(), ratios.back());
}
#endif

} // namespace

static void BM_MillionRoundLoop(benchmark::State &state) {
  runScript(state, kLoop);
}
BENCHMARK(BM_MillionRoundLoop)->Unit(benchmark::kMillisecond);

static void BM_TwentyThousandAppends(benchmark::State &state) {
  runScript(state, kAppends);
}
BENCHMARK(BM_TwentyThousandAppends)->Unit(benchmark::kMillisecond);

static void BM_LocalMillionRoundLoop(benchmark::State &state) {
  runScript(state, kLocalLoop);
}
BENCHMARK(BM_LocalMillionRoundLoop)->Unit(benchmark::kMillisecond);

#ifdef TQ_BENCH_WITH_QJSENGINE
static void BM_JsLocalMillionRoundLoop(benchmark::State &state) {
  runJs(state, kLocalLoopJs);
}
BENCHMARK(BM_JsLocalMillionRoundLoop)->Unit(benchmark::kMillisecond);

static void BM_JsMillionRoundLoop(benchmark::State &state) {
  runJs(state, kLoopJs);
}
BENCHMARK(BM_JsMillionRoundLoop)->Unit(benchmark::kMillisecond);

static void BM_JsTwentyThousandAppends(benchmark::State &state) {
  runJs(state, kAppendsJs);
}
BENCHMARK(BM_JsTwentyThousandAppends)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char **argv) {
#ifdef TQ_BENCH_WITH_QJSENGINE
  QCoreApplication app(argc, argv); // QJSEngine wants one
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef TQ_BENCH_WITH_QJSENGINE
  printLocalLoopInTurn(40);
#endif
  benchmark::Shutdown();
  return 0;
}
