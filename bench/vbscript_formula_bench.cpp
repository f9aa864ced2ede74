// One template-formula evaluation as the bill window does it on every focus
// change: 100 assignment lines of element values (texts and numbers), the
// formula itself, then every element variable read back. Target: < 1 ms.
#include "platform/vbscript/engine.h"

#include <benchmark/benchmark.h>

using tq::vbscript::Engine;

static void BM_TemplateFormula(benchmark::State &state) {
  Engine engine;
  QStringList names;
  QString prefix;
  for (int i = 0; i < 100; ++i) {
    const QString name = i % 2 ? QStringLiteral("数量%1").arg(i) : QStringLiteral("品名%1").arg(i);
    names << name;
    if (i % 2)
      prefix += QStringLiteral("[%1]=%2.5\n").arg(name).arg(i);
    else
      prefix += QStringLiteral("[%1]=\"商品 \"\"%2\"\"&vbCrLf&第二行\"\n").arg(name).arg(i);
  }
  QString formula;
  for (int i = 1; i < 100; i += 10)
    formula += QStringLiteral("[数量%1]=[数量%1]*[数量%2]+Round([数量%2]/3, 2)\n").arg(i).arg(i + 2);
  formula += QStringLiteral("If [数量1] > 10 Then [品名0]=\"大\" & [品名2] Else [品名0]=\"小\"\n");
  const QString text = prefix + formula;
  for (auto _ : state) {
    if (!engine.addCode(text)) {
      state.SkipWithError("formula failed");
      break;
    }
    for (const QString &n : names)
      benchmark::DoNotOptimize(engine.evalText(QLatin1Char('[') + n + QLatin1Char(']')));
  }
}
BENCHMARK(BM_TemplateFormula)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
