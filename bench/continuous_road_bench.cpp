// The clerk's wait for a continuous run's preview: from 预览 in the
// continuous-print window to the preview window with its first page shown.
// A 转账支票-like form of 13 fields (texts, an amount in digit cells, a date
// in parts), a logo kept with the template and a QR code of each record's
// own; a template formula and template code run for every record. The road
// counts the records read from the record table, the window, the job in its
// progress dialog (formula, code, composition, the page file) and the
// preview shown and painted.
//
// The floors do the same pages by hand: the same rows read with raw SQLite,
// the same QR encoder, each page as what it draws, and the first page drawn
// with raw QPainter with the logo and the code. The plain floor works the
// formula's two texts out in C++, runs no template code and keeps every
// page in memory (no page file, no bound on memory). The working floor
// does all the road's work as a plain host would: the formula and
// BeforePrint run by our engine (the formula parsed once, each record's
// values handed in), and each page written to a file of pages as it is
// made, the first read back from it to be drawn. The interpreting floor is
// the plain one with the formula written out and parsed for every record.
//
// Times are the clerk's: the wall clock, the road's and each floor's beside
// it. "ratio" is the median road over the median plain floor; "paired_ratio"
// the median of each road over the plain floor measured beside it;
// "work_ratio" and "interp_ratio" the same against the working and the
// interpreting floor; "cpu_ratio" and "work_cpu_ratio" the road's
// processor time over all the program's threads (the QR symbols are made
// ahead on worker threads, the page file written on a thread of its own)
// against the plain and the working floor's;
// "ms/record" should not grow with the run.
#include "bench_support.h"
#include "bill/continuous/continuous_print.h"
#include "bill/continuous/frm_bill_continuous_print.h"
#include "continuous_road_fixture.h"
#include "data/names.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "elements/picture_code/codes/qr_code.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/printing/paper_forms.h"
#include "platform/vbscript/engine.h"
#include "platform/vbscript/script_literal.h"
#include "print/preview/current_printer.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_engine.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QImage>
#include <QDataStream>
#include <QPainter>
#include <QWidget>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

using namespace tq;

namespace {

using namespace tq::bench;

Road &road() {
  static Road r;
  return r;
}

// The road: the records read, then, in the window opened on them, 预览
// with its progress dialog and the preview shown with its first page
// painted. The window's own opening comes before the clerk clicks 预览,
// and closing the preview after it, so neither is counted.
Timed roadTime(int records, int *pages) {
  db::Database &db = data::Session::current().db();
  Timed t;
  Clocks clocks;
  std::unique_ptr<bill::ContinuousPrint> print = loadedRun(road(), records);
  t = {clocks.wallSeconds(), clocks.cpuSeconds()};
  bill::FrmBill_ContinuousPrint window(std::move(print), {}, false);
  window.show();
  QApplication::processEvents();
  window.showPreview = [&] {
    FrmPreview preview(PreviewEngine::instance(), db, &window);
    preview.show();
    QApplication::processEvents();
    preview.repaint(); // the first page shown, painted: the wait ends
    t.wall += clocks.wallSeconds();
    t.cpu += clocks.cpuSeconds();
    *pages = PreviewEngine::instance().PageCount;
    preview.close();
  };
  clocks = Clocks();
  window.BtnPrint_Click();
  window.reject();
  return t;
}

enum class Floor {
  Plain,        // the formula in C++, no template code, pages in memory
  Working,      // the formula and the code by our engine, pages to a file
  Interpreting, // as Plain, the formula and the code written out and parsed
};

// The formula's two texts: worked out in C++, run by our engine with each
// record's values handed in (the formula parsed once), or written out as
// assignment lines before the formula and parsed for every record; the
// template code's BeforePrint run by our engine in the last two.
class FormulaStandIn {
public:
  explicit FormulaStandIn(Floor floor) : floor_(floor) {
    if (floor_ != Floor::Plain)
      engine_.addCode(kCode);
  }
  void compute(QHash<QString, QString> &v) {
    switch (floor_) {
    case Floor::Plain:
      v.insert(QStringLiteral("大写金额"),
               QStringLiteral("人民币") + v[QStringLiteral("金额")] + QStringLiteral("元整"));
      v.insert(QStringLiteral("附加信息"),
               v[QStringLiteral("收款人")] + QLatin1Char('/') + v[QStringLiteral("用途")]);
      return;
    case Floor::Working: {
      values_.clear();
      for (auto it = v.cbegin(); it != v.cend(); ++it)
        values_.append({it.key(), vbscript::Value(it.value())});
      engine_.assignThenAddCode(values_, kFormula);
      v.insert(upper_.name(), engine_.globalText(upper_));
      v.insert(extra_.name(), engine_.globalText(extra_));
      engine_.run(beforePrint_);
      return;
    }
    case Floor::Interpreting: {
      QString text;
      for (auto it = v.cbegin(); it != v.cend(); ++it)
        text += QLatin1Char('[') + it.key() + QStringLiteral("]=") + vbscript::stringLiteral(it.value()) +
                QLatin1Char('\n');
      engine_.addCode(text + kFormula);
      for (const QString &name : {QStringLiteral("大写金额"), QStringLiteral("附加信息")})
        v.insert(name, engine_.evalText(QLatin1Char('[') + name + QLatin1Char(']')));
      engine_.run(QStringLiteral("BeforePrint"));
      return;
    }
    }
  }

private:
  Floor floor_;
  vbscript::Engine engine_;
  QVector<QPair<QString, vbscript::Value>> values_;
  vbscript::Engine::Global upper_{QStringLiteral("大写金额")}, extra_{QStringLiteral("附加信息")};
  vbscript::Engine::Procedure beforePrint_{QStringLiteral("BeforePrint")};
};

// What a floor's page draws: the texts in their boxes and the page's own
// code; the logo is the same on all.
struct Item {
  QRectF box;
  QString text;
  int flags;
};
struct Page {
  std::vector<Item> items;
  QImage code;
};

// The working floor's file of pages: each page written as it is made.
class PageWriter {
public:
  PageWriter() {
    file_.open();
    out_.setDevice(&file_);
  }
  void write(const Page &page) {
    out_ << quint32(page.items.size());
    for (const Item &item : page.items)
      out_ << item.box << item.text << qint32(item.flags);
    const QImage &c = page.code;
    out_ << qint32(c.width()) << qint32(c.height()) << qint32(c.format()) << qint32(c.bytesPerLine());
    out_.writeRawData(reinterpret_cast<const char *>(c.constBits()), int(c.sizeInBytes()));
  }
  Page first() {
    file_.flush();
    file_.seek(0);
    QDataStream in(&file_);
    Page page;
    quint32 n = 0;
    in >> n;
    for (quint32 i = 0; i < n; ++i) {
      Item item;
      qint32 flags = 0;
      in >> item.box >> item.text >> flags;
      item.flags = flags;
      page.items.push_back(item);
    }
    qint32 w = 0, h = 0, format = 0, line = 0;
    in >> w >> h >> format >> line;
    if (w > 0 && h > 0) {
      page.code = QImage(w, h, QImage::Format(format));
      for (int y = 0; y < h; ++y)
        in.readRawData(reinterpret_cast<char *>(page.code.scanLine(y)), line);
    }
    return page;
  }

private:
  QTemporaryFile file_;
  QDataStream out_;
};

// The working floor's preview: a plain window showing the first page.
class PageWindow : public QWidget {
public:
  explicit PageWindow(const QImage &page) : page_(page) { resize(page.size()); }

protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, page_); }

private:
  QImage page_;
};

// A floor: raw SQLite, the same QR encoder, raw QPainter.
Timed floorTime(int records, const QImage &logo, Floor kind) {
  const Clocks clocks;
  RawRecords rows(road().file, records);
  std::vector<Page> pages;
  std::optional<PageWriter> file;
  if (kind == Floor::Working)
    file.emplace();
  else
    pages.reserve(std::size_t(records));
  Page made;
  tq::clsQRCode qr;
  FormulaStandIn formula(kind);
  const double dots = 96 / 25.4; // per mm, a page at 100 %
  const auto at = [dots](const QRectF &mm) {
    return QRectF(mm.x() * dots, mm.y() * dots, mm.width() * dots, mm.height() * dots);
  };
  QHash<QString, QRectF> box;
  for (const Field &f : fields())
    box.insert(f.name, at(f.box));
  QHash<QString, QString> v;
  while (rows.next(&v)) {
    formula.compute(v);
    const QByteArray code = v[QStringLiteral("二维码")].toUtf8();
    Page &page = file ? made : pages.emplace_back();
    page.items.clear();
    page.code = qr.EncodeToPicture(code, int(code.size()), 0, 2, -1, 2);
    page.items.reserve(32);
    for (const Field &f : fields())
      fieldPieces(f, v[f.name], box[f.name], [&](const QRectF &piece, int flags, const QString &text) {
        page.items.push_back({piece, text, flags});
      });
    if (file)
      file->write(page);
  }
  // The first page drawn, as the preview shows it.
  QImage first(int(210 * dots), int(80 * dots), QImage::Format_RGB32);
  first.fill(Qt::white);
  QPainter p(&first);
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(10);
  p.setFont(font);
  const Page shown = file ? file->first() : pages.empty() ? Page() : pages.front();
  if (records > 0) {
    p.drawImage(at({5, 2, 20, 10}), logo);
    p.drawImage(at({180, 50, 20, 20}), shown.code);
    for (const Item &item : shown.items)
      p.drawText(item.box, item.flags, item.text);
  }
  p.end();
  if (kind == Floor::Working) {
    PageWindow shownPage(first);
    shownPage.show();
    QApplication::processEvents();
    shownPage.repaint();
    shownPage.close();
  }
  return {clocks.wallSeconds(), clocks.cpuSeconds()};
}

void BM_ContinuousPreviewRoad(benchmark::State &state) {
  road();
  const int records = int(state.range(0));
  QImage logo;
  logo.loadFromData(bench::logoPng());
  std::vector<double> roads, floors, paired, working, interpreting, cpu, workCpu;
  int iteration = 0;
  for (auto _ : state) {
    const bool floorFirst = iteration++ % 2 == 1;
    const Timed floorBefore = floorFirst ? floorTime(records, logo, Floor::Plain) : Timed();
    int pages = 0;
    const Timed run = roadTime(records, &pages);
    if (pages != records) {
      state.SkipWithError("the preview did not show every record");
      break;
    }
    roads.push_back(run.wall);
    state.SetIterationTime(run.wall);
    const Timed plain = floorFirst ? floorBefore : floorTime(records, logo, Floor::Plain);
    floors.push_back(plain.wall);
    paired.push_back(run.wall / plain.wall);
    cpu.push_back(run.cpu / plain.cpu);
    const Timed work = floorTime(records, logo, Floor::Working);
    working.push_back(run.wall / work.wall);
    workCpu.push_back(run.cpu / work.cpu);
    interpreting.push_back(run.wall / floorTime(records, logo, Floor::Interpreting).wall);
  }
  if (roads.empty())
    return;
  const double run = median(roads), floor = median(floors);
  state.counters["ms/record"] = 1000 * run / records;
  state.counters["floor_ms/record"] = 1000 * floor / records;
  state.counters["ratio"] = run / floor;
  spread(state, "paired_ratio", paired);
  spread(state, "work_ratio", working);
  spread(state, "interp_ratio", interpreting);
  spread(state, "cpu_ratio", cpu);
  spread(state, "work_cpu_ratio", workCpu);
}

BENCHMARK(BM_ContinuousPreviewRoad)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(kMostRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return bench::runWidgetBenchmarks(argc, argv, [] { PreviewEngine::instance().ClearDim(); });
}
