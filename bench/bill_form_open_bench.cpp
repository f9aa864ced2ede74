// Opening a bill form of 200 elements (edit boxes, dates, amounts in digit
// cells, drop-down lists) the way the gallery opens it, beside two floors
// built in the same iterations, each a plain window of 200 widgets at the
// same places, shown: QLineEdit fields ("ratio"), and widgets that paint the
// texts the form's elements show ("ratio_painted"), which is the work the
// form does while no field has built its edit box yet. Each ratio is the
// median opening over the median floor.
#include "bench_support.h"
#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "data/opener.h"
#include "platform/ui/program_folder.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

using namespace tq;

namespace {

const QString T = QStringLiteral("两百项");
constexpr int kElements = 200;

QRect place(int i) {
  return QRect(10 + (i % 5) * 150, 10 + (i / 5) * 30, 140, 24);
}

// The template rows fixture without a test around it.
struct Fixture : test::TemplateRowsFixture {
  using TemplateRowsFixture::addElement;
  using TemplateRowsFixture::addTemplate;
  void TestBody() override {}
  ~Fixture() override {
    ProgramFolder::setPath(QString());
    TearDown();
  }
  Fixture() {
    SetUp();
    // An installed program folder holds the window icon, small and large.
    ProgramFolder::setPath(folder.path());
    QDir().mkpath(folder.file(QStringLiteral("Bin")));
    for (const auto &[side, name, format] :
         {std::tuple{32, "Bin/MyIcon.ico", "ICO"}, {256, "Bin/MyIcon.png", "PNG"}}) {
      QImage icon(side, side, QImage::Format_ARGB32);
      icon.fill(QColor(0x15, 0x65, 0xc0));
      QPainter(&icon).drawEllipse(icon.rect().adjusted(2, 2, -2, -2));
      icon.save(folder.file(QString::fromLatin1(name)), format);
    }
    bill::registerBillWindows();
    addTemplate(T, 297, 420, 100);
    const QStringList kinds{QStringLiteral("编辑框"), QStringLiteral("日期"), QStringLiteral("金额明细"),
                            QStringLiteral("编辑框"), QStringLiteral("下拉框")};
    for (int i = 0; i < kElements; ++i)
      addElement(T, QStringLiteral("项%1").arg(i), kinds.at(i % kinds.size()), place(i));
  }
};

std::unique_ptr<Fixture> theFixture;
Fixture &fixture() {
  if (!theFixture)
    theFixture = std::make_unique<Fixture>();
  return *theFixture;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A field that only paints its frame and its text, as an idle element does.
class PaintedField : public QWidget {
public:
  PaintedField(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

private:
  QString text_;
};

double paintedFloorSeconds(const QStringList &texts) {
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<QWidget>();
  window->resize(800, 1300);
  for (int i = 0; i < kElements; ++i)
    (new PaintedField(texts.value(i), window.get()))->setGeometry(place(i));
  window->show();
  QApplication::processEvents();
  const double s = timer.nsecsElapsed() / 1e9;
  window.reset();
  QApplication::processEvents();
  return s;
}

// cpuSeconds, when given, receives this thread's own work over the same span.
double floorSeconds(double *cpuSeconds = nullptr) {
  bench::CpuTimer cpu;
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<QWidget>();
  window->resize(800, 1300);
  for (int i = 0; i < kElements; ++i) {
    auto *e = new QLineEdit(window.get());
    e->setGeometry(place(i));
    e->setText(QString());
  }
  window->show();
  QApplication::processEvents();
  const double s = timer.nsecsElapsed() / 1e9;
  if (cpuSeconds)
    *cpuSeconds = cpu.nsecsElapsed() / 1e9;
  window.reset();
  QApplication::processEvents();
  return s;
}

void BM_OpenBillForm(benchmark::State &state) {
  fixture();
  std::vector<double> opens, floors, painted;
  QStringList texts; // what the form's elements show, read from the first opening
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const data::OpenAnswer answer = data::Opener::instance().openTemplate(
        bill::FrmBill_BillForm::windowName(), T, QStringLiteral("票据打印"));
    QApplication::processEvents();
    opens.push_back(timer.nsecsElapsed() / 1e9);
    state.SetIterationTime(opens.back());
    if (!answer || !answer->toBool() || bill::FrmBill_BillForm::openWindows().isEmpty()) {
      state.SkipWithError("the bill form did not open");
      break;
    }
    if (texts.isEmpty()) {
      bill::FrmBill_BillForm *w = bill::FrmBill_BillForm::openWindows().first();
      for (int i = 0; i < kElements; ++i) {
        const QWidget *e = w->element(QStringLiteral("项%1").arg(i));
        texts << (e ? e->property("Text").toString() : QString());
      }
    }
    for (bill::FrmBill_BillForm *w : bill::FrmBill_BillForm::openWindows())
      delete w;
    QApplication::processEvents();
    floors.push_back(floorSeconds());
    painted.push_back(paintedFloorSeconds(texts));
  }
  const double open = median(opens), floor = median(floors), paintedFloor = median(painted);
  state.counters["open_ms"] = 1000 * open;
  state.counters["floor_ms"] = 1000 * floor;
  state.counters["ratio"] = open / floor;
  state.counters["painted_floor_ms"] = 1000 * paintedFloor;
  state.counters["ratio_painted"] = open / paintedFloor;
}
BENCHMARK(BM_OpenBillForm)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// The same form as a cheque lays it out: every other element is a label
// carrying a caption (some shrunk to one line, some wrapped, one the digit
// places), the rest the same kinds as above; the floor is the same 200
// line edits.
const QString TLabelled = QStringLiteral("两百项带标签");

void addLabelledTemplate(Fixture &f) {
  static bool added = false;
  if (added)
    return;
  added = true;
  f.addTemplate(TLabelled, 297, 420, 100);
  const QStringList captions{QStringLiteral("出票日期（大写）"),
                             QStringLiteral("付款行名称："),
                             QStringLiteral("收款人："),
                             QStringLiteral("出票人账号："),
                             QStringLiteral("人民币（大写）"),
                             QStringLiteral("用途"),
                             QStringLiteral("上列款项请从我账户内支付"),
                             QStringLiteral("出票人签章"),
                             QStringLiteral("复核  记账"),
                             QStringLiteral("亿千百十万千百十元角分")};
  const QStringList kinds{QStringLiteral("编辑框"), QStringLiteral("日期"), QStringLiteral("金额明细"),
                          QStringLiteral("编辑框"), QStringLiteral("下拉框")};
  for (int i = 0; i < kElements; ++i) {
    if (i % 2 == 1) {
      f.addElement(TLabelled, QStringLiteral("项%1").arg(i), kinds.at((i / 2) % kinds.size()), place(i));
      continue;
    }
    const int n = i / 2;
    f.addElement(TLabelled, QStringLiteral("标签%1").arg(i), QStringLiteral("标签"), place(i),
                 [&](data::TemplateElement &e) {
                   e.presetData = captions.at(n % captions.size());
                   e.mt[6] = n % 3 == 1 ? QStringLiteral("1") : QStringLiteral("0"); // shrunk or wrapped
                 });
  }
}

void BM_OpenBillFormWithLabels(benchmark::State &state) {
  addLabelledTemplate(fixture());
  std::vector<double> opens, floors, cpuOpens, cpuFloors;
  for (auto _ : state) {
    bench::CpuTimer cpu;
    QElapsedTimer timer;
    timer.start();
    const data::OpenAnswer answer = data::Opener::instance().openTemplate(
        bill::FrmBill_BillForm::windowName(), TLabelled, QStringLiteral("票据打印"));
    QApplication::processEvents();
    opens.push_back(timer.nsecsElapsed() / 1e9);
    cpuOpens.push_back(cpu.nsecsElapsed() / 1e9);
    state.SetIterationTime(opens.back());
    if (!answer || !answer->toBool() || bill::FrmBill_BillForm::openWindows().isEmpty()) {
      state.SkipWithError("the bill form did not open");
      break;
    }
    for (bill::FrmBill_BillForm *w : bill::FrmBill_BillForm::openWindows())
      delete w;
    QApplication::processEvents();
    double cpuFloor = 0;
    floors.push_back(floorSeconds(&cpuFloor));
    cpuFloors.push_back(cpuFloor);
  }
  const double open = median(opens), floor = median(floors);
  state.counters["open_ms"] = 1000 * open;
  state.counters["floor_ms"] = 1000 * floor;
  state.counters["ratio"] = open / floor;
  // The same in this thread's own work: on a busy machine the wall clock
  // also counts the time other programs hold the processor.
  state.counters["cpu_ratio"] = median(cpuOpens) / median(cpuFloors);
  // The spread: each opening over the floor built beside it.
  std::vector<double> ratios;
  for (size_t i = 0; i < opens.size() && i < floors.size(); ++i)
    ratios.push_back(opens[i] / floors[i]);
  if (!ratios.empty()) {
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  }
}
BENCHMARK(BM_OpenBillFormWithLabels)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv, [] { theFixture.reset(); });
}
