// Shared main() of every test executable: a QApplication on the offscreen
// platform so that window tests can build real widgets.
#include "platform/ui/guarded_paste.h"
#include "platform/ui/program_folder.h"
#include "support/cups_scheduler.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Each test process has a home of its own: what Qt's dialogs and the
  // print system keep for the user lands there, never in the user's own.
  // Processes a test starts from this one (death tests, second copies)
  // share it, as they may end without clean-up.
  std::optional<QTemporaryDir> ownHome;
  QString home = qEnvironmentVariable("TQ_TEST_HOME");
  if (home.isEmpty() || !QDir(home).exists()) {
    ownHome.emplace(QDir::tempPath() + QStringLiteral("/tq-home-XXXXXX"));
    home = ownHome->isValid() ? ownHome->path() : QDir::tempPath();
    qputenv("TQ_TEST_HOME", QFile::encodeName(home));
  }
  qputenv("HOME", QFile::encodeName(home));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home).filePath(QStringLiteral(".config"))));
  qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(home).filePath(QStringLiteral(".local/share"))));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir(home).filePath(QStringLiteral(".cache"))));
  // No printer unless a test starts a print system of its own: the suite
  // answers the same whatever queues the machine has.
  qunsetenv("PRINTER");
  qunsetenv("LPDEST");
  tq::test::useNoPrintSystem(home);
  QApplication app(argc, argv);
  tq::installFontSubstitutions();
  // Every paste goes through the program's guarded routine, as in the program.
  tq::installPasteGuard();
  // The program folder is the build's, whatever folder the test runs in.
  if (qEnvironmentVariableIsEmpty("TQ_PROGRAM_DIR"))
    qputenv("TQ_PROGRAM_DIR", TQ_BUILD_PROGRAM_DIR);
  ::testing::InitGoogleMock(&argc, argv);
  // No test may block on a real modal dialog: one that a test did not
  // script fails that test and is answered with Cancel.
  tq::test::ScriptedUi noUnscriptedDialogs;
  noUnscriptedDialogs.allowUnusedAnswers();
  return RUN_ALL_TESTS();
}
