// The clerk's whole wait for a continuous run on paper: from 预览 in the
// continuous-print window, through the preview shown with its first page,
// 打印 in the preview and 确定 in the print settings it opens, to the PDF
// file made whole on disk (written, synced and renamed into its place) by
// the PDF printer. The form is the continuous road's: 13 fields, a logo and
// a QR code of each record's own, a formula and template code run for
// every record.
//
// The peer is a plain Qt program doing the same work in one thread: the
// same rows read with raw SQLite, the formula's two texts worked out in C++
// (no template code), each record's QR symbol made and its dark modules
// drawn as rectangles (each row's runs, all of a symbol in one drawRects),
// the texts, the logo and the code drawn with QPainter page after page to
// QPdfWriter, on the same paper in the same orientation as the run's job,
// into a file beside the target that is synced and renamed into place,
// its folder synced after. Its symbols come from libqrencode where the
// benchmark was built with it, else from our own encoder; "own_qr_ratio" is
// the road over the same peer with our own encoder in every build.
//
// "paired_ratio" is the median of each road over the peer measured beside
// it (every other iteration the peer goes first), "cpu_ratio" the same by
// processor time over all the program's threads: the QR symbols are made
// ahead on worker threads and the page file written on a thread of its
// own, which a machine of two cores does not have to spare.
// "preview_ms/record" is the road to the preview shown, "print_ms/record"
// the rest. 100,000 records take about seven minutes: they run when
// TQ_BENCH_LONG is set.
//
// For a measurement of whole processes from outside, one side runs alone
// for one size and the program ends: TQ_BENCH_ALONE=road (or peer),
// TQ_BENCH_RECORDS=n, TQ_BENCH_SET=file. The file keeps the account set of
// n records between processes: the road makes it where it is missing (run
// the road once before measuring), and works on a copy of it; the peer
// reads it. Each prints its own times and ends 0 when its PDF was made.
#include "bench_support.h"
#include "bill/continuous/continuous_print.h"
#include "bill/continuous/continuous_print_job.h"
#include "bill/continuous/frm_bill_continuous_print.h"
#include "continuous_road_fixture.h"
#include "elements/picture_code/codes/qr_code.h"
#include "print/preview/document_printer.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_engine.h"
#include "print/print_windows.h"
#include "print/settings/printer_schemes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#ifdef TQ_BENCH_WITH_QRENCODE
#include <qrencode.h>
#endif

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace tq;

namespace {

using namespace tq::bench;

constexpr int kLongRun = 100000;

bool longRuns() {
  return !qEnvironmentVariableIsEmpty("TQ_BENCH_LONG");
}

// One side alone (see the top): "road", "peer" or nothing.
QString aloneSide() {
  return qEnvironmentVariable("TQ_BENCH_ALONE");
}
int aloneRecords() {
  return qEnvironmentVariableIntValue("TQ_BENCH_RECORDS");
}
QString keptSet() {
  return qEnvironmentVariable("TQ_BENCH_SET");
}

Road &road() {
  static Road r = [] {
    if (aloneSide().isEmpty())
      return Road(longRuns() ? kLongRun : kMostRecords);
    return Road(aloneRecords(), QFileInfo::exists(keptSet()) ? keptSet() : QString());
  }();
  return r;
}

// Answers the print settings dialog with 确定 as soon as it shows.
class SettingsAnswer : public QObject {
public:
  SettingsAnswer() { qApp->installEventFilter(this); }
  ~SettingsAnswer() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("Frm票据打印_打印设置")) {
      auto *dialog = static_cast<QWidget *>(watched);
      QTimer::singleShot(0, dialog, [dialog] {
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BtnOK")))
          ok->click();
      });
    }
    return false;
  }
};

struct RoadRun {
  Timed preview, whole;
  int pages = 0;
  QString pdf;
};

// The road: the records read, the window opened on them, 预览 with its
// progress dialog, the preview shown and painted, 打印 and 确定, the job
// to the PDF file. The window's own opening is not counted (it comes
// before the clerk clicks 预览), nor is closing the preview.
RoadRun roadTime(int records) {
  db::Database &db = data::Session::current().db();
  RoadRun run;
  Clocks clocks;
  std::unique_ptr<bill::ContinuousPrint> print = loadedRun(road(), records);
  Timed read{clocks.wallSeconds(), clocks.cpuSeconds()};
  bill::FrmBill_ContinuousPrint window(std::move(print), {}, false);
  window.show();
  QApplication::processEvents();
  const std::size_t jobs = road().ui.printJobs().size();
  window.showPreview = [&] {
    FrmPreview preview(PreviewEngine::instance(), db, &window);
    preview.show();
    QApplication::processEvents();
    preview.repaint();
    run.preview = {read.wall + clocks.wallSeconds(), read.cpu + clocks.cpuSeconds()};
    run.pages = PreviewEngine::instance().PageCount;
    SettingsAnswer answer;
    preview.execute(QStringLiteral("打印"));
    // The job has ended: the file is whole on disk, or the run failed.
    run.whole = {read.wall + clocks.wallSeconds(), read.cpu + clocks.cpuSeconds()};
    preview.close();
  };
  clocks = Clocks();
  window.BtnPrint_Click();
  window.reject();
  if (road().ui.printJobs().size() == jobs + 1)
    run.pdf = road().ui.printJobs().back().outputPath;
  return run;
}

// A symbol's modules: size x size, one byte each, dark or light.
struct Symbol {
  int size = 0;
  std::vector<std::uint8_t> dark;
};

Symbol ownSymbol(clsQRCode &qr, const QByteArray &data) {
  Symbol s;
  const std::optional<QrSymbol> made = qr.EncodeSymbol(data, int(data.size()), 0, 2, -1);
  if (!made)
    return s;
  s.size = made->size;
  s.dark.resize(std::size_t(s.size) * s.size);
  for (int y = 0; y < s.size; ++y)
    for (int x = 0; x < s.size; ++x)
      s.dark[std::size_t(y) * s.size + x] = std::uint8_t(made->module(x, y));
  return s;
}

#ifdef TQ_BENCH_WITH_QRENCODE
Symbol qrencodeSymbol(const QByteArray &data) {
  Symbol s;
  QRcode *code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                                   0, QR_ECLEVEL_M);
  if (!code)
    return s;
  s.size = code->width;
  s.dark.resize(std::size_t(s.size) * s.size);
  for (std::size_t i = 0; i < s.dark.size(); ++i)
    s.dark[i] = code->data[i] & 1;
  QRcode_free(code);
  return s;
}
#endif

enum class Encoder { Peer, Own };

// Syncs a file by its name; false when it cannot be.
bool syncFile(const QString &path, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The peer's page of one record: the texts, the logo and the code's dark
// modules as rectangles, drawn on a painter whose unit is `dots` a mm.
class PeerPage {
public:
  PeerPage(double dots, const QImage &logo, Encoder encoder) : dots_(dots), logo_(logo), encoder_(encoder) {
    for (const Field &f : fields())
      box_.insert(f.name, at(f.box));
  }
  void draw(QPainter &p, QHash<QString, QString> &v) {
    v.insert(QStringLiteral("大写金额"),
             QStringLiteral("人民币") + v[QStringLiteral("金额")] + QStringLiteral("元整"));
    v.insert(QStringLiteral("附加信息"), v[QStringLiteral("收款人")] + QLatin1Char('/') + v[QStringLiteral("用途")]);
    for (const Field &f : fields())
      fieldPieces(f, v[f.name], box_[f.name],
                  [&](const QRectF &piece, int flags, const QString &text) { p.drawText(piece, flags, text); });
    p.drawImage(at({5, 2, 20, 10}), logo_);
    const QByteArray data = v[QStringLiteral("二维码")].toUtf8();
#ifdef TQ_BENCH_WITH_QRENCODE
    const Symbol s = encoder_ == Encoder::Peer ? qrencodeSymbol(data) : ownSymbol(qr_, data);
#else
    const Symbol s = ownSymbol(qr_, data);
#endif
    if (s.size == 0)
      return;
    // Two modules of quiet zone about the symbol, as the form's code has.
    const QRectF codeBox = at({180, 50, 20, 20});
    const double m = codeBox.width() / (s.size + 4);
    runs_.clear();
    for (int y = 0; y < s.size; ++y)
      for (int x = 0; x < s.size;) {
        if (!s.dark[std::size_t(y) * s.size + x]) {
          ++x;
          continue;
        }
        int end = x + 1;
        while (end < s.size && s.dark[std::size_t(y) * s.size + end])
          ++end;
        runs_.emplace_back(codeBox.x() + (x + 2) * m, codeBox.y() + (y + 2) * m, (end - x) * m, m);
        x = end;
      }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRects(runs_.data(), int(runs_.size()));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
  }

private:
  QRectF at(const QRectF &mm) const {
    return QRectF(mm.x() * dots_, mm.y() * dots_, mm.width() * dots_, mm.height() * dots_);
  }
  double dots_;
  QImage logo_;
  Encoder encoder_;
  QHash<QString, QRectF> box_;
  clsQRCode qr_;
  std::vector<QRectF> runs_;
};

// The peer: raw SQLite, the formula in C++, a QR symbol per record drawn as
// rectangles, QPainter pages to QPdfWriter, the file synced into place.
// Its records come from the account set `set`, its file is `target`.
Timed peerTime(const QString &set, const QString &target, int records, const QImage &logo,
               const QPageSize &paper, QPageLayout::Orientation turn, Encoder encoder) {
  const Clocks clocks;
  const QString temp = target + QStringLiteral(".part");
  RawRecords rows(set, records);
  QPdfWriter writer(temp);
  writer.setPageLayout(
      QPageLayout(paper.isValid() ? paper : QPageSize(QPageSize::A4), turn, QMarginsF(0, 0, 0, 0)));
  QPainter p(&writer);
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(10);
  p.setFont(font);
  PeerPage page(writer.logicalDpiX() / 25.4, logo, encoder);
  QHash<QString, QString> v;
  for (int n = 0; rows.next(&v); ++n) {
    if (n > 0)
      writer.newPage();
    page.draw(p, v);
  }
  p.end();
  // Whole on disk before it takes the target's place, and the rename
  // itself kept.
  if (!syncFile(temp, O_RDONLY) ||
      std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0 ||
      !syncFile(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY))
    return {};
  return {clocks.wallSeconds(), clocks.cpuSeconds()};
}

QString peerPdf() {
  return road().folder.file(QStringLiteral("peer.pdf"));
}

void BM_ContinuousRoadToPdf(benchmark::State &state) {
  road();
  registerPrintWindows();
  const int records = int(state.range(0));
  QImage logo;
  logo.loadFromData(bench::logoPng());
  // The process's first road and peer load fonts, plugins and the print
  // settings: once, unmeasured, so that no size pays for it.
  static const bool warmed = [&] {
    roadTime(100);
    const printing::PrintSetup &job = road().ui.printJobs().back().setup;
    for (const Encoder encoder : {Encoder::Peer, Encoder::Own})
      peerTime(road().file, peerPdf(), 100, logo, job.paper, job.orientation, encoder);
    return true;
  }();
  Q_UNUSED(warmed);
  std::vector<double> roads, previews, prints, peers, paired, cpu, ownQr, roadCpu, peerCpu;
  int iteration = 0;
  for (auto _ : state) {
    const bool peerFirst = iteration++ % 2 == 1;
    // The peer's paper is the run's: the job of the first road says which.
    QPageSize paper = road().ui.printJobs().empty() ? QPageSize() : road().ui.printJobs().back().setup.paper;
    QPageLayout::Orientation turn = road().ui.printJobs().empty()
                                        ? QPageLayout::Portrait
                                        : road().ui.printJobs().back().setup.orientation;
    const Timed before =
        peerFirst ? peerTime(road().file, peerPdf(), records, logo, paper, turn, Encoder::Peer) : Timed();
    const RoadRun run = roadTime(records);
    if (run.pages != records || run.pdf.isEmpty() || !QFileInfo(run.pdf).isFile()) {
      // What the clerk was told, where the run said why (a full disk).
      const auto messages = road().ui.messages();
      const std::string told = messages.empty() ? std::string() : messages.back().text.toStdString();
      state.SkipWithError(("the run did not print every record to its file: " + told).c_str());
      break;
    }
    paper = road().ui.printJobs().back().setup.paper;
    turn = road().ui.printJobs().back().setup.orientation;
    const Timed peer =
        peerFirst ? before : peerTime(road().file, peerPdf(), records, logo, paper, turn, Encoder::Peer);
    if (peer.wall <= 0) {
      state.SkipWithError("the peer did not make its file");
      break;
    }
    state.SetIterationTime(run.whole.wall);
    roads.push_back(run.whole.wall);
    previews.push_back(run.preview.wall);
    prints.push_back(run.whole.wall - run.preview.wall);
    roadCpu.push_back(run.whole.cpu);
    peers.push_back(peer.wall);
    peerCpu.push_back(peer.cpu);
    paired.push_back(run.whole.wall / peer.wall);
    cpu.push_back(run.whole.cpu / peer.cpu);
    const Timed own = peerTime(road().file, peerPdf(), records, logo, paper, turn, Encoder::Own);
    ownQr.push_back(run.whole.wall / own.wall);
    ContinuousFixture::keep(run.pdf, QStringLiteral("road.pdf"));
    ContinuousFixture::keep(peerPdf(), QStringLiteral("peer.pdf"));
    QFile::remove(run.pdf);
  }
  if (roads.empty())
    return;
  state.counters["ms/record"] = 1000 * median(roads) / records;
  state.counters["preview_ms/record"] = 1000 * median(previews) / records;
  state.counters["print_ms/record"] = 1000 * median(prints) / records;
  state.counters["cpu_ms/record"] = 1000 * median(roadCpu) / records;
  state.counters["peer_ms/record"] = 1000 * median(peers) / records;
  state.counters["peer_cpu_ms/record"] = 1000 * median(peerCpu) / records;
  spread(state, "paired_ratio", paired);
  spread(state, "cpu_ratio", cpu);
  spread(state, "own_qr_ratio", ownQr);
}

// One bill to a PDF file: the page composed (not counted), then 打印's job
// on the PDF printer to the file made whole on disk, beside the floor: a
// QPrinter of Qt's own writing a PDF file of the same page, its code from
// our encoder, ended and nothing more. "ratio" is by the clock, where the
// sync of the file and its folder to disk is ours alone; "cpu_ratio" by
// processor time over all threads.
void BM_OneBillToPdf(benchmark::State &state) {
  road();
  db::Database &db = data::Session::current().db();
  PreviewEngine &engine = PreviewEngine::instance();
  bill::ContinuousPrint print(db, kForm, QStringLiteral("票据查询"));
  print.usePrinter(*road().printer);
  print.records().load(db, recordsSql(1), {});
  print.readTemplateRow();
  bill::ContinuousPrintJob::Settings settings;
  settings.printer = QStringLiteral("Bills");
  {
    bill::ContinuousPrintJob job(print, engine, settings);
    while (job.GenerateStep() == bill::ContinuousPrintJob::Tick::Running) {
    }
  }
  PrinterSchemes(db).fillPreview(engine, kForm);
  QHash<QString, QString> values;
  RawRecords(road().file, 1).next(&values);
  QImage logo;
  logo.loadFromData(bench::logoPng());
  const QString floorPdf = road().folder.file(QStringLiteral("floor.pdf"));
  std::vector<double> ours, floors, ratios, cpu, oursCpu, floorCpu;
  for (auto _ : state) {
    const Clocks clocks;
    if (engine.PageCount != 1 || !DocumentPrinter(engine, *road().printer).PrintDoc()) {
      state.SkipWithError("the bill did not print");
      break;
    }
    const Timed run{clocks.wallSeconds(), clocks.cpuSeconds()};
    QFile::remove(road().ui.printJobs().back().outputPath);
    const Clocks floorClocks;
    {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(floorPdf);
      printer.setPageLayout(QPageLayout(road().ui.printJobs().back().setup.paper.isValid()
                                            ? road().ui.printJobs().back().setup.paper
                                            : QPageSize(QPageSize::A4),
                                        road().ui.printJobs().back().setup.orientation, QMarginsF(0, 0, 0, 0)));
      QPainter p(&printer);
      QFont font(QStringLiteral("Arial"));
      font.setPointSizeF(10);
      p.setFont(font);
      QHash<QString, QString> v = values;
      PeerPage(printer.logicalDpiX() / 25.4, logo, Encoder::Own).draw(p, v);
    }
    const Timed floor{floorClocks.wallSeconds(), floorClocks.cpuSeconds()};
    state.SetIterationTime(run.wall);
    ours.push_back(run.wall);
    floors.push_back(floor.wall);
    ratios.push_back(run.wall / floor.wall);
    cpu.push_back(run.cpu / floor.cpu);
    oursCpu.push_back(run.cpu);
    floorCpu.push_back(floor.cpu);
  }
  if (ours.empty())
    return;
  state.counters["ms"] = 1000 * median(ours);
  state.counters["floor_ms"] = 1000 * median(floors);
  state.counters["cpu_ms"] = 1000 * median(oursCpu);
  state.counters["floor_cpu_ms"] = 1000 * median(floorCpu);
  state.counters["ratio"] = median(ratios);
  spread(state, "cpu_ratio", cpu);
}
BENCHMARK(BM_OneBillToPdf)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();

} // namespace

// The road alone, the account set kept for the next process where it was
// made here.
int roadAlone(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool made = !QFileInfo::exists(keptSet());
  road();
  if (made && !road().keepSet(keptSet())) {
    std::fprintf(stderr, "the account set could not be kept at %s\n", qPrintable(keptSet()));
    return 2;
  }
  registerPrintWindows();
  const RoadRun run = roadTime(aloneRecords());
  const bool whole = run.pages == aloneRecords() && !run.pdf.isEmpty() && QFileInfo(run.pdf).isFile();
  std::printf("road %d records: preview %.3f s, whole %.3f s, processor %.3f s%s\n", aloneRecords(),
              run.preview.wall, run.whole.wall, run.whole.cpu, whole ? "" : ", NO FILE");
  if (!run.pdf.isEmpty())
    QFile::remove(run.pdf);
  PreviewEngine::instance().ClearDim();
  return whole ? 0 : 1;
}

// The peer alone, on the paper of the road's job (A4, upright).
int peerAlone(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!QFileInfo::exists(keptSet())) {
    std::fprintf(stderr, "no account set at %s: run the road alone first\n", qPrintable(keptSet()));
    return 2;
  }
  QTemporaryDir folder;
  QImage logo;
  logo.loadFromData(bench::logoPng());
  const Timed t = peerTime(keptSet(), folder.filePath(QStringLiteral("peer.pdf")), aloneRecords(), logo,
                           QPageSize(QPageSize::A4), QPageLayout::Portrait, Encoder::Peer);
  std::printf("peer %d records: whole %.3f s, processor %.3f s%s\n", aloneRecords(), t.wall, t.cpu,
              t.wall > 0 ? "" : ", NO FILE");
  return t.wall > 0 ? 0 : 1;
}

int main(int argc, char **argv) {
  if (aloneSide() == QStringLiteral("road"))
    return roadAlone(argc, argv);
  if (aloneSide() == QStringLiteral("peer"))
    return peerAlone(argc, argv);
  // More iterations where one is short; a long run's swings even out within it.
  for (const auto &[records, iterations] : {std::pair{1000, 9}, {kMostRecords, 3}, {kLongRun, 3}})
    if (records != kLongRun || longRuns())
      benchmark::RegisterBenchmark("BM_ContinuousRoadToPdf", BM_ContinuousRoadToPdf)
          ->Arg(records)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(iterations)
          ->UseManualTime();
  return bench::runWidgetBenchmarks(argc, argv, [] { PreviewEngine::instance().ClearDim(); });
}
