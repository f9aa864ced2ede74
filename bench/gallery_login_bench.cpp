// From the login's 确定 to the main page's gallery painted, on the shipped
// account set and on the same set holding 1,000 and 5,000 templates in the
// folder the gallery opens on (half of them blank pages with their icons,
// half with an embedded grainy scanned form). Each login runs in a fresh child
// process (this program started again), the sets in turn, so that all meet
// the machine's load alike and none finds another's caches.
//
// Printed: per set the median and quartiles of the process time (CPU of all
// its threads) and of the wall time, the peak resident memory the login
// added and what it read (bytes and calls); then each larger set's time over
// the shipped set's (the median of the rounds' ratios, with their quartiles
// and range) and its extra memory.
//
// `gallery_login_bench --make FOLDER N` makes a lasting program folder with
// N templates more and `--login FOLDER` runs one login on it, for a
// profiler.
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "data/names.h"
#include "data/session.h"
#include "library/gallery_canvas.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// This process's reads so far: bytes (rchar) and calls (syscr) of
// /proc/self/io.
std::pair<double, double> readsSoFar() {
  QFile f(QStringLiteral("/proc/self/io"));
  double bytes = 0, calls = 0;
  if (f.open(QIODevice::ReadOnly))
    for (const QByteArray &line : f.readAll().split('\n')) {
      if (line.startsWith("rchar:"))
        bytes = line.mid(6).trimmed().toDouble();
      else if (line.startsWith("syscr:"))
        calls = line.mid(6).trimmed().toDouble();
    }
  return {bytes, calls};
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char *key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

QByteArray png(const QImage &image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A pale scanned form with ruled boxes and a scanner's grain (which keeps
// its PNG large, as real scans are), and a small page icon.
QByteArray formPicture() {
  QImage img(1000, 600, QImage::Format_RGB32);
  img.fill(QColor(0xF4, 0xEE, 0xDA));
  QPainter p(&img);
  p.setPen(QPen(QColor(0x9C, 0x6B, 0x3A), 3));
  p.drawRect(20, 20, 960, 560);
  for (int y = 120; y < 560; y += 80)
    p.drawLine(20, y, 980, y);
  p.end();
  quint32 seed = 1;
  for (int y = 0; y < img.height(); ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      if ((seed >> 20) % 1000 == 0) // a speck in a thousand pixels
        line[x] = qRgb(0xB0, 0xA8, 0x96);
    }
  }
  return png(img);
}
QByteArray iconPicture() {
  QImage icon(120, 80, QImage::Format_RGB32);
  icon.fill(QColor(200, 220, 245));
  return png(icon);
}

bool addTemplates(const QString &accountSet, int count) {
  tq::db::Database db;
  if (!db.open(accountSet, tq::test::accountSetPassword()))
    return false;
  const QString folder =
      db.scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                    .arg(tq::db::quoteName(tq::data::col::Folder), tq::db::quoteName(tq::data::tbl::Folders),
                         tq::db::quoteName(tq::data::col::Order)))
          .toString();
  const QByteArray form = formPicture(), icon = iconPicture();
  if (!db.exec(QStringLiteral("BEGIN")))
    return false;
  for (int i = 0; i < count; ++i) {
    const bool blank = i % 2 == 0;
    if (!db.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 空白背景, 嵌入, 模板图标, "
                                "背景图片) VALUES (?, ?, ?, ?, ?, ?)"),
                 {folder, QStringLiteral("模板%1").arg(i, 4, 10, QLatin1Char('0')), blank ? -1 : 0,
                  blank ? 0 : -1, blank ? QVariant(icon) : QVariant(), blank ? QVariant() : QVariant(form)}))
      return false;
  }
  return db.exec(QStringLiteral("COMMIT"));
}

// The shipped program folder, its account set holding `count` templates
// more.
bool prepareProgramFolder(const tq::test::TempFolder &folder, int count, QString *error) {
  if (!tq::test::makeShippedProgramFolder(folder, error) ||
      !QFile::link(QStringLiteral(TQ_PROGRAM_FOLDER) + QStringLiteral("/Bin"),
                   folder.file(QStringLiteral("Bin")))) {
    *error = QStringLiteral("no program folder: ") + *error;
    return false;
  }
  if (count > 0 && !addTemplates(folder.file(tq::data::kShippedAccountSet), count)) {
    *error = QStringLiteral("cannot add the templates");
    return false;
  }
  return true;
}

bool makeProgramFolder(const QString &path, int count) {
  tq::test::TempFolder folder;
  QString error;
  if (!prepareProgramFolder(folder, count, &error) || !QDir().rename(folder.path(), path)) {
    std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? QStringLiteral("cannot make ") + path : error));
    return false;
  }
  return true;
}

// The child: one login on the program folder given, printing
// "<process ms> <wall ms> <MB added> <thumbnails> <MB read> <reads>".
int runLogin(int argc, char **argv, const QString &programFolder) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tq::prepareProgram();
  tq::ProgramFolder::setPath(programFolder);
  tq::SingleInstance::setProgramLockPath(programFolder + QStringLiteral("/running.lock"));
  tq::test::ScriptedUi ui;
  ui.answerUnscripted();
  tq::MainFrm::setProgramEnd([] {});
  const double rssBefore = statusMb("VmRSS:");
  const auto [read0, calls0] = readsSoFar();
  const double cpu0 = processCpuMs();
  QElapsedTimer wall;
  wall.start();
  // What the login's 确定 does once the password holds, then the first paint.
  tq::MDIFrm &main = tq::MDIFrm::instance();
  main.setCnDataSource(programFolder + QStringLiteral("/") + tq::data::kShippedAccountSet);
  main.Load();
  tq::data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  QApplication::processEvents();
  main.repaint();
  const double cpu = processCpuMs() - cpu0;
  const double ms = double(wall.nsecsElapsed()) / 1e6;
  const double added = statusMb("VmHWM:") - rssBefore;
  const int shown = tq::MainFrm::existing() ? tq::MainFrm::existing()->drawPic()->count() : -1;
  const auto [read1, calls1] = readsSoFar();
  std::printf("%.1f %.1f %.1f %d %.1f %.0f\n", cpu, ms, added, shown, (read1 - read0) / 1048576.0,
              calls1 - calls0);
  std::fflush(stdout);
  std::_Exit(0); // the measure is taken; tearing the windows down is not part of it
}

struct Figures {
  std::vector<double> cpu, wall, mb, readMb, reads;
};

// The value at fraction `at` of the way through the sorted values (0.5 the
// median, 0.25 and 0.75 the quartiles), between neighbours where it falls
// between two.
double quantile(std::vector<double> v, double at) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const double pos = at * double(v.size() - 1);
  const size_t below = size_t(pos);
  const double part = pos - double(below);
  return below + 1 < v.size() ? v[below] * (1 - part) + v[below + 1] * part : v[below];
}
double median(const std::vector<double> &v) {
  return quantile(v, 0.5);
}
void printRow(const char *what, const Figures &f) {
  std::printf("%-10s process %7.1f ms (quartiles %.1f-%.1f)  wall %7.1f ms (%.1f-%.1f)  added %6.1f MB "
              "(%.1f-%.1f)  read %.1f MB in %.0f reads\n",
              what, median(f.cpu), quantile(f.cpu, 0.25), quantile(f.cpu, 0.75), median(f.wall),
              quantile(f.wall, 0.25), quantile(f.wall, 0.75), median(f.mb), quantile(f.mb, 0),
              quantile(f.mb, 1), median(f.readMb), median(f.reads));
}

void BM_LoginToGallery(benchmark::State &state) {
  const int rounds = int(state.range(0));
  const int sizes[] = {0, 1000, 5000};
  constexpr int kSets = 3;
  tq::test::TempFolder folders[kSets];
  QString error;
  for (int k = 0; k < kSets; ++k)
    if (!prepareProgramFolder(folders[k], sizes[k], &error)) {
      state.SkipWithError(qPrintable(error));
      return;
    }
  Figures figures[kSets];
  int shown[kSets] = {-1, -1, -1};
  auto once = [&](int which, bool counted) {
    tq::test::TempFolder home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--login"), folders[which].path()});
    if (!child.waitForFinished(120000))
      return false;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 6)
      return false;
    if (counted) {
      figures[which].cpu.push_back(parts[0].toDouble());
      figures[which].wall.push_back(parts[1].toDouble());
      figures[which].mb.push_back(parts[2].toDouble());
      figures[which].readMb.push_back(parts[4].toDouble());
      figures[which].reads.push_back(parts[5].toDouble());
    }
    shown[which] = parts[3].toInt();
    // The child ends at once; a start after a normal quit finds no WAL or
    // running-copy lock left behind.
    for (const QString &w :
         QDir(folders[which].path())
             .entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm"), QStringLiteral("running.lock")}))
      QFile::remove(folders[which].file(w));
    return true;
  };
  for (auto _ : state) {
    // A first round, not counted, brings the program and the sets into the
    // file cache for all alike.
    for (int r = -1; r < rounds; ++r)
      for (int k = 0; k < kSets; ++k)
        if (!once((r + 1 + k) % kSets, r >= 0)) {
          state.SkipWithError("a login failed");
          return;
        }
  }
  const char *names[kSets] = {"shipped", "1,000", "5,000"};
  for (int k = 0; k < kSets; ++k)
    printRow(names[k], figures[k]);
  std::printf("thumbnails listed: %d, %d and %d\n", shown[0], shown[1], shown[2]);
  for (int k = 1; k < kSets; ++k) {
    // Each round's sets ran side by side: their ratio is free of the load
    // the machine had then.
    std::vector<double> ratios;
    for (size_t i = 0; i < figures[0].cpu.size(); ++i)
      ratios.push_back(figures[k].cpu[i] / figures[0].cpu[i]);
    std::printf("%s templates: %.2f times the shipped set's process time (quartiles %.2f-%.2f, rounds "
                "%.2f-%.2f), %.1f MB more at the peak\n",
                names[k], median(ratios), quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(ratios, 0),
                quantile(ratios, 1), median(figures[k].mb) - median(figures[0].mb));
    const std::string n = k == 1 ? "1000" : "5000";
    state.counters["ratio_" + n] = median(ratios);
    state.counters["ratio_" + n + "_q3"] = quantile(ratios, 0.75);
    state.counters["extra_mb_" + n] = median(figures[k].mb) - median(figures[0].mb);
    state.counters["read_mb_" + n] = median(figures[k].readMb);
  }
}
BENCHMARK(BM_LoginToGallery)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && qstrcmp(argv[1], "--login") == 0)
    return runLogin(argc, argv, QString::fromLocal8Bit(argv[2]));
  QCoreApplication app(argc, argv);
  // A lasting program folder to profile one login on ("--login" on it).
  if (argc == 4 && qstrcmp(argv[1], "--make") == 0)
    return makeProgramFolder(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt()) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
