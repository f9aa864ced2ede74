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

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Each test process has a home of its own: what Qt's dialogs and the
  // print system keep for the user lands there, never in the user's own.
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tq-home-XXXXXX"));
  if (home.isValid()) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
  }
  // No printer unless a test starts a print system of its own: the suite
  // answers the same whatever queues the machine has.
  qunsetenv("PRINTER");
  qunsetenv("LPDEST");
  tq::test::useNoPrintSystem(home.isValid() ? home.path() : QDir::tempPath());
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
