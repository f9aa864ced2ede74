// 删除行 in 票据管理 over 1,000,000 listed bills: 200,000 of them selected as
// the first, a middle or the last rows, or as 1,000 blocks of 200 spread
// over the listing, deleted from the working set and the grid shown again
// (the save is not part of it). Beside it, in the same iterations, the
// floor: one SQL DELETE of the same rows on the same connection, in a
// transaction rolled back untimed. ratio = median road / median floor;
// cpu_ratio the same in the main thread's own work.
#include "bench_support.h"
#include "query/frm_bill_query.h"
#include "query/query_fixture.h"

#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tq;

namespace {

constexpr int kRows = 1000000;
constexpr int kDeleted = 200000;

struct Fixture : test::QueryFixture {
  using QueryFixture::db;
  void TestBody() override {}
  ~Fixture() override {
    window.reset();
    TearDown();
  }
  Fixture() {
    SetUp();
    db().exec(QStringLiteral("INSERT INTO [票据查询_支票] (收款人,金额,日期,票据号码) WITH RECURSIVE n(i) AS "
                             "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT '公司' || (i % 49), "
                             "(i * 7919) % 100003 + 0.5, '2024-03-01', printf('%08d', i) FROM n")
                  .arg(kRows - 3));
    window = std::make_unique<query::FrmBill_Query>(QStringLiteral("票据管理 - 支票"), db());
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

enum Shape { First, Middle, Last, Spread };

// The selection blocks (first and last row as shown, from 0) of a shape.
std::vector<std::pair<int, int>> blocks(Shape shape) {
  switch (shape) {
  case First:
    return {{0, kDeleted - 1}};
  case Middle:
    return {{400000, 400000 + kDeleted - 1}};
  case Last:
    return {{kRows - kDeleted, kRows - 1}};
  case Spread:
    break;
  }
  std::vector<std::pair<int, int>> out;
  for (int b = 0; b < 1000; ++b)
    out.push_back({b * 1000, b * 1000 + 199});
  return out;
}

// One DELETE of the same rows (IDs run from 1 in the listing's order).
double floorSeconds(db::Database &db, Shape shape, int *deleted) {
  const auto bs = blocks(shape);
  db.exec(QStringLiteral("BEGIN"));
  QElapsedTimer timer;
  timer.start();
  if (shape == Spread)
    db.exec(QStringLiteral("DELETE FROM [票据查询_支票] WHERE (ID - 1) % 1000 < 200"));
  else
    db.exec(QStringLiteral("DELETE FROM [票据查询_支票] WHERE ID BETWEEN ? AND ?"),
            {bs.front().first + 1, bs.front().second + 1});
  const double s = timer.nsecsElapsed() / 1e9;
  *deleted = db.changes();
  db.exec(QStringLiteral("ROLLBACK"));
  return s;
}

void BM_DeleteRows(benchmark::State &state) {
  const auto shape = Shape(state.range(0));
  if (!theFixture)
    theFixture = std::make_unique<Fixture>();
  query::FrmBill_Query &w = *theFixture->window;
  std::vector<double> roads, floors, cpuRoads, cpuFloors;
  for (auto _ : state) {
    w.execute(QStringLiteral("取消"));
    QApplication::processEvents();
    if (w.recordCount() != kRows) {
      state.SkipWithError("the whole listing is not there");
      return;
    }
    for (const auto &[top, bottom] : blocks(shape))
      w.grid()->addSelectionBlock(top, 0, bottom, 0);
    bench::CpuTimer cpu;
    QElapsedTimer timer;
    timer.start();
    w.execute(QStringLiteral("删除行"));
    QApplication::processEvents();
    roads.push_back(timer.nsecsElapsed() / 1e9);
    cpuRoads.push_back(cpu.nsecsElapsed() / 1e9);
    state.SetIterationTime(roads.back());
    if (w.recordCount() != kRows - kDeleted) {
      state.SkipWithError("not the selected rows deleted");
      return;
    }
    int deleted = 0;
    bench::CpuTimer cpuFloor;
    floors.push_back(floorSeconds(theFixture->db(), shape, &deleted));
    cpuFloors.push_back(cpuFloor.nsecsElapsed() / 1e9);
    if (deleted != kDeleted) {
      state.SkipWithError("the floor deleted other rows");
      return;
    }
  }
  w.execute(QStringLiteral("取消"));
  state.counters["road_ms"] = 1000 * median(roads);
  state.counters["floor_ms"] = 1000 * median(floors);
  state.counters["ratio"] = median(roads) / median(floors);
  state.counters["cpu_ratio"] = median(cpuRoads) / median(cpuFloors);
}
BENCHMARK(BM_DeleteRows)
    ->ArgName("shape")
    ->Arg(First)
    ->Arg(Middle)
    ->Arg(Last)
    ->Arg(Spread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runWidgetBenchmarks(argc, argv, [] { theFixture.reset(); });
}
