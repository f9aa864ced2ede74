// Importers on large, well-formed outside files: how long each takes and how
// much memory it holds at its peak. Each run is a process of its own (this
// program started again with --measure), so that its peak is its own; it
// reports its time, its resident size when the import starts and its peak
// during the import (the program's own process), the peak of the Jet reader
// it started, and what the importer answered, after the file's size.
//
//   old template file, 110 one-byte columns x 375,000 rows (51 MB):
//     in a table the import does not read, and as the element table;
//   the same table of 205,000 rows (28 MB);
//   the most values one reading of such a file takes, all decoded;
//   template file (.T17) whose values hide their length behind a NUL near
//     their start: 40 MB of template code, 5 MB in a TEXT(255) column, 40 MB
//     in each element's memo;
//   template file (.T17) of 600 elements, and one of 120, each with a memo
//     of a million characters, the most its column holds (600 and 120 MB);
//   template file (.T17) of 150 elements behind a column the import does
//     not read, of 8 MB each (1.2 GB);
//   workbook, 65,536 texts of 8,000 letters in one column (529 MB);
//   workbook, 65,536 x 256 numbers (304 MB), and 65,536 x 61 numbers, just
//     inside the cell limit, alone (72 MB) and with 180 MiB of pictures;
//   workbook, 65,536 texts of 1,000 letters, the most texts taken (66 MB).
#include "data/names.h"
#include "data/session.h"
#include "dialogs/import_logic.h"
#include "library/template_file_export.h"
#include "library/template_file_import.h"
#include "platform/db/jet_file.h"
#include "platform/db/schema.h"
#include "platform/workbook/compound_file.h"
#include "support/account_set_fixture.h"
#include "support/jet_like_file.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <sqlite3.h>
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

// The globals of a BIFF8 workbook of one sheet, that sheet's entry pointing
// just past them, where the sheet's records follow.
QByteArray oneSheetGlobals() {
  QByteArray globals;
  record(globals, 0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
  const QByteArray sheetEntry = QByteArray(4, '\0') + QByteArray("\x00\x00\x05\x00Sheet", 10);
  record(globals, 0x0085, sheetEntry);
  record(globals, 0x000A, {});
  QByteArray stream = globals;
  const quint32 at = quint32(stream.size());
  for (int k = 0; k < 4; ++k)
    stream[4 + 4 + 16 + k] = char((at >> (8 * k)) & 0xff); // the sheet entry's position
  return stream;
}

// A BIFF8 workbook of one sheet holding a number in every cell of the
// rectangle, one NUMBER record each, as a spreadsheet program saves it,
// then `drawings` MB of drawing records (pictures) the reader passes over.
QByteArray numbersWorkbook(int rows, int columns, int drawings = 0) {
  QByteArray stream = oneSheetGlobals();
  stream.reserve(stream.size() + qsizetype(rows) * columns * 18 + qsizetype(drawings) * 128 * 8196 + 64);
  record(stream, 0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double v = r * 1000.0 + c;
      QByteArray d = le16(r) + le16(c) + le16(0) + QByteArray(8, '\0');
      std::memcpy(d.data() + 6, &v, 8);
      record(stream, 0x0203, d);
    }
  const QByteArray drawing(8192, 'd');
  for (int k = 0; k < drawings * 128; ++k)
    record(stream, 0x00EC, drawing);
  record(stream, 0x000A, {});
  QByteArray file;
  workbook::CompoundFile::build(stream, QStringLiteral("Workbook"), file);
  return file;
}

// A BIFF8 workbook of one column of texts, each `chars` letters long, one
// LABEL record each.
QByteArray textsWorkbook(int rows, int chars) {
  QByteArray stream = oneSheetGlobals();
  stream.reserve(stream.size() + qsizetype(rows) * (chars + 13) + 64);
  record(stream, 0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
  const QByteArray text(chars, 'x');
  for (int r = 0; r < rows; ++r)
    record(stream, 0x0204, le16(r) + le16(0) + le16(0) + le16(chars) + QByteArray(1, '\0') + text);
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
QString wideOtherTable28() {
  return files().get(QStringLiteral("wide_other_28.T16"),
                     [] { return test::wideJetFile(QStringLiteral("宽表"), 110, 205000); });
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
// A template exported as the program writes it, then one of its values
// changed by `sql` as another tool would.
QString alteredTemplateFile(const QString &name, const char *sql) {
  const QString path = files().folder.file(name);
  if (QFile::exists(path))
    return path;
  test::TempFolder work;
  data::Session &session = data::Session::current();
  if (!session.openAccountSet(test::makeAccountSet(work)))
    return {};
  QString error;
  const bool made =
      session.db().exec(
          QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 页宽, 页高, 模板代码) "
                         "VALUES ('常用票据', '支票', 210, 99, '')")) &&
      session.db().exec(
          QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型, Mmemo) "
                         "VALUES ('支票', 'Text1', '编辑框', 'm'), ('支票', 'Text2', '编辑框', 'm')")) &&
      db::createTable(session.db(), db::TableDef(data::tbl::BatchPrefix + QStringLiteral("支票"),
                                                 {db::ColumnDef(QStringLiteral("ID"),
                                                                db::columnType(db::JetType::Counter))})) &&
      library::exportTemplateFile(session.db(), QStringLiteral("支票"), path, &error);
  session.closeAccountSet();
  sqlite3 *h = nullptr;
  if (!made || sqlite3_open(QFile::encodeName(path).constData(), &h) != SQLITE_OK ||
      sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "could not make %s: %s\n", qPrintable(name), qPrintable(error));
    QFile::remove(path);
  }
  sqlite3_close(h);
  return path;
}
QString codeBehindNul() {
  return alteredTemplateFile(QStringLiteral("code_behind_nul.T17"),
                             "UPDATE 票据模板表 SET 模板代码 = 'x' || char(0) || hex(zeroblob(20971520))");
}
QString textBehindNul() {
  return alteredTemplateFile(QStringLiteral("text_behind_nul.T17"),
                             "UPDATE 票据模板表 SET 打印机名称 = 'x' || char(0) || hex(zeroblob(2621440))");
}
QString memosBehindNul() {
  return alteredTemplateFile(QStringLiteral("memos_behind_nul.T17"),
                             "UPDATE 模板明细表 SET Mmemo = 'x' || char(0) || hex(zeroblob(20971520))");
}
// Elements each with a memo of a million characters, the most the column
// holds: 600 of them (600 MB) are more than a reading takes, 120 (120 MB)
// are imported.
QString fullMemos(int elements) {
  return alteredTemplateFile(
      QStringLiteral("full_memos_%1.T17").arg(elements),
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型, Mmemo) "
                     "SELECT '支票', 'Text' || i, '编辑框', '' FROM n; "
                     "UPDATE 模板明细表 SET Mmemo = hex(zeroblob(524288))")
          .arg(elements)
          .toUtf8()
          .constData());
}
QString manyFullMemos() {
  return fullMemos(600);
}
QString someFullMemos() {
  return fullMemos(120);
}
// 150 elements behind a column the import does not read, of 8 MB each
// (1.2 GB): every read of a column it does read passes over it.
QString unreadColumnFirst() {
  return alteredTemplateFile(
      QStringLiteral("unread_column_first.T17"),
      "CREATE TABLE e AS SELECT zeroblob(0) AS 旧数据, * FROM 模板明细表 WHERE 0; DROP TABLE 模板明细表; "
      "ALTER TABLE e RENAME TO 模板明细表; "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
      "INSERT INTO 模板明细表 (旧数据, 票据模板名称, 控件名称, M控件类型) "
      "SELECT zeroblob(8388608), '支票', 'Text' || i, '编辑框' FROM n");
}
QString fullWorkbook() {
  return files().get(QStringLiteral("full.xls"), [] { return numbersWorkbook(65536, 256); });
}
QString longTextsWorkbook() {
  return files().get(QStringLiteral("long_texts.xls"), [] { return textsWorkbook(65536, 8000); });
}
QString largestWorkbook() {
  return files().get(QStringLiteral("largest.xls"), [] { return numbersWorkbook(65536, 61); });
}
// The most texts a workbook may hold: 65,536 of 1,000 letters (66 MB).
QString mostTextsWorkbook() {
  return files().get(QStringLiteral("most_texts.xls"), [] { return textsWorkbook(65536, 1000); });
}
// The most cells and, with its pictures, nearly the largest file taken
// (250 MiB).
QString largestFileWorkbook() {
  return files().get(QStringLiteral("largest_file.xls"), [] { return numbersWorkbook(65536, 61, 180); });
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
    state.SetLabel(
        QStringLiteral("%1 MB: ").arg(double(QFileInfo(path).size()) / 1e6, 0, 'f', 1).toStdString() +
        lines.value(1).toStdString());
  }
}

BENCHMARK_CAPTURE(runMeasured, jet_wide_table_not_read, "template", wideOtherTable)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, jet_wide_table_not_read_28MB, "template", wideOtherTable28)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, jet_wide_element_table, "template", wideElementTable)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, jet_most_values_decoded, "jetvalues", mostValues)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, t17_code_behind_nul, "template", codeBehindNul)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, t17_text_behind_nul, "template", textBehindNul)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, t17_memos_behind_nul, "template", memosBehindNul)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, t17_many_full_memos, "template", manyFullMemos)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, t17_some_full_memos, "template", someFullMemos)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, t17_unread_column_first, "template", unreadColumnFirst)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, workbook_65536x256, "workbook", fullWorkbook)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, workbook_65536_texts_of_8000, "workbook", longTextsWorkbook)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, workbook_65536x61, "workbook", largestWorkbook)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, workbook_65536_texts_of_1000, "workbook", mostTextsWorkbook)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runMeasured, workbook_65536x61_with_250MiB_of_pictures, "workbook", largestFileWorkbook)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A figure of /proc/self/status in KiB: VmHWM, this process's peak
// resident size, or VmRSS, its size now. Not getrusage: a process keeps
// the peak of the one that started it, since QProcess starts it sharing
// the benchmark's memory until it runs.
long statusKiB(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray name = QByteArray(field) + ':';
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(name))
      return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
  return -1;
}
long peakKiB() {
  return statusKiB("VmHWM");
}
// Sets the peak back to the size now, so that what was held before the
// import (opening the account set) does not count as its peak.
long resetPeakKiB() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly))
    clear.write("5");
  return statusKiB("VmRSS");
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
  if (kind == QLatin1String("template")) {
    if (!data::Session::current().openAccountSet(test::makeAccountSet(folder)))
      return 1;
    before = resetPeakKiB();
    clock.start();
    const library::ImportResult r =
        library::importTemplateFile(data::Session::current().db(), path, QStringLiteral("常用票据"));
    answer = r.imported() ? QStringLiteral("imported") : r.error;
    data::Session::current().closeAccountSet();
  } else if (kind == QLatin1String("jetvalues")) {
    before = resetPeakKiB();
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
    before = resetPeakKiB();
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
