// Fitting long texts into text fields, drop-down lists and labels: texts
// without break points must cost near linear time, whatever their length.
#include "bench_support.h"
#include "elements/element_registry.h"
#include "elements/text/combo_box.h"
#include "elements/text/stextbox.h"
#include "elements/text/text_layout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// Point size, not pixel size, so the pixel widths of the texts follow the screen's resolution;
// compare figures only between runs on the same display settings and fonts.
QFont benchFont() {
  QFont f(QStringLiteral("Sans"));
  f.setPointSizeF(9);
  return f;
}

// Text and font are built before the loop, so only the wrapping is timed. DoNotOptimize uses the
// line count, which keeps the call from being dropped.
void BM_WrapLongRun(benchmark::State &state) {
  const QString text(state.range(0), u'x');
  const QFont f = benchFont();
  for (auto _ : state)
    benchmark::DoNotOptimize(tq::wrapText(text, f, 200).lines.size());
  state.SetComplexityN(state.range(0));
}
// Each step is four times the length: near linear cost shows as about four times the time,
// quadratic cost as about sixteen.
BENCHMARK(BM_WrapLongRun)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_CountLinesLongRun(benchmark::State &state) {
  const QString text(state.range(0), u'x');
  const QFont f = benchFont();
  for (auto _ : state)
    benchmark::DoNotOptimize(tq::countWrappedLines(text, f, 200, 3));
}
BENCHMARK(BM_CountLinesLongRun)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// An ordinary paragraph of words, as a memo field holds it.
void BM_WrapWords(benchmark::State &state) {
  // Whole phrases of 45 characters are added until the length is reached, so the text runs
  // slightly over: 25000 gives 556 phrases, 25020 characters.
  QString text;
  while (text.size() < state.range(0))
    text += QStringLiteral("payment for invoice 2024-0315 goods received ");
  const QFont f = benchFont();
  for (auto _ : state)
    benchmark::DoNotOptimize(tq::wrapText(text, f, 200).lines.size());
}
BENCHMARK(BM_WrapWords)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The cast is unchecked: cls must name the class given as E. TextStyle is set by name, so a
// misspelt property would not fail to compile.
template <typename E> E *fillInElement(QWidget &window, const char *cls, int textStyle) {
  auto *e = static_cast<E *>(tq::ElementRegistry::instance().create(QString::fromLatin1(cls), &window, "b"));
  e->setStatus(1);
  e->Move(10, 10, 200, 26);
  e->setProperty("TextStyle", textStyle);
  return e;
}

// Text1.Text = String(n, "x") on a shown field (TextStyle 0 and 1).
void BM_TextFieldSetLongText(benchmark::State &state) {
  QWidget window;
  window.resize(240, 60);
  auto *field = fillInElement<tq::STextBox>(window, "TalvorQuorvex.STextBox", int(state.range(1)));
  window.show();
  const QString text(state.range(0), u'x');
  for (auto _ : state) {
    // Emptied first, so that each pass goes from no text to the full one instead of replacing the
    // text by itself. Both calls are timed.
    field->setText(QString());
    field->setText(text);
    // Runs the repaints queued by the change inside the timed pass; otherwise their cost would be
    // missed.
    QApplication::processEvents();
  }
}
BENCHMARK(BM_TextFieldSetLongText)
    ->Args({100000, 0})
    ->Args({400000, 0})
    ->Args({400000, 1})
    ->Unit(benchmark::kMillisecond);

// One key typed at the end of a field that holds n characters.
void BM_TextFieldTypeIntoLongText(benchmark::State &state) {
  QWidget window;
  window.resize(240, 60);
  auto *field = fillInElement<tq::STextBox>(window, "TalvorQuorvex.STextBox", 0);
  window.show();
  // Filled and painted before the loop, so the first layout of the long text is not counted as
  // typing.
  field->setText(QString(state.range(0), u'x'));
  QApplication::processEvents();
  for (auto _ : state) {
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack. The
    // text is not reset between passes.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    QApplication::sendEvent(field->editBox(), &key);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_TextFieldTypeIntoLongText)->Arg(100000)->Unit(benchmark::kMillisecond);

// The drop-down list's text set to n characters without break points.
void BM_ComboSetLongValue(benchmark::State &state) {
  QWidget window;
  window.resize(240, 60);
  auto *combo = fillInElement<tq::SComboBox>(window, "TalvorQuorvex.SComboBox", int(state.range(1)));
  window.show();
  const QString text(state.range(0), u'x');
  for (auto _ : state) {
    combo->setValue(QString());
    combo->setValue(text);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ComboSetLongValue)->Args({400000, 0})->Args({400000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv);
}
