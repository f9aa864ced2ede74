// Recordset speed: reading 100,000 rows at once, and writing 10,000 changed
// rows in one batch.
#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tq::db;

namespace {

// One file with a 100,000-row table shaped like a record table.
struct Fixture {
  // Members are destroyed in reverse order, so the database goes before the folder that holds its
  // file.
  tq::test::TempFolder folder;
  Database db;
  Fixture() {
    db.create(folder.file(QStringLiteral("bench.P17")), QStringLiteral("pw"));
    // BM_UpdateBatch10k addresses these columns by position through SELECT *, counting from 0, so
    // 金额 must stay at 2 and 作废 at 5.
    createTable(db, {QStringLiteral("票据查询_发票"),
                     {{QStringLiteral("ID"), columnType(JetType::Counter)},
                      {QStringLiteral("客户"), textType(255)},
                      {QStringLiteral("金额"), columnType(JetType::Double)},
                      {QStringLiteral("日期"), columnType(JetType::DateTime)},
                      {QStringLiteral("备注"), columnType(JetType::Memo)},
                      {QStringLiteral("作废"), textType(1)}}});
    // One transaction spans all the inserts; without it SQLite would commit each row separately.
    Transaction t(db);
    Statement insert(
        db,
        QStringLiteral("INSERT INTO 票据查询_发票 (客户, 金额, 日期, 备注, 作废) VALUES (?, ?, ?, ?, ?)"));
    // The remainders keep the values in range: i = 27 gives 2024-03-28 and i = 28 starts again at
    // 2024-03-01.
    for (int i = 0; i < 100000; ++i)
      insert.exec({QStringLiteral("客户%1").arg(i % 977), i * 1.25,
                   QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                   QStringLiteral("备注文字 %1").arg(i), QString()});
    t.commit();
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_OpenRecordset100k(benchmark::State &state) {
  // Fetched before the loop, so building the table on first use is not timed.
  Database &db = fixture().db;
  for (auto _ : state) {
    Recordset rs;
    rs.open(db, QStringLiteral("SELECT * FROM 票据查询_发票 ORDER BY ID"));
    if (rs.recordCount() != 100000)
      state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rs.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_OpenRecordset100k)->Unit(benchmark::kMillisecond);

void BM_UpdateBatch10k(benchmark::State &state) {
  Database &db = fixture().db;
  // Shifts the amounts between iterations of a run: row 10 gets 25.0, then 26.0.
  int round = 0;
  for (auto _ : state) {
    // Loading and editing the rows stay off the clock; updateBatch is timed, as is the destruction
    // of rs.
    state.PauseTiming();
    Recordset rs;
    rs.open(db, QStringLiteral("SELECT * FROM 票据查询_发票 ORDER BY ID"));
    // Every tenth of 100,000 rows makes the 10,000 reported as items below.
    for (int row = 0; row < 100000; row += 10) {
      rs.setValue(row, 2, row * 2.5 + round);
      rs.setValue(row, 5, QStringLiteral("√"));
    }
    ++round;
    state.ResumeTiming();
    if (!rs.updateBatch())
      state.SkipWithError("UpdateBatch failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_UpdateBatch10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runCoreBenchmarks(argc, argv);
}
