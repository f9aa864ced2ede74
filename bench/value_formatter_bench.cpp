// Formatting amounts in each Chinese capital form and in English words.
#include "elements/text/value_formatter.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// The seed is fixed, so every run formats the same amounts. It must not be zero, since the shifts
// and xors would then give zero for ever.
QStringList amounts() {
  QStringList list;
  list.reserve(100000);
  quint64 x = 88172645463325252ull;
  for (int i = 0; i < 100000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const quint64 cents = x % 1000000000000ull; // up to 9,999,999,999.99
    // The padding keeps a leading zero in the cents: 1234505 becomes 12345.05, and 5 becomes 0.05.
    list << QString::number(cents / 100) + QLatin1Char('.') +
                QString::number(cents % 100).rightJustified(2, '0');
  }
  return list;
}

// One iteration formats the whole list; the list is built outside the timing.
void BM_Format100kAmounts(benchmark::State &state) {
  const QStringList values = amounts();
  tq::FormatInput in;
  in.FormatType = int(state.range(0));
  in.ZeroStyle = false;
  for (auto _ : state) {
    for (const QString &v : values) {
      in.Value = v;
      benchmark::DoNotOptimize(tq::FormatValue(in));
    }
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_Format100kAmounts)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(9)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
