#include "elements/picture_code/codes/qr_code.h"

#include <benchmark/benchmark.h>

#include <QString>

// A code element encodes its text at every redraw: one QR symbol of a
// 100-character text (mixed Chinese and ASCII, as on a bill) to a picture.
static void BM_QrEncode100Characters(benchmark::State &state) {
  QString text;
  const QString piece = QStringLiteral("票据号NO.20240001金额1234.56元");
  while (text.size() < 100)
    text += piece;
  text.truncate(100);
  const QByteArray bytes = text.toUtf8();
  tq::clsQRCode qr;
  for (auto _ : state) {
    QImage picture = qr.EncodeToPicture(bytes, static_cast<int>(bytes.size()), 0, 2, 0, 2);
    benchmark::DoNotOptimize(picture);
  }
  state.counters["codes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QrEncode100Characters);

BENCHMARK_MAIN();
