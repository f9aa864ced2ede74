// What checking an account set costs, by the file's size: the check at
// open (the schema, what the login reads against its indexes, and the whole
// file by a quick check up to the size the open takes it for), a quick check
// of the whole file at any size, and the whole check a restore makes (every
// index against its table). Each beside its floor: reading the file's bytes
// once, from memory, as every check does at the least.
//
// The sets hold the shipped tables and one bill record table with an index,
// filled to 16, 60 (just below the size the open checks whole) and 256 MB,
// and for the quick check of the whole file 1 GB too. A backup is timed with
// the whole check of the copy it packs and without it.
#include "admin/account_set_backup.h"
#include "bench_support.h"
#include "data/account_set_check.h"
#include "platform/db/database.h"
#include "platform/db/schema_audit.h"
#include "support/account_set_fixture.h"
#include "support/spoiled_file.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace tq;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double secondsOf(const std::function<void()> &work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return double(clock.nsecsElapsed()) / 1e9;
}

// Every byte of the file read once, in 1 MB pieces.
void readThrough(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return;
  QByteArray piece(1 << 20, Qt::Uninitialized);
  qint64 sum = 0;
  for (qint64 n = f.read(piece.data(), piece.size()); n > 0; n = f.read(piece.data(), piece.size()))
    sum += quint8(piece[n - 1]);
  benchmark::DoNotOptimize(sum);
}

struct Set {
  test::TempFolder folder;
  QString path;
  explicit Set(qint64 megabytes) {
    path = test::makeAccountSet(folder, QStringLiteral("大.P17"));
    // Rows of about 250 bytes, the payee indexed as the query window's sorts are.
    test::runSqlOn(path,
                   QStringLiteral("PRAGMA journal_mode = DELETE;"
                                  "CREATE TABLE [票据查询_支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "收款人 TEXT COLLATE NOCASE, 金额 REAL, 摘要 TEXT);"
                                  "CREATE INDEX 收款人序 ON [票据查询_支票] (收款人);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < %1) INSERT INTO [票据查询_支票] (收款人, 金额, 摘要) "
                                  "SELECT '收款单位' || (i % 5000) || '-' || hex(randomblob(6)), i * 1.5, "
                                  "hex(randomblob(80)) FROM n;")
                       .arg(megabytes * 1024 * 1024 / 250));
  }
};

void run(benchmark::State &state, const std::function<void(db::Database &)> &check) {
  const Set set(state.range(0));
  db::Database d;
  if (!d.open(set.path, test::accountSetPassword())) {
    state.SkipWithError(d.lastError().toUtf8().constData());
    return;
  }
  readThrough(set.path); // in memory for both
  std::vector<double> checks, floors, ratios;
  for (auto _ : state) {
    checks.push_back(secondsOf([&] { check(d); }));
    floors.push_back(secondsOf([&] { readThrough(set.path); }));
    ratios.push_back(checks.back() / floors.back());
  }
  const double c = median(checks), f = median(floors);
  state.counters["MB"] = double(QFileInfo(set.path).size()) / (1 << 20);
  state.counters["check_ms"] = 1000 * c;
  state.counters["floor_ms"] = 1000 * f;
  state.counters["ratio"] = c / f;
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void atOpen(benchmark::State &state) {
  run(state, [](db::Database &d) {
    benchmark::DoNotOptimize(data::accountSetTrouble(d, data::AccountSetCheck::AtOpen));
  });
}
void quickWhole(benchmark::State &state) {
  run(state, [](db::Database &d) { benchmark::DoNotOptimize(db::fileProblems(d, db::FileCheck::Quick)); });
}
void restoreWhole(benchmark::State &state) {
  run(state, [](db::Database &d) {
    benchmark::DoNotOptimize(data::accountSetTrouble(d, data::AccountSetCheck::Whole));
  });
}

void backupChecked(benchmark::State &state) {
  const test::TempFolder out;
  run(state, [&out](db::Database &d) {
    QString error, damage;
    benchmark::DoNotOptimize(admin::writeBackup(d, out.file(QStringLiteral("b.B17")), &error, &damage));
  });
}
void backupUnchecked(benchmark::State &state) {
  const test::TempFolder out;
  run(state, [&out](db::Database &d) {
    QString error;
    benchmark::DoNotOptimize(admin::writeBackup(d, out.file(QStringLiteral("b.B17")), &error));
  });
}

BENCHMARK(atOpen)->Arg(16)->Arg(60)->Arg(256)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(quickWhole)->Arg(16)->Arg(60)->Arg(256)->Arg(1024)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(restoreWhole)->Arg(16)->Arg(60)->Arg(256)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(backupChecked)->Arg(60)->Arg(256)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(backupUnchecked)->Arg(60)->Arg(256)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runCoreBenchmarks(argc, argv);
}
