// The template windows' artwork in Bin/, as the program loads it.
#include "platform/ui/cursor_file.h"
#include "platform/ui/program_folder.h"
#include "support/grab.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace tq {
namespace {

QImage binImage(const QString &name) {
  return QImage(ProgramFolder::resolve(QStringLiteral("Bin\\") + name));
}

TEST(TemplateArtwork, PicturesAndCursorsLoadFromBin) {
  const QImage check = binImage(QStringLiteral("CheckImage.bmp"));
  ASSERT_EQ(check.size(), QSize(32, 16));          // two 16 x 16 icons
  EXPECT_EQ(check.pixel(0, 0), qRgb(255, 0, 255)); // magenta is the transparent colour
  EXPECT_EQ(check.pixel(16, 0), qRgb(255, 0, 255));
  EXPECT_NE(check.copy(0, 0, 16, 16), check.copy(16, 0, 16, 16)); // empty and ticked differ
  EXPECT_FALSE(binImage(QStringLiteral("image.bmp")).isNull());
  EXPECT_FALSE(binImage(QStringLiteral("表格.png")).isNull());

  QImage sheet(6 * 40 * 5, 6 * 40, QImage::Format_RGB32);
  sheet.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&sheet);
  int x = 0;
  auto put = [&](const QImage &img) {
    p.drawImage(QRect(x, 0, img.width() * 6, img.height() * 6), img);
    x += 6 * 40;
  };
  put(check);
  put(binImage(QStringLiteral("image.bmp")));
  put(binImage(QStringLiteral("表格.png")));
  for (const char *name : {"ZoomIn.cur", "ZoomOut.cur"}) {
    const auto cursor = loadCursorFile(ProgramFolder::resolve(QStringLiteral("Bin\\") + QLatin1String(name)));
    ASSERT_TRUE(cursor) << name;
    EXPECT_EQ(cursor->hotSpot(), QPoint(10, 10)) << name; // the lens centre
    EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32)) << name;
    put(cursor->pixmap().toImage());
  }
  p.end();
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(sheet));
  shown.resize(sheet.size());
  test::grabWidget(&shown, QStringLiteral("template_artwork"));
}

TEST(CursorFile, RefusesWhatIsNotACursor) {
  test::TempFolder folder;
  const QString icon = ProgramFolder::resolve(QStringLiteral("Bin\\MyIcon.ico")); // an icon, not a cursor
  EXPECT_FALSE(loadCursorFile(icon));
  const QString junk = folder.file(QStringLiteral("junk.cur"));
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("\0\0\2\0\1\0", 6) + QByteArray(40, 'x'));
  f.close();
  EXPECT_FALSE(loadCursorFile(junk));
  EXPECT_FALSE(loadCursorFile(folder.file(QStringLiteral("missing.cur"))));
}

} // namespace
} // namespace tq
