// What the rollback journal every account set keeps costs against WAL: a
// bill's save (one transaction of one row, synced to the disk) and a 票据查询
// listing of 20,000 records. Arg 0 is the rollback journal, 1 the WAL.
#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tq::db;

namespace {

constexpr int kRows = 20000;

struct Fixture {
  tq::test::TempFolder folder;
  Database db[2];
  Fixture() {
    for (int mode = 0; mode < 2; ++mode) {
      Database &d = db[mode];
      d.create(folder.file(QStringLiteral("bench%1.P17").arg(mode)), QStringLiteral("pw"));
      if (mode == 1)
        d.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
      createTable(d, {QStringLiteral("票据查询_支票"),
                      {{QStringLiteral("ID"), columnType(JetType::Counter)},
                       {QStringLiteral("收款人"), textType(255)},
                       {QStringLiteral("金额"), columnType(JetType::Double)},
                       {QStringLiteral("日期"), columnType(JetType::DateTime)},
                       {QStringLiteral("备注"), columnType(JetType::Memo)}}});
      Transaction t(d);
      Statement insert(
          d, QStringLiteral("INSERT INTO 票据查询_支票 (收款人, 金额, 日期, 备注) VALUES (?, ?, ?, ?)"));
      for (int i = 0; i < kRows; ++i)
        insert.exec({QStringLiteral("公司%1").arg(i % 977), i * 1.25, QStringLiteral("2024-03-15"),
                     QStringLiteral("备注 %1").arg(i)});
      t.commit();
    }
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_SaveOneBill(benchmark::State &state) {
  Database &d = fixture().db[state.range(0)];
  Statement insert(
      d, QStringLiteral("INSERT INTO 票据查询_支票 (收款人, 金额, 日期, 备注) VALUES (?, ?, ?, ?)"));
  for (auto _ : state) {
    Transaction t(d);
    insert.exec({QStringLiteral("公司"), 12.5, QStringLiteral("2024-03-15"), QStringLiteral("备注")});
    if (!t.commit())
      state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveOneBill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Listing20k(benchmark::State &state) {
  Database &d = fixture().db[state.range(0)];
  for (auto _ : state) {
    const auto rows = d.select(QStringLiteral("SELECT * FROM 票据查询_支票 ORDER BY ID LIMIT ?"), {kRows});
    if (!rows || rows->size() != kRows)
      state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows->size());
  }
}
BENCHMARK(BM_Listing20k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runCoreBenchmarks(argc, argv);
}
