// A record's QR code as a run fills it: the code element given the record's
// text and asked for the picture a page takes. The floor encodes the same
// text and stretches the symbol over the same area with raw QPainter.
// "ratio" is the element over the floor, medians of one run.
#include "bench_support.h"
#include "elements/element_registry.h"
#include "elements/picture_code/codes/qr_code.h"
#include "elements/picture_code/s_code.h"

#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tq;

namespace {

constexpr int kCodes = 2000;
const QSize kArea(113, 113);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

QString recordText(int i) {
  return QStringLiteral("NO.%1|20240101|1234.56|收款人%2").arg(i, 8, 10, QLatin1Char('0')).arg(i % 97);
}

double elementSeconds(SCode &code) {
  bench::CpuTimer timer;
  for (int i = 0; i < kCodes; ++i) {
    code.setProperty("Value", recordText(i));
    benchmark::DoNotOptimize(code.property("Image").value<QImage>());
  }
  return timer.nsecsElapsed() / 1e9;
}

double floorSeconds() {
  bench::CpuTimer timer;
  clsQRCode qr;
  const QSize area = kArea - QSize(4, 4);
  for (int i = 0; i < kCodes; ++i) {
    const QByteArray bytes = recordText(i).toUtf8();
    const QImage symbol = qr.EncodeToPicture(bytes, int(bytes.size()), 0, 2, -1, 2);
    QImage picture(area, QImage::Format_RGB32);
    QPainter p(&picture);
    p.drawImage(QRect(QPoint(0, 0), area), symbol);
    p.end();
    benchmark::DoNotOptimize(picture);
  }
  return timer.nsecsElapsed() / 1e9;
}

void BM_CodeElementFilledPerRecord(benchmark::State &state) {
  QWidget container;
  std::unique_ptr<SCode> code(static_cast<SCode *>(ElementRegistry::instance().create(
      QStringLiteral("TalvorQuorvex.SCode"), &container, QStringLiteral("码_Name"))));
  code->Move(0, 0, kArea.width(), kArea.height());
  std::vector<double> runs, floors, paired;
  for (auto _ : state) {
    runs.push_back(elementSeconds(*code));
    floors.push_back(floorSeconds());
    paired.push_back(runs.back() / floors.back());
    state.SetIterationTime(runs.back());
  }
  state.counters["us/code"] = 1e6 * median(runs) / kCodes;
  state.counters["floor_us/code"] = 1e6 * median(floors) / kCodes;
  state.counters["ratio"] = median(runs) / median(floors);
  state.counters["paired_min"] = *std::min_element(paired.begin(), paired.end());
  state.counters["paired_max"] = *std::max_element(paired.begin(), paired.end());
}
BENCHMARK(BM_CodeElementFilledPerRecord)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return bench::runWidgetBenchmarks(argc, argv);
}
