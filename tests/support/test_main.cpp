// Shared main() of every test executable: a QApplication on the offscreen
// platform so that window tests can build real widgets.
#include "platform/ui/guarded_paste.h"
#include "platform/ui/program_folder.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
