// The process's memory peak (VmHWM above the resident size just before) of
// the big jobs on an account set, by the set's size: a save of every row in
// one transaction ("save_MB"), a backup ("backup_MB") and a compaction
// ("compact_MB"), each in a fresh child process. The peers, in the same
// run: the same save with spilling switched off as a multiple of 256 does
// ("save_unspilled_MB"), and a whole-file snapshot in memory as a backup
// used to take ("snapshot_MB"). Bounded jobs stay flat as the set grows;
// the peers grow with it. Sizes 64 and 256 MB; 1 GB with TQ_BENCH_LONG=1.
#include "bench_support.h"
#include "continuous_fixture.h"

#include "admin/account_set_backup.h"
#include "platform/db/database.h"
#include "platform/db/database_copy.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace tq;

namespace {

const QString kPassword = QStringLiteral("46093827c");

// A set of `mb` megabytes: rows of 4000 bytes, half of them random.
QString makeSet(const QTemporaryDir &dir, int mb) {
  const QString path = dir.filePath(QStringLiteral("账套.P17"));
  db::Database d;
  if (!d.create(path, kPassword) ||
      !d.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, b BLOB)")) ||
      !d.exec(QStringLiteral("INSERT INTO t (n, b) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                             "FROM c WHERE i < %1) SELECT i, randomblob(2000) || zeroblob(2000) FROM c")
                  .arg(qint64(mb) * 256)))
    return {};
  return path;
}

// The peak of `job` on the set at `path`, opened in a child process before
// the peak is reset (the password check's own memory is not the job's), in
// MB; -1 when it failed.
double childPeak(const QString &path, const std::function<bool(db::Database &)> &job) {
  int pipe[2];
  if (::pipe(pipe) != 0)
    return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe[0]);
    db::Database d;
    const bool opened = d.open(path, kPassword);
    std::int64_t before = 0;
    bench::resetPeak(&before);
    const bool ok = opened && job(d);
    const double mb = ok ? double(bench::statusKb("VmHWM:") - before) / 1024 : -1;
    (void)!::write(pipe[1], &mb, sizeof mb);
    ::_exit(0);
  }
  ::close(pipe[1]);
  double mb = -1;
  if (::read(pipe[0], &mb, sizeof mb) != sizeof mb)
    mb = -1;
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return mb;
}

bool saveEveryRow(db::Database &d, bool unspilled) {
  if (unspilled && !d.exec(QStringLiteral("PRAGMA cache_spill = 16384")))
    return false;
  db::Transaction t(d);
  return d.exec(QStringLiteral("UPDATE t SET n = n + 1")) && t.commit();
}

void BM_SetMemory(benchmark::State &state) {
  const int mb = int(state.range(0));
  QTemporaryDir dir;
  const QString path = makeSet(dir, mb);
  if (path.isEmpty()) {
    state.SkipWithError("no set");
    return;
  }
  double save = 0, unspilled = 0, backup = 0, snapshot = 0, compact = 0;
  for (auto _ : state) {
    save = childPeak(path, [](db::Database &d) { return saveEveryRow(d, false); });
    unspilled = childPeak(path, [](db::Database &d) { return saveEveryRow(d, true); });
    backup = childPeak(path, [&](db::Database &d) {
      QString error;
      return admin::writeBackup(d, dir.filePath(QStringLiteral("备份.B17")), &error);
    });
    snapshot = childPeak(path, [](db::Database &d) {
      QString error;
      return db::withSnapshot(d, [](const char *, qint64) { return true; }, &error);
    });
    compact = childPeak(path, [](db::Database &d) { return d.compact(); });
  }
  state.counters["set_MB"] = mb;
  state.counters["save_MB"] = save;
  state.counters["save_unspilled_MB"] = unspilled;
  state.counters["backup_MB"] = backup;
  state.counters["snapshot_MB"] = snapshot;
  state.counters["compact_MB"] = compact;
}

void sizes(benchmark::internal::Benchmark *b) {
  b->Arg(64)->Arg(256);
  if (qEnvironmentVariableIntValue("TQ_BENCH_LONG") == 1)
    b->Arg(1024);
}
BENCHMARK(BM_SetMemory)->Apply(sizes)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
  return bench::runCoreBenchmarks(argc, argv);
}
