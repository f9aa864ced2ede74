// What the rollback journal every account set keeps costs against WAL: a
// bill's save (one transaction of one row, synced to the disk) and a 票据查询
// listing of 20,000 records. Arg 0 is the rollback journal, 1 the WAL.
// Also what the checks before an open cost: whether a journal beside the
// set is its own, and the use lock on a local disk and through an overlay.
#include "bench_support.h"
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/journal_owner.h"
#include "platform/db/schema.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace

int main(int argc, char **argv) {
  return tq::bench::runCoreBenchmarks(argc, argv);
}
