// Hostile template scripts under the default budgets: each run must end in
// the budget's error within about a second and hold no more heap than the
// memory budget (256 MB) when it ends. Counters: heap_MB is what the run
// still held at its end (its variables), err the error number it ended in.
#include "platform/vbscript/engine.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using tq::vbscript::Engine;

namespace {

double heapMegabytes() {
  const struct mallinfo2 mi = mallinfo2();
  return double(mi.uordblks + mi.hblkhd) / (1 << 20);
}

void runHostile(benchmark::State &state, const char *script) {
  int number = 0;
  double held = 0;
  for (auto _ : state) {
    Engine engine; // default step and memory budgets
    const double before = heapMegabytes();
    if (engine.addCode(QString::fromUtf8(script))) {
      state.SkipWithError("the script was not stopped");
      break;
    }
    held = heapMegabytes() - before;
    number = engine.error().number;
    if (!engine.error().overBudget) {
      state.SkipWithError("the script ended in an error other than a budget's");
      break;
    }
  }
  state.counters["heap_MB"] = held;
  state.counters["err"] = number;
}

} // namespace

BENCHMARK_CAPTURE(runHostile, EndlessLoop, "Do: x = x + 1: Loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, EndlessLoopResumeNext, "On Error Resume Next\nDo: x = 1 / 0: Loop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, RegExpBacktracking,
                  "Set re = New RegExp: re.Pattern = \"^(\\w+\\s?)*$\"\n"
                  "Do: x = re.Test(String(30, \"a\") & \"!\"): Loop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, BigArrayCopies,
                  "ReDim a(999999): ReDim b(100)\nFor i = 0 To 100: b(i) = a: Next")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, BigArrayForEach, "ReDim a(999999)\nDo: For Each v In a: Exit For: Next: Loop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, HugeArray, "Dim a(9999999)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, DictionaryKeys,
                  "Set d = CreateObject(\"Scripting.Dictionary\"): For i = 1 To 100000: d.Add i, i: Next\n"
                  "ReDim k(1000): For i = 0 To 1000: k(i) = d.Keys: Next")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, HoardedTexts,
                  "ReDim a(10000): For i = 0 To 10000: a(i) = Space(200000) & i: Next")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, GeneratedProgram, "Execute Replace(Space(2000000), \" \", \"x=1:\")")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    runHostile, SelfExecuting,
    "On Error Resume Next\ns = \"On Error Resume Next : Execute s : ExecuteGlobal s\"\nExecute s\n"
    "Do: Execute s: Loop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runHostile, FormatNumberLoop, "Do: x = FormatNumber(1E+300, 255): Loop")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
