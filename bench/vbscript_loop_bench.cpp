// Compiled-code speed of the script engine: a million-round arithmetic
// loop and 20,000 appends to one text, each as one addCode of the engine.
#include "platform/vbscript/engine.h"

#include <benchmark/benchmark.h>

using tq::vbscript::Engine;

namespace {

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

} // namespace

static void BM_MillionRoundLoop(benchmark::State &state) {
  runScript(state, QStringLiteral("s = 0\nFor i = 1 To 1000000\n s = s + i * 2 Mod 7\nNext"));
}
BENCHMARK(BM_MillionRoundLoop)->Unit(benchmark::kMillisecond);

static void BM_TwentyThousandAppends(benchmark::State &state) {
  runScript(state, QStringLiteral("s = \"\"\nFor i = 1 To 20000\n s = s & \"x\"\nNext"));
}
BENCHMARK(BM_TwentyThousandAppends)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
