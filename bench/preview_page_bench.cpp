// The preview of one bill page at 100 % and 200 %: a page of 40 texts
// (wrapped sentences, amounts in spaced digit cells, texts shrunk to one
// line) drawn again as the preview draws it on every repaint, beside a
// draw-only floor measured in the same iterations: the same texts at the
// same places on a picture of the same size, drawn with QPainter and nothing
// laid out. "ratio" is the median redraw over the median floor; "first_ratio"
// the same for a drawing with nothing measured before.
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace tq;

namespace {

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

// The floor: each text at its box's corner, a spaced one character by
// character, on a white picture of the page's size.
double floorSeconds(const PreviewEngine &engine, double zoom) {
  QElapsedTimer timer;
  timer.start();
  const double dots = 96 / 25.4 * zoom;
  QImage picture(qRound(engine.PageWidth * dots), qRound(engine.PageHeight * dots), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  QFont font;
  for (const TextRecord &r : engine.texts()) {
    font.setFamily(r.FontName);
    font.setPixelSize(std::max(1, qRound(r.FontSize * zoom * 96 / 72)));
    painter.setFont(font);
    QPointF at(r.X * dots, r.y * dots + 12 * zoom);
    if (r.ColSpace <= 0) {
      painter.drawText(at, r.Text);
      continue;
    }
    const QFontMetricsF fm(font, &picture);
    for (const QChar c : r.Text) {
      painter.drawText(at, QString(c));
      at.rx() += fm.horizontalAdvance(c) + r.ColSpace * dots;
    }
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
  std::vector<double> redraws, firsts, floors;
  for (auto _ : state) {
    QElapsedTimer timer;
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
    floors.push_back(floorSeconds(engine, engine.ZoomScale));
  }
  const double redraw = median(redraws), floor = median(floors);
  state.counters["first_ms"] = 1000 * median(firsts);
  state.counters["first_ratio"] = median(firsts) / floor;
  state.counters["preview_ms"] = 1000 * redraw;
  state.counters["floor_ms"] = 1000 * floor;
  state.counters["ratio"] = redraw / floor;
}
BENCHMARK(BM_PreviewPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
