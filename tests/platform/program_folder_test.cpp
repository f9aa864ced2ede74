#include "platform/ui/program_folder.h"
#include "support/temp_folder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(ProgramFolder, ResolvesResourcePathsWithoutCase) {
  test::TempFolder dir;
  const QString icon = dir.write("Bin/MyIcon.ico", "x");
  const QString help = dir.write("Bin/help.png", "x");
  const QString drop = dir.write("Bin/DropDown.ico", "x");
  struct Case {
    const char *asked;
    QString expected;
  } cases[] = {
      {"Bin\\MyIcon.ico", icon},
      {"bin\\myicon.ICO", icon},
      {"bin\\Help.png", help},
      {"BIN/DropDown.Ico", drop},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QFileInfo(ProgramFolder::resolveIn(dir.path(), c.asked)).canonicalFilePath(),
              QFileInfo(c.expected).canonicalFilePath())
        << c.asked;
  EXPECT_FALSE(QFileInfo::exists(ProgramFolder::resolveIn(dir.path(), "Bin\\Missing.ico")));
}

} // namespace
} // namespace tq
