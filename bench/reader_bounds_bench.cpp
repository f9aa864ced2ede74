// Importers on large, well-formed outside files: how long each takes and how
// much memory it holds at its peak. Each run is a process of its own (this
// program started again with --measure), so that its peak is its own; it
// reports its time, its peak resident size before the import and after it,
// that of the Jet reader it started, and what the importer answered.
//
//   old template file, 110 one-byte columns x 375,000 rows (51 MB):
//     in a table the import does not read, and as the element table;
//   the most values one reading of such a file takes, all decoded;
//   workbook, 65,536 x 256 numbers (304 MB), and 65,536 x 61 numbers, just
//     inside the cell limit.
#include "data/session.h"
#include "dialogs/import_logic.h"
#include "library/template_file_import.h"
#include "platform/db/jet_file.h"
#include "platform/workbook/compound_file.h"
#include "support/account_set_fixture.h"
#include "support/jet_like_file.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace tq;

QByteArray le16(int v) {
  const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
  return QByteArray(b, 2);
}

void record(QByteArray &out, int type, const QByteArray &data) {
  out += le16(type) + le16(int(data.size())) + data;
}

// A BIFF8 workbook of one sheet holding a number in every cell of the
// rectangle, one NUMBER record each, as a spreadsheet program saves it.
QByteArray numbersWorkbook(int rows, int columns) {
  QByteArray globals;
  record(globals, 0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
  const QByteArray sheetEntry = QByteArray(4, '\0') + QByteArray("\x00\x00\x05\x00Sheet", 10);
  record(globals, 0x0085, sheetEntry);
  record(globals, 0x000A, {});
  QByteArray stream = globals;
  const quint32 at = quint32(stream.size());
  for (int k = 0; k < 4; ++k)
    stream[4 + 4 + 16 + k] = char((at >> (8 * k)) & 0xff); // the sheet entry's position
  stream.reserve(stream.size() + qsizetype(rows) * columns * 18 + 64);
  record(stream, 0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double v = r * 1000.0 + c;
      QByteArray d = le16(r) + le16(c) + le16(0) + QByteArray(8, '\0');
      std::memcpy(d.data() + 6, &v, 8);
      record(stream, 0x0203, d);
    }
  record(stream, 0x000A, {});
  QByteArray file;
  workbook::CompoundFile::build(stream, QStringLiteral("Workbook"), file);
  return file;
}

// The files, each made once, on first use.
struct Files {
  test::TempFolder folder;
  QString get(const QString &name, const std::function<QByteArray()> &make) {
    const QString path = folder.file(name);
    if (!QFile::exists(path))
      folder.write(name, make());
    return path;
  }
};

Files &files() {
  static Files f;
  return f;
}

QString wideOtherTable() {
  return files().get(QStringLiteral("wide_other.T16"),
                     [] { return test::wideJetFile(QStringLiteral("宽表"), 110, 375000); });
}
QString wideElementTable() {
  return files().get(QStringLiteral("wide_elements.T16"),
                     [] { return test::wideJetFile(QStringLiteral("模板明细表"), 110, 375000); });
}
// As many values as a reading takes, every one of them decoded.
QString mostValues() {
  return files().get(QStringLiteral("most_values.T16"),
                     [] { return test::wideJetFile(QStringLiteral("宽表"), 110, 8900); });
}
QString fullWorkbook() {
  return files().get(QStringLiteral("full.xls"), [] { return numbersWorkbook(65536, 256); });
}
QString largestWorkbook() {
  return files().get(QStringLiteral("largest.xls"), [] { return numbersWorkbook(65536, 61); });
}

// One run in a process of its own; the figures come back as counters.
void runMeasured(benchmark::State &state, const char *kind, QString (*file)()) {
  const QString path = file();
  for (auto _ : state) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--measure"), QString::fromLatin1(kind), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
      p.kill();
      p.waitForFinished();
      state.SkipWithError("the measured run failed");
      return;
    }
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    const QList<QByteArray> figures = lines.value(0).split(' ');
    state.SetIterationTime(figures.value(0).toDouble() / 1000.0);
    state.counters["before_MB"] = figures.value(1).toDouble() / 1024.0;
    state.counters["peak_MB"] = figures.value(2).toDouble() / 1024.0;
    state.counters["reader_MB"] = figures.value(3).toDouble() / 1024.0;
    state.SetLabel(lines.value(1).toStdString());
  }
}

BENCHMARK_CAPTURE(runMeasured, jet_wide_table_not_read, "jet", wideOtherTable)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, jet_wide_element_table, "jet", wideElementTable)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, jet_most_values_decoded, "jetvalues", mostValues)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, workbook_65536x256, "workbook", fullWorkbook)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, workbook_65536x61, "workbook", largestWorkbook)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// This process's peak resident size in KiB. Not getrusage: a process keeps
// the peak of the one that started it, since QProcess starts it sharing
// the benchmark's memory until it runs.
long peakKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The measured run: the template import or the spreadsheet import dialog's
// load, as the program runs them.
int measure(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString kind = QString::fromLatin1(argv[2]);
  const QString path = QString::fromLocal8Bit(argv[3]);
  test::TempFolder folder;
  test::ScriptedUi ui;
  QString answer;
  QElapsedTimer clock;
  long before = 0;
  if (kind == QLatin1String("jet")) {
    if (!data::Session::current().openAccountSet(test::makeAccountSet(folder)))
      return 1;
    before = peakKiB();
    clock.start();
    const library::ImportResult r =
        library::importTemplateFile(data::Session::current().db(), path, QStringLiteral("默认"));
    answer = r.imported() ? QStringLiteral("imported") : r.error;
    data::Session::current().closeAccountSet();
  } else if (kind == QLatin1String("jetvalues")) {
    before = peakKiB();
    clock.start();
    db::JetFile f;
    QStringList columns;
    for (int i = 1; i <= 110; ++i)
      columns << QStringLiteral("c%1").arg(i);
    std::optional<db::Rows> rows;
    if (f.open(path, {{QStringLiteral("宽表")}, {}}))
      rows = f.rows(QStringLiteral("宽表"), columns);
    answer = rows ? QStringLiteral("%1 rows").arg(rows->size()) : f.lastError();
  } else {
    ui.answer(MsgAnswer::Ok);
    dialogs::ImportLogic logic;
    before = peakKiB();
    clock.start();
    answer =
        logic.OpenWorkbook(path) ? QStringLiteral("%1 rows").arg(logic.rowCount()) : ui.lastMessage().text;
  }
  const qint64 ms = clock.elapsed();
  rusage reader{};
  getrusage(RUSAGE_CHILDREN, &reader); // the reader is forked, not started through QProcess
  std::printf("%lld %ld %ld %ld\n%s\n", static_cast<long long>(ms), before, peakKiB(), reader.ru_maxrss,
              answer.toUtf8().constData());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "--measure") == 0)
    return measure(argc, argv);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
