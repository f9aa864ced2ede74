// The template windows' artwork in Bin/, as the program loads it.
#include "platform/ui/command_icons.h"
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

// A picture that cannot be read gives a null image and no error, so the tests check isNull or the
// size themselves.
QImage binImage(const QString &name) {
  return QImage(ProgramFolder::resolve(QStringLiteral("Bin\\") + name));
}

TEST(TemplateArtwork, PicturesAndCursorsLoadFromBin) {
  const QImage check = binImage(QStringLiteral("CheckImage.bmp"));
  // Has to hold before the pixel checks: reading at x = 16 is only valid if the strip is wide
  // enough.
  ASSERT_EQ(check.size(), QSize(32, 16));          // two 16 x 16 icons
  EXPECT_EQ(check.pixel(0, 0), qRgb(255, 0, 255)); // magenta is the transparent colour
  EXPECT_EQ(check.pixel(16, 0), qRgb(255, 0, 255));
  EXPECT_NE(check.copy(0, 0, 16, 16), check.copy(16, 0, 16, 16)); // empty and ticked differ
  EXPECT_FALSE(binImage(QStringLiteral("image.bmp")).isNull());
  EXPECT_FALSE(binImage(QStringLiteral("表格.png")).isNull());

  // Five cells of 240 by 240, one for each picture, with room for 40 by 40 pixels enlarged six
  // times; the sheet is 1200 by 240.
  QImage sheet(6 * 40 * 5, 6 * 40, QImage::Format_RGB32);
  sheet.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&sheet);
  int x = 0;
  // Moves on by a whole cell whatever the picture's width, so a picture wider than 40 pixels would
  // be painted over by the next.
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
  // The painter has to let go of the sheet before the image is turned into a pixmap.
  p.end();
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(sheet));
  shown.resize(sheet.size());
  test::grabWidget(&shown, QStringLiteral("template_artwork"));
}

// 替换 is told from 查找 at a glance and shows no red cross, which reads as
// delete or close.
TEST(CommandPictures, ReplaceIsNeitherFindNorACross) {
  for (int size : {32, 16}) {
    const QImage find = commandIcon(QStringLiteral("查找")).pixmap(size, size).toImage();
    const QImage replace = commandIcon(QStringLiteral("替换")).pixmap(size, size).toImage();
    ASSERT_FALSE(find.isNull()) << size;
    ASSERT_FALSE(replace.isNull()) << size;
    int differing = 0;
    int red = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QColor a = find.pixelColor(x, y);
        const QColor b = replace.pixelColor(x, y);
        // Compares shapes by opacity alone, so the same outline in other colours counts as no
        // difference.
        differing += qAbs(a.alpha() - b.alpha()) > 64;
        // A pixel counts as red when it is fairly opaque and its red is more than 60 above both
        // green and blue; magenta, with its high blue, does not count.
        red += b.alpha() > 64 && b.red() > b.green() + 60 && b.red() > b.blue() + 60;
      }
    // At least a sixteenth of the picture has to differ: more than 64 pixels at size 32, more than
    // 16 at size 16.
    EXPECT_GT(differing, size * size / 16) << size;
    EXPECT_EQ(red, 0) << size;
  }
  // Two pictures 192 wide, two 96 wide and a gap of 10 after each make 616.
  QImage sheet(32 * 6 * 2 + 16 * 6 * 2 + 40, 32 * 6, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  int x = 0;
  for (int size : {32, 16})
    for (const QString &caption : {QStringLiteral("查找"), QStringLiteral("替换")}) {
      p.drawPixmap(QRect(x, 0, size * 6, size * 6), commandIcon(caption).pixmap(size, size));
      x += size * 6 + 10;
    }
  p.end();
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(sheet));
  shown.resize(sheet.size());
  test::grabWidget(&shown, QStringLiteral("command_find_replace"));
}

// On a screen at twice the scale the commands' and pages' pictures come
// from pictures drawn with twice the pixels, not from enlarged ones.
TEST(CommandPictures, AScreenAtTwiceTheScaleGetsPicturesOfTwiceThePixels) {
  struct Case {
    QIcon icon;
    int size;
    const char *what;
  };
  const auto bin = [](const char *name) {
    return pictureIcon(ProgramFolder::resolve(QStringLiteral("Bin\\") + QLatin1String(name)));
  };
  const Case cases[] = {
      {commandIcon(QStringLiteral("保存")), 32, "toolbar command"},
      {commandIcon(QStringLiteral("保存")), 16, "menu command"},
      {commandIcon(QStringLiteral("替换")), 32, "composed command"},
      {bin("BookIcon1.png"), 32, "account book command"},
      {bin("TaskIcon1.png"), 16, "task panel item"},
      {bin("MainIcon1.png"), 48, "page icon"},
  };
  for (const Case &c : cases) {
    const QSize logical(c.size, c.size);
    EXPECT_EQ(c.icon.pixmap(logical, 1.0).size(), logical) << c.what;
    // A 32 pixel icon must come back with 64 pixels a side. An icon made from plain pixmaps is not
    // enlarged past what it holds, so a source with too few pixels falls short here.
    EXPECT_EQ(c.icon.pixmap(logical, 2.0).size(), logical * 2) << c.what;
  }
}

TEST(CursorFile, RefusesWhatIsNotACursor) {
  test::TempFolder folder;
  const QString icon = ProgramFolder::resolve(QStringLiteral("Bin\\MyIcon.ico")); // an icon, not a cursor
  EXPECT_FALSE(loadCursorFile(icon));
  const QString junk = folder.file(QStringLiteral("junk.cur"));
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The length is given because the bytes begin with a zero, at which a plain C string would end.
  f.write(QByteArray("\0\0\2\0\1\0", 6) + QByteArray(40, 'x'));
  // Closing writes out what is still buffered, so the loader finds the whole file.
  f.close();
  EXPECT_FALSE(loadCursorFile(junk));
  // A missing file is refused in the same way as a malformed one, with an empty result.
  EXPECT_FALSE(loadCursorFile(folder.file(QStringLiteral("missing.cur"))));
}

} // namespace
} // namespace tq
