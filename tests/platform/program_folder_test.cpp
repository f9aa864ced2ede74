#include "platform/ui/program_folder.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <time.h>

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

// Sets a folder's modification time an hour back, as a folder the program
// has long had looks.
void ageFolder(const QString &folder) {
  timespec times[2]{};
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
}

TEST(ProgramFolder, SeesEveryChangeToAFolderItHasLookedInBefore) {
  test::TempFolder dir;
  dir.write("Bin/Other.png", "x");
  const QString bin = dir.file("Bin");
  const auto resolved = [&] {
    return QFileInfo(ProgramFolder::resolveIn(dir.path(), "bin/CMD_A.PNG")).fileName().toStdString();
  };
  // Each step changes the folder after a lookup found it settled, then
  // looks again.
  const struct {
    const char *step;
    std::function<void()> change;
    std::string expected;
  } steps[] = {
      {"missing", [] {}, "CMD_A.PNG"},
      {"added", [&] { dir.write("Bin/Cmd_A.png", "x"); }, "Cmd_A.png"},
      {"renamed", [&] { QFile::rename(dir.file("Bin/Cmd_A.png"), dir.file("Bin/cmd_a.png")); }, "cmd_a.png"},
      {"removed", [&] { QFile::remove(dir.file("Bin/cmd_a.png")); }, "CMD_A.PNG"},
      {"folder made again",
       [&] {
         QDir(bin).removeRecursively();
         dir.write("Bin/Cmd_a.Png", "x");
       },
       "Cmd_a.Png"},
  };
  for (const auto &s : steps) {
    s.change();
    ageFolder(bin);
    ageFolder(dir.path());
    EXPECT_EQ(resolved(), s.expected) << s.step;
    EXPECT_EQ(resolved(), s.expected) << s.step << ", asked again";
  }
  // A change made at once after a lookup, within one tick of the folder's clock.
  dir.write("Bin/Cmd_B.png", "x");
  EXPECT_EQ(QFileInfo(ProgramFolder::resolveIn(dir.path(), "Bin/cmd_b.png")).fileName(), "Cmd_B.png");
  dir.write("Bin/Cmd_C.png", "x");
  EXPECT_EQ(QFileInfo(ProgramFolder::resolveIn(dir.path(), "Bin/cmd_c.png")).fileName(), "Cmd_C.png");
}

// Text in a font asked for by `family`, as a picture.
QImage drawn(const QString &family, bool bold) {
  QImage image(220, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font(family);
  font.setPointSize(9);
  font.setBold(bold);
  p.setFont(font);
  p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("账套名称：D:\\账套\\2024.P17 确定"));
  return image;
}

TEST(InstalledFamily, AsksForTheFaceThatDrawsAndDrawsTheSame) {
  // The substitutes the program installs (as main does, in the test main).
  const struct {
    const char *asked;
    bool bold;
  } cases[] = {{"宋体", false}, {"宋体", true}, {"黑体", true}, {"楷体", false}, {"Arial", false}};
  for (const auto &c : cases) {
    const QString asked = QString::fromUtf8(c.asked);
    const QString family = installedFamily(asked);
    EXPECT_TRUE(QFontDatabase::families().contains(family, Qt::CaseInsensitive)) << c.asked;
    EXPECT_EQ(family, QFont::substitutes(asked).value(0)) << c.asked;
    EXPECT_TRUE(drawn(asked, c.bold) == drawn(family, c.bold)) << c.asked;
  }
  // An installed family is its own; a name with nothing installed for it
  // stays as it is, for the font search to handle.
  EXPECT_EQ(installedFamily(QStringLiteral("Liberation Sans")), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(installedFamily(QStringLiteral("No Such Face")), QStringLiteral("No Such Face"));
}

} // namespace
} // namespace tq
