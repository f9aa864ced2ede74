// The page and task-panel icons the build renders from the icon theme.
#include "support/temp_folder.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace tq {
namespace {

// Runs the artwork tool on the folder, with extra as further arguments. True needs a normal exit
// with code 0 within 60 seconds; a tool that cannot start also gives false. The offscreen platform
// spares the tool a display.
bool drawArtwork(const test::TempFolder &folder, const QStringList &extra) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(TQ_MAKE_ARTWORK_TOOL), QStringList{folder.path()} + extra);
  return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

TEST(Artwork, PageAndTaskIconsAreTheThemesIconsInTheSizesTheWindowsLoad) {
  const QString theme = QStringLiteral(TQ_ICON_THEME_DIR);
  if (!QFileInfo::exists(theme + QStringLiteral("/index.theme")))
    GTEST_SKIP() << "no icon theme in " << theme.toStdString()
                 << " (scripts/setup installs breeze-icon-theme)";
  // The second run gets no theme argument, so its icons serve as the baseline that the themed ones
  // must differ from.
  test::TempFolder themed, standIn;
  ASSERT_TRUE(drawArtwork(themed, {theme}));
  ASSERT_TRUE(drawArtwork(standIn, {}));

  struct Icon {
    QString file;
    int side;
  };
  QList<Icon> icons;
  for (int i = 1; i <= 14; ++i)
    icons << Icon{QStringLiteral("MainIcon%1.png").arg(i), 48};
  // The numbers have gaps (21 to 23, for example), so a new task icon is checked only once it is
  // added here.
  for (int n : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                16, 17, 18, 19, 20, 24, 28, 30, 31, 32, 33, 34, 37, 38})
    icons << Icon{QStringLiteral("TaskIcon%1.png").arg(n), 16};
  for (int i = 1; i <= 15; ++i) // the account-book window's toolbar
    icons << Icon{QStringLiteral("BookIcon%1.png").arg(i), 32};
  for (const Icon &icon : icons) {
    const QImage fromTheme(themed.file(icon.file));
    const QImage drawn(standIn.file(icon.file));
    // A missing or unreadable file loads as a null image; stopping here keeps the comparisons
    // below meaningful.
    ASSERT_FALSE(fromTheme.isNull()) << icon.file.toStdString();
    EXPECT_EQ(fromTheme.size(), QSize(icon.side, icon.side)) << icon.file.toStdString();
    // Images of different sizes are unequal anyway, so only with equal sizes does the inequality
    // below show that the pixels differ.
    EXPECT_EQ(drawn.size(), fromTheme.size()) << icon.file.toStdString();
    // Rendered from the theme, not the drawn stand-in.
    EXPECT_NE(fromTheme.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32))
        << icon.file.toStdString();
  }
}

} // namespace
} // namespace tq
