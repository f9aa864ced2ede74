// A Qt plugin that the start-up benchmark loads into the processes it starts
// (QT_QPA_GENERIC_PLUGINS=tqpaintprobe): it notes when the first window has
// been painted, the memory the process has held and the shared libraries it
// has loaded by then, writes one line
// to standard output and ends the process. Nothing in the program under test
// changes.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// VmHWM (peak) and VmRSS of this process, in KiB.
void memoryKb(long &peak, long &now) {
  peak = now = 0;
  if (FILE *f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (!std::strncmp(line, "VmHWM:", 6))
        peak = std::atol(line + 6);
      else if (!std::strncmp(line, "VmRSS:", 6))
        now = std::atol(line + 6);
    }
    std::fclose(f);
  }
}

// The shared libraries mapped into this process (the probe among them).
long sharedLibraries() {
  long count = 0;
  if (FILE *f = std::fopen("/proc/self/maps", "r")) {
    char line[4096];
    char last[4096] = {};
    while (std::fgets(line, sizeof line, f)) {
      const char *path = std::strchr(line, '/');
      if (!path || !std::strstr(path, ".so") || !std::strcmp(path, last))
        continue; // the mappings of one file follow each other
      std::snprintf(last, sizeof last, "%s", path);
      ++count;
    }
    std::fclose(f);
  }
  return count;
}

class Probe : public QObject {
public:
  Probe() { QCoreApplication::instance()->installEventFilter(this); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (!painted_ && event->type() == QEvent::Paint) {
      auto *w = qobject_cast<QWidget *>(watched);
      if (w && w->isWindow()) {
        painted_ = true;
        window_ =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        // The window's children paint and the picture is flushed in the
        // same pass: the first posted call after it sees the window done.
        QTimer::singleShot(0, this, [this] { notePainted(); });
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  void notePainted() {
    long peak = 0, rss = 0;
    memoryKb(peak, rss);
    std::printf("tq-probe painted_ns=%lld hwm_kb=%ld rss_kb=%ld libs=%ld window=%s\n", monotonicNs(), peak,
                rss, sharedLibraries(), qPrintable(window_));
    std::fflush(stdout);
    _exit(0); // no tear-down: only the start is measured
  }

  bool painted_ = false;
  QString window_;
};

} // namespace

class PaintProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "paint_probe.json")
public:
  QObject *create(const QString &, const QString &) override { return new Probe; }
};

#include "paint_probe_plugin.moc"
