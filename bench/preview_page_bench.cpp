// The preview of one bill page at 100 % and 200 %: a page of 40 texts
// (wrapped sentences, amounts in spaced digit cells, texts shrunk to one
// line) drawn again as the preview draws it on every repaint, beside a
// draw-only floor measured in the same iterations: the same lines in the
// same fonts at the same places (worked out beforehand) on a picture of the
// same size, drawn with QPainter and nothing measured or laid out. "ratio" is
// the median redraw over the median floor; "first_ratio" the same for a
// drawing with nothing measured before, with the least and the most of each
// iteration's first drawing over its floor. Times are the thread's processor
// time.
#include "bench_support.h"
#include "print/preview/bill_page_renderer.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <vector>

using namespace tq;

namespace {

using bench::CpuTimer;

void fill(PreviewEngine &engine) {
  engine.ClearDim();
  engine.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("样张");
  engine.PageWidth = 210;
  engine.PageHeight = 140;
  engine.PageCount = 1;
  for (int i = 0; i < 40; ++i) {
    TextRecord r;
    r.FontName = QStringLiteral("Arial");
    r.FontSize = 10 + i % 3;
    r.X = 10 + (i % 4) * 50;
    r.y = 8 + (i / 4) * 12;
    r.Width = 45;
    r.Height = 11;
    r.CtlName = QStringLiteral("项%1").arg(i);
    switch (i % 3) {
    case 0: // a sentence wrapped in its box
      r.Text = QStringLiteral("Payment for goods delivered %1, invoice %2 of May").arg(i).arg(1000 + i * 7);
      break;
    case 1: // an amount in digit cells
      r.Text = QStringLiteral("%1").arg(123456 + i * 811);
      r.ColSpace = 4;
      r.AlignHorizontal = 1;
      break;
    default: // shrunk to one line
      r.Text = QStringLiteral("Branch office number %1 of the bank, long name").arg(i);
      r.TextStyle = 1;
      break;
    }
    engine.DrawText(r);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// What the floor draws: every line (or spaced character) of the page as the
// page lays it out, in its font at its place, all worked out beforehand.
struct Drawn {
  QFont font;
  QPointF at; // the baseline's start
  QString text;
};
QList<Drawn> laidOut(const PreviewEngine &engine, double zoom) {
  QImage reference = BillPageRenderer::newPreviewPicture(engine.PageWidth, engine.PageHeight, zoom);
  MeasuringSurface surface(&reference);
  QList<Drawn> out;
  for (const TextRecord &r : engine.texts()) {
    const TextRecordLayout layout = BillPageRenderer::layoutText(r, surface, zoom, 0, 0);
    const QFont font = BillPageRenderer::deviceFont(r, surface, zoom);
    const QFontMetricsF fm(font, &reference);
    for (const TextPiece &p : layout.pieces) {
      const double w = fm.horizontalAdvance(p.text);
      const double x = p.align == 1   ? p.box.right - w
                       : p.align == 2 ? (p.box.left + p.box.right - w) / 2
                                      : p.box.left;
      out.append({font, QPointF(x, p.box.top + fm.ascent()), p.text});
    }
  }
  return out;
}

// The floor: those lines drawn with QPainter on a white picture of the
// page's size, nothing measured or laid out.
double floorSeconds(const PreviewEngine &engine, const QList<Drawn> &drawn, double zoom) {
  CpuTimer timer;
  timer.start();
  QImage picture = BillPageRenderer::newPreviewPicture(engine.PageWidth, engine.PageHeight, zoom);
  QPainter painter(&picture);
  for (const Drawn &d : drawn) {
    painter.setFont(d.font);
    painter.drawText(d.at, d.text);
  }
  painter.end();
  return timer.nsecsElapsed() / 1e9;
}

void BM_PreviewPage(benchmark::State &state) {
  test::ScriptedUi ui;
  CurrentPrinter printer;
  PreviewEngine engine;
  fill(engine);
  engine.ZoomScale = float(state.range(0)) / 100;
  DocumentPrinter preview(engine, printer);
  preview.DrawPreview(); // the preview's first showing
  const QList<Drawn> drawn = laidOut(engine, engine.ZoomScale);
  std::vector<double> redraws, firsts, floors;
  for (auto _ : state) {
    CpuTimer timer;
    // Drawn with nothing measured before, as a first showing.
    MeasuringSurface::forgetMeasurements();
    timer.start();
    benchmark::DoNotOptimize(preview.DrawPreview().constBits());
    firsts.push_back(timer.nsecsElapsed() / 1e9);
    timer.start();
    const QImage page = preview.DrawPreview();
    redraws.push_back(timer.nsecsElapsed() / 1e9);
    benchmark::DoNotOptimize(page.constBits());
    state.SetIterationTime(redraws.back());
    floors.push_back(floorSeconds(engine, drawn, engine.ZoomScale));
  }
  const double redraw = median(redraws), floor = median(floors);
  state.counters["first_ms"] = 1000 * median(firsts);
  state.counters["first_ratio"] = median(firsts) / floor;
  // The spread: each first drawing over the floor drawn beside it.
  std::vector<double> firstRatios;
  for (size_t i = 0; i < firsts.size() && i < floors.size(); ++i)
    firstRatios.push_back(firsts[i] / floors[i]);
  if (!firstRatios.empty()) {
    state.counters["first_ratio_min"] = *std::min_element(firstRatios.begin(), firstRatios.end());
    state.counters["first_ratio_max"] = *std::max_element(firstRatios.begin(), firstRatios.end());
  }
  state.counters["preview_ms"] = 1000 * redraw;
  state.counters["floor_ms"] = 1000 * floor;
  state.counters["ratio"] = redraw / floor;
}
BENCHMARK(BM_PreviewPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  // A page picture is megabytes: kept in the heap between drawings instead
  // of mapped afresh each time, so that page faults, which both sides would
  // pay alike, do not swing the figures by more than the drawing costs.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return tq::bench::runWidgetBenchmarks(argc, argv);
}
