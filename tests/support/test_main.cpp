// Shared main() of every test executable: a QApplication on the offscreen
// platform so that window tests can build real widgets.
#include "platform/ui/program_folder.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tq::installFontSubstitutions();
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
