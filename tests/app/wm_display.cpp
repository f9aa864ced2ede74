/*
 * Brings up a private Xvfb server with openbox on it and re-runs single tests of this same
 * executable there. A test first asks missingTool(), then calls start(), which fills env_ step by
 * step; environment() is complete only once start() has returned true, and runChild() takes it for
 * the child. Inside that child, waitUntilPlaced() polls placeOnScreen(), which reads its numbers
 * out of the text from xwininfo().
 */
#include "app/wm_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace tq::test {

namespace {

// A process that dies with this one, however this one ends.
void dieWithTheTest(QProcess &p) {
  // The modifier runs in the child between fork and exec, so it has to be set before start(). It
  // stays on the QProcess, which covers later restarts of openbox too.
  p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess &p) {
  if (p.state() == QProcess::NotRunning)
    return;
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(5000);
  }
}

} // namespace

WmDisplay::~WmDisplay() {
  // The manager is a client of the server, so it goes first and can still end in an orderly way.
  stop(manager_);
  stop(server_);
}

QString WmDisplay::missingTool() {
  for (const char *tool : {"Xvfb", "openbox", "xwininfo", "xprop"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      return QString::fromLatin1(tool);
  return {};
}

bool WmDisplay::start(const QString &home, std::string *why) {
  if (!QDir().mkpath(home)) {
    *why = "no home folder";
    return false;
  }
  // The server picks a free display and writes its number to its output;
  // no lock file and no socket file, so a killed server leaves nothing.
  dieWithTheTest(server_);
  server_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolock"),
                 QStringLiteral("-nolisten"), QStringLiteral("unix"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1280x1024x24")});
  if (!server_.waitForStarted(10000)) {
    *why = "Xvfb did not start";
    return false;
  }
  QString display;
  // Up to 100 rounds of 100 ms, about ten seconds. Output of "7" and a newline is trimmed to "7",
  // which makes DISPLAY ":7" below.
  for (int i = 0; i < 100 && display.isEmpty(); ++i) {
    server_.waitForReadyRead(100);
    display = QString::fromLatin1(server_.readAllStandardOutput()).trimmed();
  }
  if (display.isEmpty()) {
    *why = server_.readAllStandardError().toStdString();
    return false;
  }
  env_ = QProcessEnvironment::systemEnvironment();
  env_.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
  env_.insert(QStringLiteral("HOME"), home);
  env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env_.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
  env_.remove(QStringLiteral("SESSION_MANAGER"));

  dieWithTheTest(manager_);
  manager_.setProcessEnvironment(env_);
  manager_.start(QStringLiteral("openbox"), {});
  if (!manager_.waitForStarted(10000)) {
    *why = "openbox did not start";
    return false;
  }
  // openbox can give up on a display that is slow to answer (a loaded
  // machine); start it again rather than wait on a manager that is gone.
  int managerStarts = 1;
  QByteArray managerErrors;
  // Polled until openbox has set the root property; xprop prints "window id" only when it exists.
  // A manager that has exited is started again here, at most three times after the first start.
  const auto managing = [&] {
    if (manager_.state() == QProcess::NotRunning && managerStarts < 4) {
      // Collected before the restart, since start() drops what the previous run left in the
      // buffers.
      managerErrors += manager_.readAllStandardError();
      manager_.start(QStringLiteral("openbox"), {});
      manager_.waitForStarted(10000);
      ++managerStarts;
    }
    QProcess prop;
    prop.setProcessEnvironment(env_);
    prop.start(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    prop.waitForFinished(5000);
    return prop.readAllStandardOutput().contains("window id");
  };
  // A loaded machine may take a while to start the window manager.
  if (!QTest::qWaitFor(managing, 60000)) {
    *why = "openbox did not take the display after " + std::to_string(managerStarts) +
           " starts: " + (managerErrors + manager_.readAllStandardError()).toStdString();
    return false;
  }
  // Added after openbox got its copy of the environment, so only the test children see these two.
  env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env_.insert(QStringLiteral("TQ_TEST_HOME"), home);
  return true;
}

bool runChild(const QProcessEnvironment &env, const QString &test, QString *log) {
  QProcess child;
  dieWithTheTest(child);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
  const bool ended = child.waitForFinished(60000);
  *log = QString::fromLocal8Bit(child.readAll());
  // True says only that the child ended in time, not that its test passed; the caller has to read
  // that from the log.
  return ended;
}

QString xwininfo(const QStringList &args) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), args);
  info.waitForFinished(10000);
  return QString::fromLocal8Bit(info.readAllStandardOutput());
}

QRect placeOnScreen(WId window) {
  const QString out = xwininfo({QStringLiteral("-id"), QString::number(window)});
  const auto number = [&out](const char *label) {
    const auto m =
        QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(out);
    // A label that is not found, as for a window the display does not know, gives -10000, so the
    // result does not pass for a real place.
    return m.hasMatch() ? m.captured(1).toInt() : -10000;
  };
  return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
          number("Height")};
}

bool waitUntilPlaced(const QWidget &window, int timeoutMs) {
  // geometry() leaves out the frame, as xwininfo's upper-left corner does, so the two can be
  // compared directly. Size is not compared.
  const bool placed = QTest::qWaitFor(
      [&] { return placeOnScreen(window.winId()).topLeft() == window.geometry().topLeft(); }, timeoutMs);
  QTest::qWait(300); // and it stays there
  return placed;
}

} // namespace tq::test
