// What ending a transaction costs in each journal SQLite offers an account
// set, by the wall clock (the clerk's wait, fsyncs included) and by this
// thread's processor time: the rollback journal the program keeps (DELETE:
// the journal is made, synced and deleted at each save), the same journal
// kept as an empty file (TRUNCATE) or with its header zeroed (PERSIST), and
// the write-ahead log (WAL). Measured: a 30-element bill's 保存 as the bill
// form writes it (the record table's columns read, one transaction of one
// row of 30 values, committed and synced), alone and 1,000 in a row, and a
// 票据查询 listing of 20,000 records. Arg: 0 DELETE, 1 TRUNCATE, 2 PERSIST,
// 3 WAL (the listing); the saves take turns in all four.
// The files lie in the temporary folder, on the disk the bench runs on.
// Also what the mark of each save costs (BM_SaveMark), and what the checks before an open cost: whether a
// journal beside the set is its own, and the use lock on a local disk and through an overlay.
#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/journal_owner.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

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

// One save in each journal in turn, the first journal of each round the
// next one along, so that a disk that others keep busy weighs on all four
// alike: `rounds` rounds. Counters: each journal's wall and processor
// milliseconds a save, and both over WAL's.
void savesInEachJournal(benchmark::State &state, int rounds) {
  Fixture &f = fixture();
  double wall[4] = {}, cpu[4] = {};
  int n = 0, saves = 0;
  for (auto _ : state)
    for (int r = 0; r < rounds; ++r, ++saves)
      for (int k = 0; k < 4; ++k) {
        const int mode = (r + k) % 4;
        tq::bench::CpuTimer c;
        QElapsedTimer w;
        w.start();
        if (!saveBill(f.db[mode], f.insertSql, n++)) {
          state.SkipWithError("save failed");
          return;
        }
        wall[mode] += w.nsecsElapsed() / 1e6;
        cpu[mode] += c.nsecsElapsed() / 1e6;
      }
  for (int mode = 0; mode < 4; ++mode) {
    const std::string m = kModes[mode];
    state.counters[m + "_wall_ms"] = wall[mode] / saves;
    state.counters[m + "_cpu_ms"] = cpu[mode] / saves;
    if (mode != kWal) {
      state.counters[m + "_wall_over_wal_ms"] = (wall[mode] - wall[kWal]) / saves;
      state.counters[m + "_cpu_over_wal_ms"] = (cpu[mode] - cpu[kWal]) / saves;
    }
  }
}

// One save at a time, as many rounds as the bench takes.
void BM_SaveOneBill(benchmark::State &state) {
  savesInEachJournal(state, 1);
}
BENCHMARK(BM_SaveOneBill)->Unit(benchmark::kMillisecond);

// 1,000 saves one after the other in each journal, as a clerk entering a
// day's bills (the four journals' saves taking turns): a save's figures are
// also the seconds of all 1,000.
void BM_ThousandSaves(benchmark::State &state) {
  savesInEachJournal(state, 1000);
}
BENCHMARK(BM_ThousandSaves)->Iterations(1)->Unit(benchmark::kSecond);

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

// Arg 0: no journal beside the set; 1: its own hot journal of a save of
// every row stopped midway (read whole by the check).
void BM_JournalOwnerCheck(benchmark::State &state) {
  static tq::test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("own%1.P17").arg(state.range(0)));
  if (!QFile::exists(path)) {
    QFile::copy(fixture().db[0].path(), path);
    if (state.range(0) == 1) {
      const QByteArray file = QFile::encodeName(path);
      if (const pid_t pid = ::fork(); pid == 0) {
        sqlite3 *h = nullptr;
        sqlite3_open(file.constData(), &h);
        sqlite3_exec(h,
                     "PRAGMA cache_size = 2; BEGIN; CREATE TABLE x (a); UPDATE 票据查询_支票 SET 备注 = 'x';",
                     nullptr, nullptr, nullptr);
        ::_exit(0);
      } else {
        ::waitpid(pid, nullptr, 0);
      }
    }
  }
  state.counters["journal_KiB"] = double(QFileInfo(path + QStringLiteral("-journal")).size()) / 1024;
  for (auto _ : state)
    if (!tq::db::strangeJournalTrouble(path).isEmpty())
      state.SkipWithError("own journal refused");
}
BENCHMARK(BM_JournalOwnerCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arg 0: a set on the local disk; 1: the same through an overlay's merged
// folder (root only: the upper file is found and locked too).
void BM_UseLockShared(benchmark::State &state) {
  static tq::test::TempFolder folder;
  static std::optional<tq::test::OverlayMount> overlay;
  const QString upper = folder.file(QStringLiteral("upper")), merged = folder.file(QStringLiteral("merged"));
  if (!QFile::exists(upper + QStringLiteral("/set.P17"))) {
    QDir().mkpath(upper);
    QFile::copy(fixture().db[0].path(), upper + QStringLiteral("/set.P17"));
  }
  if (state.range(0) == 1 && !overlay) {
    overlay.emplace(upper, merged);
    if (!overlay->why().isEmpty()) {
      state.SkipWithError(overlay->why().toStdString().c_str());
      return;
    }
  }
  const QString path = (state.range(0) == 1 ? merged : upper) + QStringLiteral("/set.P17");
  for (auto _ : state) {
    tq::db::FileUseLock lock;
    if (!lock.lock(path, tq::db::FileUseLock::Shared))
      state.SkipWithError(lock.error().toStdString().c_str());
  }
}
BENCHMARK(BM_UseLockShared)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the mark of each save costs: one row of a 30-element bill saved in
// its own transaction and committed: by the program (Arg 0: the mark given
// inside the transaction), and on the same connection by SQLite's calls
// alone with the mark (Arg 1) and without it (Arg 2). Args 3 to 5 the same
// with SQLite's syncs off, where the mark's own work is not hidden by the
// disk's.
void BM_SaveMark(benchmark::State &state) {
  static tq::test::TempFolder folder;
  static Database d;
  static QString sql;
  if (!d.isOpen()) {
    d.create(folder.file(QStringLiteral("mark.P17")), QStringLiteral("pw"));
    QStringList names, marks;
    for (int e = 0; e < kElements; ++e) {
      names << QStringLiteral("c%1 TEXT").arg(e);
      marks << QStringLiteral("?");
    }
    d.exec(QStringLiteral("CREATE TABLE bill (id INTEGER PRIMARY KEY, %1)").arg(names.join(u',')));
    sql = QStringLiteral("INSERT INTO bill VALUES (NULL, %1)").arg(marks.join(u','));
  }
  const int how = int(state.range(0) % 3);
  d.exec(state.range(0) >= 3 ? QStringLiteral("PRAGMA synchronous = OFF")
                             : QStringLiteral("PRAGMA synchronous = FULL"));
  QVariantList values;
  for (int e = 0; e < kElements; ++e)
    values << QStringLiteral("值%1").arg(e);
  Statement insert(d, sql);
  sqlite3 *h = d.handle();
  sqlite3_stmt *raw = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_prepare_v2(h, utf8.constData(), -1, &raw, nullptr);
  for (int e = 0; e < kElements; ++e)
    sqlite3_bind_text(raw, e + 1, "值", -1, SQLITE_STATIC);
  tq::bench::CpuTimer cpu;
  qint64 cpuNs = 0;
  for (auto _ : state) {
    cpu.start();
    bool ok;
    if (how == 0) {
      Transaction t(d);
      ok = insert.exec(values) && t.commit();
    } else {
      ok = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
           (how == 2 || markSave(h) == SQLITE_OK) && sqlite3_step(raw) == SQLITE_DONE &&
           sqlite3_reset(raw) == SQLITE_OK && (how == 2 || confirmSaveMark(h) == SQLITE_OK) &&
           sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    cpuNs += cpu.nsecsElapsed();
    if (!ok)
      state.SkipWithError("save failed");
  }
  sqlite3_finalize(raw);
  state.counters["cpu_us"] = benchmark::Counter(double(cpuNs) / 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveMark)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runCoreBenchmarks(argc, argv);
}
