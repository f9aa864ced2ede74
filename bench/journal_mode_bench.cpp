// What ending a transaction costs in each journal SQLite offers an account
// set, by the wall clock (the clerk's wait, fsyncs included) and by this
// thread's processor time: the rollback journal the program keeps (DELETE:
// the journal is made, synced and deleted at each save), the same journal
// kept as an empty file (TRUNCATE) or with its header zeroed (PERSIST), and
// the write-ahead log (WAL). Measured: a 30-element bill's 保存 as the bill
// form writes it (the record table's columns read, one transaction of one
// row of 30 values, committed and synced), alone and 1,000 in a row, and a
// 票据查询 listing of 20,000 records. Arg: 0 DELETE, 1 TRUNCATE, 2 PERSIST,
// 3 WAL. Counters: wall_ms and cpu_ms a save, and both over WAL's in the
// same run (wall_over_wal_ms, cpu_over_wal_ms; WAL's own rows run first).
// The files lie in the temporary folder, on the disk the bench runs on.
#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <map>

using namespace tq::db;

namespace {

constexpr int kRows = 20000;
constexpr int kElements = 30;
const char *const kModes[] = {"DELETE", "TRUNCATE", "PERSIST", "WAL"};
constexpr int kWal = 3;
const QString kTable = QStringLiteral("票据查询_三十项");

struct Fixture {
  tq::test::TempFolder folder;
  Database db[4];
  QString insertSql;
  Fixture() {
    // The bill's record table: its key, its number, the four statuses and
    // one column for each element, of the kinds a bill holds.
    QList<ColumnDef> columns{{QStringLiteral("ID"), columnType(JetType::Counter)},
                             {QStringLiteral("票据号码"), textType(50)}};
    for (const char *status : {"出票", "报销", "核销", "作废"})
      columns << ColumnDef{QString::fromUtf8(status), textType(2)};
    QStringList names, marks;
    for (int e = 0; e < kElements; ++e) {
      const QString name = QStringLiteral("项%1").arg(e);
      columns << ColumnDef{name, e % 3 == 1   ? columnType(JetType::Double)
                                 : e % 3 == 2 ? columnType(JetType::DateTime)
                                              : textType(255)};
      names << quoteName(name);
      marks << QStringLiteral("?");
    }
    insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoteName(kTable), names.join(u','), marks.join(u','));
    for (int mode = 0; mode < 4; ++mode) {
      Database &d = db[mode];
      d.create(folder.file(QStringLiteral("bench%1.P17").arg(mode)), QStringLiteral("pw"));
      d.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(QString::fromLatin1(kModes[mode])));
      createTable(d, {QStringLiteral("票据查询_支票"),
                      {{QStringLiteral("ID"), columnType(JetType::Counter)},
                       {QStringLiteral("收款人"), textType(255)},
                       {QStringLiteral("金额"), columnType(JetType::Double)},
                       {QStringLiteral("日期"), columnType(JetType::DateTime)},
                       {QStringLiteral("备注"), columnType(JetType::Memo)}}});
      createTable(d, {kTable, columns});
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

QVariantList billValues(int n) {
  QVariantList v;
  for (int e = 0; e < kElements; ++e)
    v << (e % 3 == 1   ? QVariant(n * 1.25 + e)
          : e % 3 == 2 ? QVariant(QStringLiteral("2024-03-15"))
                       : QVariant(QStringLiteral("第%1张的第%2项").arg(n).arg(e)));
  return v;
}

// One 保存 of a new bill, as the bill form's save writes it.
bool saveBill(Database &d, const QString &insertSql, int n) {
  if (columns(d, kTable).isEmpty())
    return false;
  Transaction t(d);
  return t.isActive() && d.exec(insertSql, billValues(n)) && t.commit();
}

// Per save, wall and processor time, by mode; WAL's rows run first.
std::map<std::pair<std::string, int>, std::pair<double, double>> perSave;

void report(benchmark::State &state, const std::string &name, double wallMs, double cpuMs) {
  const int mode = int(state.range(0));
  perSave[{name, mode}] = {wallMs, cpuMs};
  state.SetLabel(kModes[mode]);
  state.counters["wall_ms"] = wallMs;
  state.counters["cpu_ms"] = cpuMs;
  if (const auto wal = perSave.find({name, kWal}); wal != perSave.end() && mode != kWal) {
    state.counters["wall_over_wal_ms"] = wallMs - wal->second.first;
    state.counters["cpu_over_wal_ms"] = cpuMs - wal->second.second;
    state.counters["wall_x_wal"] = wallMs / wal->second.first;
  }
}

void BM_SaveOneBill(benchmark::State &state) {
  Fixture &f = fixture();
  Database &d = f.db[state.range(0)];
  double wall = 0, cpu = 0;
  int n = 0;
  for (auto _ : state) {
    tq::bench::CpuTimer c;
    QElapsedTimer w;
    w.start();
    if (!saveBill(d, f.insertSql, n++))
      state.SkipWithError("save failed");
    wall += w.nsecsElapsed() / 1e6;
    cpu += c.nsecsElapsed() / 1e6;
  }
  report(state, "one", wall / n, cpu / n);
}
BENCHMARK(BM_SaveOneBill)->Arg(3)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 1,000 saves one after the other, as a clerk entering a day's bills;
// counters per save.
void BM_ThousandSaves(benchmark::State &state) {
  Fixture &f = fixture();
  Database &d = f.db[state.range(0)];
  double wall = 0, cpu = 0;
  int runs = 0;
  for (auto _ : state) {
    tq::bench::CpuTimer c;
    QElapsedTimer w;
    w.start();
    for (int i = 0; i < 1000; ++i)
      if (!saveBill(d, f.insertSql, i)) {
        state.SkipWithError("save failed");
        return;
      }
    wall += w.nsecsElapsed() / 1e6;
    cpu += c.nsecsElapsed() / 1e6;
    ++runs;
  }
  state.counters["wall_s_all"] = wall / runs / 1000;
  report(state, "thousand", wall / runs / 1000, cpu / runs / 1000);
}
BENCHMARK(BM_ThousandSaves)->Arg(3)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Listing20k(benchmark::State &state) {
  Database &d = fixture().db[state.range(0)];
  for (auto _ : state) {
    const auto rows = d.select(QStringLiteral("SELECT * FROM 票据查询_支票 ORDER BY ID LIMIT ?"), {kRows});
    if (!rows || rows->size() != kRows)
      state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows->size());
  }
  state.SetLabel(kModes[state.range(0)]);
}
BENCHMARK(BM_Listing20k)->Arg(3)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runCoreBenchmarks(argc, argv);
}
