// 过滤 and 汇总 in the query window, at 10,000, 100,000 and 1,000,000 stored
// bills: all are listed, then a filter keeps one payee in 49 (about 2,000 of
// 100,000) and a summary totals their amounts. Each iteration times the
// filtered listing from the call to its grid shown and painted, and then the
// summary window's listing of SUM(金额) over the filtered records to its grid
// painted (the summary window made once beforehand, as its dialog's answer
// is). Beside them, in the same iterations, the floor: the same filtered
// SELECT stepped to its end through raw SQLite, each value read as SQLite
// holds it, and the SUM of its amounts, on the same connection. ratio =
// median (listing + summary) / median floor; filter_ratio the listing
// alone. The whole listing is made again, untimed, before each filtered
// one, so each filtered listing follows a large one. The program frees the
// rows it let go of a moment after, while the clerk looks at the listing;
// here they are freed in the untimed part, before the floor reads.
// cpu_ratio is the same in the main thread's own work (the floor runs on
// it too).
#include "bench_support.h"
#include "query/frm_bill_query.h"
#include "query/listing_release.h"
#include "query/query_fixture.h"
#include "query/summary_logic.h"

#include <QApplication>
#include <QElapsedTimer>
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
    window.reset();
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
    window = std::make_unique<query::FrmBill_Query>(QStringLiteral("票据查询 - 支票"), db());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 420);
    window->show();
    summary =
        std::make_unique<query::FrmBill_Query>(query::QueryMode::SingleSummary, QStringLiteral("支票"), db());
    summary->setAttribute(Qt::WA_DeleteOnClose, false);
    summary->resize(600, 200);
    summary->move(0, 440);
    summary->show();
    QApplication::processEvents();
  }
  int rows;
  std::unique_ptr<query::FrmBill_Query> window;
  std::unique_ptr<query::FrmBill_Query> summary;
};

std::unique_ptr<Fixture> theFixture;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The filtered rows stepped through, each value read as SQLite holds it,
// and their sum: what any program reading them has to do.
double floorSeconds(sqlite3 *db, int *rows) {
  QElapsedTimer timer;
  timer.start();
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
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
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "SELECT SUM([金额]) FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
  double sum = 0;
  if (sqlite3_step(st) == SQLITE_ROW)
    sum = sqlite3_column_double(st, 0);
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(seen);
  *rows = read;
  return timer.nsecsElapsed() / 1e9;
}

// The summary of the window's listing that the summary dialog composes
// with 金额 marked 合计, listed in the summary window.
void listSummary(query::FrmBill_Query &from, query::FrmBill_Query &summary, db::Database &db) {
  query::SummaryLogic logic(db, query::SummaryLogic::CallerTemplate{QStringLiteral("支票")});
  logic.fill({{QStringLiteral("金额"), 5, false}}, false);
  logic.setType(0, QStringLiteral("合计"));
  logic.ok(from.queryParts(), false, {});
  summary.MySum = logic.MySum;
  summary.MySumParams = logic.MySumParams;
  summary.MyGroup = logic.MyGroup;
  summary.addTable();
}

void BM_FilterAndSummary(benchmark::State &state) {
  const int n = int(state.range(0));
  if (!theFixture || theFixture->rows != n) {
    theFixture.reset();
    theFixture = std::make_unique<Fixture>(n);
  }
  query::FrmBill_Query &w = *theFixture->window;
  query::FrmBill_Query &summary = *theFixture->summary;
  std::vector<double> filtered, totals, floors, cpuTotals, cpuFloors;
  int rows = 0;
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
    listSummary(w, summary, theFixture->db());
    QApplication::processEvents();
    totals.push_back(timer.nsecsElapsed() / 1e9);
    cpuTotals.push_back(cpu.nsecsElapsed() / 1e9);
    state.SetIterationTime(totals.back());
    // The clerk's pause: the rows the listings let go of are freed, and
    // the floor reads alone.
    query::listing_release::now();
    bench::CpuTimer cpuFloor;
    floors.push_back(floorSeconds(theFixture->db().handle(), &rows));
    cpuFloors.push_back(cpuFloor.nsecsElapsed() / 1e9);
    if (w.recordCount() != rows || summary.recordCount() != 1) {
      state.SkipWithError("the filtered listing differs from the floor's");
      return;
    }
    QApplication::processEvents();
  }
  state.counters["rows"] = rows;
  state.counters["filter_ms"] = 1000 * median(filtered);
  state.counters["total_ms"] = 1000 * median(totals);
  state.counters["floor_ms"] = 1000 * median(floors);
  state.counters["filter_ratio"] = median(filtered) / median(floors);
  state.counters["ratio"] = median(totals) / median(floors);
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
BENCHMARK(BM_FilterAndSummary)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv, [] { theFixture.reset(); });
}
