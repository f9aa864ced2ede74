// 过滤 and 汇总 in the query window as a clerk does them, at 10,000, 100,000
// and 1,000,000 stored bills: all are listed, then a filter keeps one payee
// in 49 (about 2,000 of 100,000) and a summary totals their amounts. Each
// iteration times the filtered listing from the call to its grid shown and
// painted, and then the summary: a new 单票汇总 window opened through the
// program's window opener, as the summary dialog's answer opens one, with
// its listing of SUM(金额) over the filtered records, to its grid painted.
// Beside them, in the same iterations, two floors: raw, the same filtered
// SELECT stepped to its end through raw SQLite, each value read as SQLite
// holds it, and the SUM of its amounts, on the same connection; and a plain
// Qt peer, the same rows read through raw SQLite into a QStandardItemModel
// shown in a QTableView and the sum shown in a QTableView of a new window,
// both painted. ratio = median (listing + summary) / median raw floor;
// peer_ratio the same over the peer; filter_ratio the listing alone;
// opened_ms the time to the summary window opened, before it is painted;
// held the summaries that read the listed records from the rows the
// listing holds (nothing was written between the listing and the summary,
// so the summary need not read the table again). The whole listing is made again, untimed, before
// each filtered one, so each filtered listing follows a large one. The program frees the rows it let
// go of a moment after, while the clerk looks at the listing; here they are
// freed in the untimed part, before the floors read, and the summary window
// is closed there too. cpu_ratio is the same as ratio in the main thread's
// own work (the floors run on it too).
#include "bench_support.h"
#include "query/frm_bill_query.h"
#include "query/listing_release.h"
#include "query/query_fixture.h"
#include "query/query_windows.h"
#include "query/summary_logic.h"

#include "data/opener.h"
#include "platform/controls/skin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tq;

namespace {

constexpr int kKinds = 49; // one payee in 49: about 2,000 bills of 100,000

struct Fixture : test::QueryFixture {
  using QueryFixture::db;
  void TestBody() override {}
  ~Fixture() override {
    delete area;
    TearDown();
  }
  explicit Fixture(int rows) : rows(rows) {
    SetUp();
    db().exec(
        QStringLiteral("INSERT INTO [票据查询_支票] (收款人,金额,日期,票据号码) WITH RECURSIVE n(i) AS "
                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT '公司' || (i % %2), "
                       "(i * 7919) % 100003 + 0.5, '2024-03-01', printf('%08d', i) FROM n")
            .arg(rows - 3)
            .arg(kKinds));
    // In the program's skin (style, palette and style sheet, the peer's
    // windows in it too) and a main window's area, as the program shows
    // its windows.
    Skin::apply(*qApp);
    main.setCentralWidget(area);
    main.resize(1000, 700);
    main.show();
    window = new query::FrmBill_Query(QStringLiteral("票据查询 - 支票"), db());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    area->addSubWindow(window)->showMaximized();
    peer.resize(1000, 420);
    peer.setModel(&peerRows);
    peer.show();
    QApplication::processEvents();
  }
  int rows;
  QMainWindow main;
  QMdiArea *area = new QMdiArea;
  query::FrmBill_Query *window = nullptr;
  QStandardItemModel peerRows;
  QTableView peer;
};

std::unique_ptr<Fixture> theFixture;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Steps the statement to its end, each value read as SQLite holds it: what
// any program reading the rows has to do. The rows read.
int readEveryValue(sqlite3_stmt *st) {
  int read = 0;
  qint64 seen = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
      switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER:
        seen += sqlite3_column_int64(st, c);
        break;
      case SQLITE_FLOAT:
        seen += qint64(sqlite3_column_double(st, c));
        break;
      case SQLITE_NULL:
        break;
      default:
        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        seen += sqlite3_column_bytes(st, c);
      }
    ++read;
  }
  benchmark::DoNotOptimize(seen);
  return read;
}

// The filtered rows stepped through, each value read, and their sum.
double floorSeconds(sqlite3 *db, int *rows) {
  QElapsedTimer timer;
  timer.start();
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
  const int read = readEveryValue(st);
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "SELECT SUM([金额]) FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
  double sum = 0;
  if (sqlite3_step(st) == SQLITE_ROW)
    sum = sqlite3_column_double(st, 0);
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(sum);
  *rows = read;
  return timer.nsecsElapsed() / 1e9;
}

// The summary the summary dialog composes with 金额 marked 合计, opened as
// its answer opens it: a new 单票汇总 window through the window opener, over
// the listed records when they stand as listed.
query::FrmBill_Query *openSummary(query::FrmBill_Query &from, db::Database &db) {
  query::SummaryLogic logic(db, query::SummaryLogic::CallerTemplate{QStringLiteral("支票")});
  logic.fill({{QStringLiteral("金额"), 5, false}}, false);
  logic.setType(0, QStringLiteral("合计"));
  const auto listed = from.listedParts();
  logic.ok(from.queryParts(), false, {}, listed ? std::optional(listed->parts) : std::nullopt,
           listed ? listed->heldParts : std::nullopt);
  from.openSummaryWindow(logic.answer(), listed);
  auto *q = qobject_cast<query::FrmBill_Query *>(theFixture->area->activeSubWindow()->widget());
  return q && q != &from ? q : nullptr;
}

// The plain Qt peer: the filtered rows into the model of a shown QTableView,
// and their sum in a QTableView of a new window, both painted.
double peerSeconds(sqlite3 *db, QStandardItemModel &rows, int *read) {
  QElapsedTimer timer;
  timer.start();
  rows.clear();
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
  const int n = sqlite3_column_count(st);
  rows.setColumnCount(n);
  QList<QList<QStandardItem *>> all;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QList<QStandardItem *> row;
    for (int c = 0; c < n; ++c) {
      auto *item = new QStandardItem;
      switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER:
        item->setData(sqlite3_column_int64(st, c), Qt::DisplayRole);
        break;
      case SQLITE_FLOAT:
        item->setData(sqlite3_column_double(st, c), Qt::DisplayRole);
        break;
      case SQLITE_NULL:
        break;
      default:
        item->setData(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                        sqlite3_column_bytes(st, c)),
                      Qt::DisplayRole);
      }
      row << item;
    }
    all << row;
  }
  sqlite3_finalize(st);
  for (auto &row : all)
    rows.appendRow(row);
  QApplication::processEvents();
  sqlite3_prepare_v2(db, "SELECT SUM([金额]) FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
  QStandardItemModel sum(1, 1);
  if (sqlite3_step(st) == SQLITE_ROW)
    sum.setData(sum.index(0, 0), sqlite3_column_double(st, 0));
  sqlite3_finalize(st);
  QWidget window;
  window.resize(600, 200);
  auto *view = new QTableView(&window);
  view->setModel(&sum);
  view->resize(600, 200);
  window.show();
  QApplication::processEvents();
  const double s = timer.nsecsElapsed() / 1e9;
  *read = rows.rowCount();
  return s;
}

void BM_FilterAndSummary(benchmark::State &state) {
  const int n = int(state.range(0));
  if (!theFixture || theFixture->rows != n) {
    theFixture.reset();
    theFixture = std::make_unique<Fixture>(n);
  }
  query::registerQueryWindows();
  query::FrmBill_Query &w = *theFixture->window;
  std::vector<double> opened, filtered, totals, floors, peers, cpuTotals, cpuFloors;
  int rows = 0, readHeld = 0;
  for (auto _ : state) {
    w.setFilter({});
    w.addTable();
    QApplication::processEvents();
    if (w.recordCount() != n) {
      state.SkipWithError("the whole listing is not there");
      return;
    }
    bench::CpuTimer cpu;
    QElapsedTimer timer;
    timer.start();
    w.setFilter({{"AND", "收款人", "=", QStringLiteral("公司5")}});
    w.addTable();
    QApplication::processEvents();
    filtered.push_back(timer.nsecsElapsed() / 1e9);
    QPointer<query::FrmBill_Query> summary = openSummary(w, theFixture->db());
    opened.push_back(timer.nsecsElapsed() / 1e9);
    QApplication::processEvents();
    totals.push_back(timer.nsecsElapsed() / 1e9);
    cpuTotals.push_back(cpu.nsecsElapsed() / 1e9);
    state.SetIterationTime(totals.back());
    if (!summary || summary->recordCount() != 1) {
      state.SkipWithError("no summary window with its one row");
      return;
    }
    if (summary->recordset().rowsScanned() == 0 && summary->ranSql().contains(QStringLiteral("tq_held_")))
      ++readHeld;
    // The clerk's pause: the summary window is closed, the rows the
    // listings let go of are freed, and the floors read alone.
    summary->parentWidget()->close();
    QApplication::processEvents();
    query::listing_release::now();
    bench::CpuTimer cpuFloor;
    floors.push_back(floorSeconds(theFixture->db().handle(), &rows));
    cpuFloors.push_back(cpuFloor.nsecsElapsed() / 1e9);
    int peerRows = 0;
    peers.push_back(peerSeconds(theFixture->db().handle(), theFixture->peerRows, &peerRows));
    if (w.recordCount() != rows || peerRows != rows) {
      state.SkipWithError("the filtered listing differs from the floor's");
      return;
    }
    QApplication::processEvents();
  }
  state.counters["rows"] = rows;
  // The summaries that read the listed records from memory, not the file.
  state.counters["held"] = readHeld;
  state.counters["filter_ms"] = 1000 * median(filtered);
  state.counters["opened_ms"] = 1000 * median(opened);
  state.counters["total_ms"] = 1000 * median(totals);
  state.counters["floor_ms"] = 1000 * median(floors);
  state.counters["peer_ms"] = 1000 * median(peers);
  state.counters["filter_ratio"] = median(filtered) / median(floors);
  state.counters["ratio"] = median(totals) / median(floors);
  state.counters["peer_ratio"] = median(totals) / median(peers);
  // The same in this thread's own work: on a busy machine the wall clock
  // also counts the time other programs hold the processor.
  state.counters["cpu_ratio"] = median(cpuTotals) / median(cpuFloors);
  // The spread: each iteration's road over the floor read beside it.
  std::vector<double> ratios;
  for (size_t i = 0; i < totals.size() && i < floors.size(); ++i)
    ratios.push_back(totals[i] / floors[i]);
  if (!ratios.empty()) {
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  }
}
// Opening 票据查询 from the main page, as a clerk does, to its listing of
// every record painted: the window is made anew each time (the one opened
// before is closed in the untimed part). Beside it, in the same
// iterations, the floor: every record stepped through raw SQLite, each
// value read as SQLite holds it. ratio = median road / median floor.
double wholeScanSeconds(sqlite3 *db) {
  QElapsedTimer timer;
  timer.start();
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM [票据查询_支票]", -1, &st, nullptr);
  readEveryValue(st);
  sqlite3_finalize(st);
  return timer.nsecsElapsed() / 1e9;
}

void BM_OpenQueryWindow(benchmark::State &state) {
  const int n = int(state.range(0));
  if (!theFixture || theFixture->rows != n) {
    theFixture.reset();
    theFixture = std::make_unique<Fixture>(n);
  }
  query::registerQueryWindows();
  data::OpenRequest r = data::OpenRequest::forTemplate(query::FrmBill_Query::windowName(),
                                                       QStringLiteral("票据查询"), QStringLiteral("支票"));
  r.parent = &theFixture->main;
  std::vector<double> roads, floors;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    data::Opener::instance().open(r);
    QApplication::processEvents();
    roads.push_back(timer.nsecsElapsed() / 1e9);
    state.SetIterationTime(roads.back());
    QMdiSubWindow *sub = theFixture->area->activeSubWindow();
    auto *q = sub ? qobject_cast<query::FrmBill_Query *>(sub->widget()) : nullptr;
    if (!q || q == theFixture->window || q->recordCount() != n) {
      state.SkipWithError("no new 票据查询 window with every record");
      return;
    }
    sub->close();
    QApplication::processEvents();
    query::listing_release::now();
    floors.push_back(wholeScanSeconds(theFixture->db().handle()));
  }
  state.counters["road_ms"] = 1000 * median(roads);
  state.counters["floor_ms"] = 1000 * median(floors);
  state.counters["ratio"] = median(roads) / median(floors);
}
BENCHMARK(BM_OpenQueryWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

BENCHMARK(BM_FilterAndSummary)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  // The program's own folder, with the pictures its windows show.
  if (qEnvironmentVariableIsEmpty("TQ_PROGRAM_DIR"))
    qputenv("TQ_PROGRAM_DIR", TQ_PROGRAM_FOLDER);
  return tq::bench::runWidgetBenchmarks(argc, argv, [] { theFixture.reset(); });
}
