// 过滤 in the query window: 100,000 stored bills are listed, then a filter
// keeps about 2,000 of them. Each iteration times the filtered listing from
// the call to its grid shown and painted, beside a floor done in the same
// iterations: the same filtered SELECT read to its end through raw SQLite
// plus the SUM of its amounts. ratio = median listing / median floor. The
// whole listing is made again, untimed, before each filtered one, so each
// filtered listing follows a large one. cpu_ratio is the same in the
// main thread's own work.
#include "bench_support.h"
#include "query/frm_bill_query.h"
#include "query/query_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tq;

namespace {

constexpr int kRows = 100000;
constexpr int kKinds = 49; // one payee in 49: about 2,000 bills

struct Fixture : test::QueryFixture {
  using QueryFixture::db;
  void TestBody() override {}
  ~Fixture() override {
    window.reset();
    TearDown();
  }
  Fixture() {
    SetUp();
    db().exec(
        QStringLiteral("INSERT INTO [票据查询_支票] (收款人,金额,日期,票据号码) WITH RECURSIVE n(i) AS "
                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT '公司' || (i % %2), "
                       "(i * 7919) % 100003 + 0.5, '2024-03-01', printf('%08d', i) FROM n")
            .arg(kRows - 3)
            .arg(kKinds));
    window = std::make_unique<query::FrmBill_Query>(QStringLiteral("票据查询 - 支票"), db());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 420);
    window->show();
    QApplication::processEvents();
  }
  std::unique_ptr<query::FrmBill_Query> window;
};

std::unique_ptr<Fixture> theFixture;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The filtered rows read as values, and their sum.
double floorSeconds(sqlite3 *db, int *rows) {
  QElapsedTimer timer;
  timer.start();
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
  std::vector<QVariantList> read;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QVariantList row;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
      switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER:
        row << qint64(sqlite3_column_int64(st, c));
        break;
      case SQLITE_FLOAT:
        row << sqlite3_column_double(st, c);
        break;
      case SQLITE_NULL:
        row << QVariant();
        break;
      default:
        row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
      }
    read.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "SELECT SUM([金额]) FROM [票据查询_支票] WHERE [收款人] = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "公司5", -1, SQLITE_STATIC);
  double sum = 0;
  if (sqlite3_step(st) == SQLITE_ROW)
    sum = sqlite3_column_double(st, 0);
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(sum);
  *rows = int(read.size());
  const double s = timer.nsecsElapsed() / 1e9;
  return s;
}

void BM_FilterAfterWholeListing(benchmark::State &state) {
  if (!theFixture)
    theFixture = std::make_unique<Fixture>();
  query::FrmBill_Query &w = *theFixture->window;
  std::vector<double> filtered, floors, cpuFiltered, cpuFloors;
  int rows = 0;
  for (auto _ : state) {
    w.setFilter({});
    w.addTable();
    QApplication::processEvents();
    if (w.recordCount() != kRows) {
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
    cpuFiltered.push_back(cpu.nsecsElapsed() / 1e9);
    state.SetIterationTime(filtered.back());
    bench::CpuTimer cpuFloor;
    floors.push_back(floorSeconds(theFixture->db().handle(), &rows));
    cpuFloors.push_back(cpuFloor.nsecsElapsed() / 1e9);
    if (w.recordCount() != rows) {
      state.SkipWithError("the filtered listing differs from the floor's");
      return;
    }
    // What was left to free goes before the next whole listing is timed.
    QApplication::processEvents();
  }
  state.counters["rows"] = rows;
  state.counters["filter_ms"] = 1000 * median(filtered);
  state.counters["floor_ms"] = 1000 * median(floors);
  state.counters["ratio"] = median(filtered) / median(floors);
  // The same in this thread's own work: on a busy machine the wall clock
  // also counts the time other programs hold the processor.
  state.counters["cpu_ratio"] = median(cpuFiltered) / median(cpuFloors);
  // The spread: each iteration's listing over the floor read beside it.
  std::vector<double> ratios;
  for (size_t i = 0; i < cpuFiltered.size() && i < cpuFloors.size(); ++i)
    ratios.push_back(cpuFiltered[i] / cpuFloors[i]);
  if (!ratios.empty()) {
    state.counters["cpu_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  }
}
BENCHMARK(BM_FilterAfterWholeListing)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv, [] { theFixture.reset(); });
}
