// From a cold process start to the login window shown and painted, beside a
// floor started in the same iterations: a Qt Widgets hello-world (a window
// with a label). Both run as child processes on the offscreen platform with
// a small probe plugin (start_probe/) that ends the process once its first
// window is painted and reports when that was and the memory held by then.
//
// Counters (medians): login_ms and hello_ms from spawning to painted, ratio
// = login_ms / hello_ms (ratio_min and ratio_max the least and the most of
// each start over the hello-world started beside it); login_peak_mb and hello_peak_mb the peak resident
// memory at the paint, peak_ratio their quotient; login_libs and hello_libs
// the shared libraries loaded by then.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Run {
  bool ok = false;
  std::string window;
  double ms = 0;      // from spawning to the first window painted
  double peakMb = 0;  // peak resident memory by then
  long libraries = 0; // shared libraries loaded by then
};

// The program runs on a copy of the program folder's account set and
// Login.ini (its pictures linked), with a runtime folder of its own so that
// a copy the user has running does not refuse it.
struct ChildFolder {
  QTemporaryDir dir;
  QString runtime;
  bool ok = false;
  ChildFolder() {
    const QDir from(QStringLiteral(TQ_PROGRAM_FOLDER));
    const QDir to(dir.path());
    ok = dir.isValid() &&
         QFile::link(from.filePath(QStringLiteral("Bin")), to.filePath(QStringLiteral("Bin")));
    for (const QString &f :
         from.entryList({QStringLiteral("*.P17"), QStringLiteral("Login.ini")}, QDir::Files))
      ok = ok && QFile::copy(from.filePath(f), to.filePath(f));
    runtime = to.filePath(QStringLiteral("runtime"));
    clearLeftovers();
  }
  // The probe ends each run at once, leaving what a program that quits
  // removes: its running-copy lock and the account set's WAL files. A
  // start after a normal quit finds neither.
  void clearLeftovers() {
    QDir(runtime).removeRecursively();
    ok = ok && QDir().mkpath(runtime) &&
         QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir to(dir.path());
    for (const QString &f : to.entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}, QDir::Files))
      QFile::remove(to.filePath(f));
  }
};

Run runChild(const std::string &program, const ChildFolder &folder) {
  // The environment: ours, with the platform, the probe and the folders set.
  const std::map<std::string, std::string> set{
      {"QT_QPA_PLATFORM", "offscreen"},
      {"QT_PLUGIN_PATH", TQ_PROBE_PLUGIN_PATH},
      {"QT_QPA_GENERIC_PLUGINS", "tqpaintprobe"},
      {"TQ_PROGRAM_DIR", folder.dir.path().toStdString()},
      {"XDG_RUNTIME_DIR", folder.runtime.toStdString()},
  };
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    const std::string kv = *e;
    if (!set.count(kv.substr(0, kv.find('='))))
      env.push_back(kv);
  }
  for (const auto &[k, v] : set)
    env.push_back(k + "=" + v);
  std::vector<char *> envp;
  for (std::string &kv : env)
    envp.push_back(kv.data());
  envp.push_back(nullptr);
  std::string path = program;
  char *argv[] = {path.data(), nullptr};

  Run run;
  int out[2];
  if (pipe(out) != 0)
    return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const long long start = monotonicNs();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return run;
  }
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);

  const size_t at = text.find("tq-probe ");
  long long paintedNs = 0;
  long peakKb = 0, rssKb = 0, libraries = 0;
  char window[128] = {};
  if (at == std::string::npos ||
      std::sscanf(text.c_str() + at, "tq-probe painted_ns=%lld hwm_kb=%ld rss_kb=%ld libs=%ld window=%127s",
                  &paintedNs, &peakKb, &rssKb, &libraries, window) != 5)
    return run;
  run.ok = true;
  run.window = window;
  run.ms = (paintedNs - start) / 1e6;
  run.peakMb = peakKb / 1024.0;
  run.libraries = libraries;
  return run;
}

void BM_StartToLogin(benchmark::State &state) {
  ChildFolder folder;
  if (!folder.ok) {
    state.SkipWithError("could not prepare the program folder");
    return;
  }
  std::vector<double> login, hello, loginPeak, helloPeak;
  long loginLibraries = 0, helloLibraries = 0;
  bool helloFirst = false;
  for (auto _ : state) {
    folder.clearLeftovers();
    Run l, h;
    // Turn about, so that neither always starts on caches the other warmed.
    helloFirst = !helloFirst;
    if (helloFirst)
      h = runChild(TQ_HELLO_WORLD, folder);
    l = runChild(TQ_PROGRAM, folder);
    if (!helloFirst)
      h = runChild(TQ_HELLO_WORLD, folder);
    if (!l.ok || !h.ok || l.window != "FrmLogin") {
      state.SkipWithError(("a child did not report its first window (program: " + l.window + ")").c_str());
      return;
    }
    state.SetIterationTime(l.ms / 1000);
    login.push_back(l.ms);
    hello.push_back(h.ms);
    loginPeak.push_back(l.peakMb);
    helloPeak.push_back(h.peakMb);
    loginLibraries = l.libraries;
    helloLibraries = h.libraries;
  }
  state.counters["login_ms"] = median(login);
  state.counters["hello_ms"] = median(hello);
  state.counters["ratio"] = median(login) / median(hello);
  // The spread: each start over the hello-world started beside it.
  std::vector<double> ratios;
  for (size_t i = 0; i < login.size() && i < hello.size(); ++i)
    ratios.push_back(login[i] / hello[i]);
  if (!ratios.empty()) {
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  }
  state.counters["login_peak_mb"] = median(loginPeak);
  state.counters["hello_peak_mb"] = median(helloPeak);
  state.counters["peak_ratio"] = median(loginPeak) / median(helloPeak);
  state.counters["login_libs"] = double(loginLibraries);
  state.counters["hello_libs"] = double(helloLibraries);
}
BENCHMARK(BM_StartToLogin)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
