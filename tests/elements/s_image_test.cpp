#include "elements/element_registry.h"
#include "elements/picture_code/s_image.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace tq {
namespace {

const QString kBadPath = QStringLiteral("图片路径有误，请检查！");

QByteArray pngOf(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The rectangle of red pixels.
QRect redArea(const QImage &image) {
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60 && c.alpha() == 255)
        r |= QRect(x, y, 1, 1);
    }
  return r;
}

std::unique_ptr<SImage> makeImage(QWidget *container, int w, int h) {
  std::unique_ptr<SImage> image(static_cast<SImage *>(ElementRegistry::instance().create(
      QStringLiteral("TalvorQuorvex.SImage"), container, QStringLiteral("图_Name"))));
  image->Move(0, 0, w, h);
  return image;
}

TEST(SImage, PlacementModesOnScreenAndForPrinting) {
  QWidget container;
  auto image = makeImage(&container, 104, 104); // a 100 x 100 drawing surface
  image->setProperty("ImageStream", pngOf({40, 20}, Qt::red));
  const struct {
    int method, rate;
    QRect screen;
    QSize print;
    QRect printed;
  } cases[] = {
      {0, 150, {20, 35, 60, 30}, {1500, 1500}, {300, 525, 900, 450}},
      {0, 0, {0, 25, 100, 50}, {1500, 1500}, {0, 375, 1500, 750}},
      {1, 0, {0, 0, 100, 100}, {100, 100}, {0, 0, 100, 100}},
      {2, 0, {30, 40, 40, 20}, {100, 100}, {30, 40, 40, 20}},
  };
  for (const auto &c : cases) {
    image->setProperty("ScaleMethod", c.method);
    image->setProperty("ScaleRate", c.rate);
    image->Refresh();
    EXPECT_EQ(redArea(image->PicSource()->image()), c.screen) << c.method;
    const QImage print = image->Image();
    EXPECT_EQ(print.size(), c.print) << c.method;
    EXPECT_EQ(redArea(print), c.printed) << c.method;
  }
  // The shift is in pixels of whatever surface is drawn.
  image->setProperty("ScaleMethod", 0);
  image->setProperty("ScaleRate", 50);
  image->setProperty("SetX", 10);
  image->Refresh();
  EXPECT_EQ(redArea(image->PicSource()->image()), QRect(50, 45, 20, 10));
  EXPECT_EQ(redArea(image->Image()), QRect(610, 675, 300, 150));
}

// A run prints the same picture on every record: while nothing it is drawn
// from changes, printing gets the very picture it got before (kept once by
// the page file and the printer); any change draws it anew.
TEST(SImage, ThePrintPictureIsTheSameOneUntilWhatItIsDrawnFromChanges) {
  test::TempFolder folder;
  QWidget container;
  auto image = makeImage(&container, 104, 54);
  image->setProperty("FilePath", SImage::embeddedPath());
  image->setProperty("ImageStream", pngOf({40, 20}, Qt::red));
  const QImage first = image->Image();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(image->Image().cacheKey(), first.cacheKey());
  // The same bytes again, as a record brings them: still the same picture.
  image->setProperty("ImageStream", pngOf({40, 20}, Qt::red));
  EXPECT_EQ(image->Image().cacheKey(), first.cacheKey());
  const auto changes =
      std::vector<std::pair<const char *, QVariant>>{{"ImageStream", pngOf({40, 20}, Qt::blue)},
                                                     {"ScaleMethod", 1},
                                                     {"ScaleRate", 50},
                                                     {"SetX", 4},
                                                     {"SetY", 3},
                                                     {"Rotate", 90},
                                                     {"BackColor", 0x00FF00}};
  QImage last = image->Image();
  for (const auto &[property, value] : changes) {
    SCOPED_TRACE(property);
    image->setProperty(property, value);
    const QImage next = image->Image();
    EXPECT_NE(next.cacheKey(), last.cacheKey());
    EXPECT_EQ(image->Image().cacheKey(), next.cacheKey());
    last = next;
  }
  // A file: drawn anew when it changes on disk.
  const QString file = folder.write(QStringLiteral("logo.png"), pngOf({40, 20}, Qt::red));
  image->setProperty("FilePath", file);
  const QImage fromFile = image->Image();
  EXPECT_EQ(image->Image().cacheKey(), fromFile.cacheKey());
  folder.write(QStringLiteral("logo.png"), pngOf({30, 20}, Qt::green));
  QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  const QImage changed = image->Image();
  EXPECT_NE(changed.cacheKey(), fromFile.cacheKey());
  EXPECT_NE(changed, fromFile);
  // A picture placed at random is placed anew every time.
  image->setProperty("ScaleLocal", 1);
  EXPECT_NE(image->Image().cacheKey(), image->Image().cacheKey());
}

// Each run builds its elements anew: an element drawn from what the one
// before was drawn from prints that very picture; one drawn from anything
// else gets its own.
TEST(SImage, AnElementBuiltAnewPrintsThePictureTheOneBeforeDrewFromTheSame) {
  QWidget container;
  const auto made = [&](QColor colour, int rate) {
    auto image = makeImage(&container, 104, 54);
    image->setProperty("FilePath", SImage::embeddedPath());
    image->setProperty("ImageStream", pngOf({40, 20}, colour));
    image->setProperty("ScaleRate", rate);
    return image;
  };
  const QImage first = made(Qt::red, 0)->Image();
  ASSERT_FALSE(first.isNull());
  const QImage again = made(Qt::red, 0)->Image();
  EXPECT_EQ(again.cacheKey(), first.cacheKey());
  const QImage blue = made(Qt::blue, 0)->Image();
  EXPECT_NE(blue.cacheKey(), first.cacheKey());
  EXPECT_NE(blue, first);
  const QImage scaled = made(Qt::blue, 50)->Image();
  EXPECT_NE(scaled.cacheKey(), blue.cacheKey());
  EXPECT_NE(scaled, blue);
  // What each drew stays as it was drawn.
  EXPECT_EQ(made(Qt::red, 0)->Image(), first);
}

TEST(SImage, WhereThePictureComesFrom) {
  test::ScriptedUi ui;
  test::TempFolder folder;
  QWidget container;
  auto image = makeImage(&container, 54, 54);
  auto at = [&](int x, int y) { return image->PicSource()->image().pixelColor(x, y); };

  // No path and no bytes: the back colour, even with the container showing through.
  image->setProperty("BackColor", 0x00FF00);
  image->Refresh();
  EXPECT_EQ(at(5, 5), QColor(0, 255, 0));
  // Embedded without bytes: the container shows through, no message.
  image->setProperty("FilePath", SImage::embeddedPath());
  image->Refresh();
  EXPECT_EQ(at(5, 5).alpha(), 0);
  image->setProperty("BackStyle", 1);
  image->Refresh();
  EXPECT_EQ(at(5, 5), QColor(0, 255, 0));
  // No path, bytes: the bytes are drawn.
  image->setProperty("FilePath", QString());
  image->setProperty("ImageStream", pngOf({10, 10}, Qt::red));
  image->setProperty("ScaleMethod", 1);
  image->Refresh();
  EXPECT_EQ(redArea(image->PicSource()->image()), QRect(0, 0, 50, 50));
  // A file.
  image->setProperty("FilePath", folder.write(QStringLiteral("stamp.png"), pngOf({10, 10}, Qt::red)));
  image->setProperty("ImageStream", QByteArray());
  image->Refresh();
  EXPECT_EQ(redArea(image->PicSource()->image()), QRect(0, 0, 50, 50));
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

// Dark pixels: the warning's text drawn in the fore colour.
int darkPixels(const QImage &image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.alpha() == 255 && qMax(c.red(), qMax(c.green(), c.blue())) < 100;
    }
  return n;
}

// On screen the element shows the warning where the picture would be, at
// every redraw and without a box; printing gets no picture and tells the
// user once per path.
TEST(SImage, AMissingFileShowsTheWarningInTheElement) {
  test::ScriptedUi ui;
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  test::TempFolder folder;
  QWidget container;
  auto image = makeImage(&container, 204, 84);
  image->setProperty("BackStyle", 1);
  image->setProperty("BackColor", 0xFFFFFF);
  image->setProperty("FilePath", folder.file(QStringLiteral("gone.png")));
  for (int i = 0; i < 3; ++i) {
    image->Cls();
    image->Refresh();
  }
  image->Move(0, 0, 210, 90);
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  EXPECT_GT(darkPixels(image->PicSource()->image()), 50);
  EXPECT_TRUE(redArea(image->PicSource()->image()).isNull());
  EXPECT_TRUE(image->Image().isNull());
  EXPECT_TRUE(image->Image().isNull());
  EXPECT_EQ(ui.messageTexts(), QStringList{kBadPath});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  // A folder is no picture file either.
  image->setProperty("FilePath", folder.path());
  image->Refresh();
  EXPECT_GT(darkPixels(image->PicSource()->image()), 50);
  EXPECT_TRUE(image->Image().isNull());
  EXPECT_EQ(ui.messageTexts(), (QStringList{kBadPath, kBadPath}));
  // A file that exists again: its picture, no warning text.
  image->setProperty("FilePath", folder.write(QStringLiteral("stamp.png"), pngOf({10, 10}, Qt::red)));
  image->Refresh();
  EXPECT_EQ(darkPixels(image->PicSource()->image()), 0);
  EXPECT_FALSE(redArea(image->PicSource()->image()).isNull());
}

TEST(SImage, PrintPictureOfALargeElementIsCapped) {
  QWidget container;
  auto image = makeImage(&container, 1204, 804);
  image->setProperty("ImageStream", pngOf({40, 20}, Qt::red));
  const QImage print = image->Image();
  EXPECT_LE(qint64(print.width()) * print.height(), SImage::kMaxPrintPixels);
  EXPECT_EQ(print.width() % 1200, 0);
  EXPECT_GT(print.width(), 1200);
  EXPECT_FALSE(redArea(print).isNull());
}

TEST(SImage, DoubleClickOnlyWhileEnabled) {
  QWidget container;
  container.resize(200, 200);
  auto image = makeImage(&container, 80, 60);
  container.show();
  int clicks = 0;
  QObject::connect(image.get(), &PictureElement::DblClick, [&] { ++clicks; });
  QTest::mouseDClick(image->PicSource(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseDClick(image.get(), Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(clicks, 2);
  image->setProperty("Enabled", false);
  QTest::mouseDClick(image->PicSource(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks, 2);

  // The drawing surface reports its own coordinates, in twips.
  float downX = -1;
  QObject::connect(image.get(), &Element::MouseDown, [&](short &, short &, float &x, float &) { downX = x; });
  QTest::mousePress(image->PicSource(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(downX, 150.0f);
}

TEST(SImage, StoredSettingsRoundTrip) {
  QWidget container;
  auto image = makeImage(&container, 50, 50);
  const QByteArray bytes = pngOf({4, 4}, Qt::red);
  image->setProperty("FilePath", SImage::embeddedPath());
  image->setProperty("ImageStream", bytes);
  image->setProperty("ScaleMethod", 2);
  image->setProperty("Rotate", 90);
  image->setProperty("SetX", 4);
  PropertyBag bag;
  image->WriteProperties(bag);
  auto again = makeImage(&container, 50, 50);
  again->ReadProperties(PropertyBag::fromBytes(bag.toBytes()));
  EXPECT_EQ(again->FilePath(), SImage::embeddedPath());
  EXPECT_EQ(again->ImageStream(), bytes);
  EXPECT_EQ(again->ScaleMethod(), 2);
  EXPECT_EQ(again->Rotate(), 90);
  EXPECT_EQ(again->SetX(), 4);
  EXPECT_EQ(again->BackColor(), 0xFFFFFF);
}

TEST(SImage, LooksRightInEachPlacement) {
  // A picture on a patterned container, in every placement, for a person to look at.
  QWidget container;
  container.resize(420, 120);
  container.setAutoFillBackground(true);
  container.setPalette(QPalette(QColor(255, 240, 200)));
  QImage logo(60, 30, QImage::Format_RGB32);
  logo.fill(QColor(30, 90, 170));
  {
    QPainter p(&logo);
    p.fillRect(5, 5, 20, 20, Qt::red);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  std::vector<std::unique_ptr<SImage>> images;
  for (int mode = 0; mode < 3; ++mode) {
    images.push_back(makeImage(&container, 120, 100));
    images.back()->Move(10 + mode * 135, 10, 120, 100);
    images.back()->setProperty("ImageStream", bytes);
    images.back()->setProperty("ScaleMethod", mode);
    images.back()->Refresh();
  }
  container.show();
  test::grabWidget(&container, QStringLiteral("simage_placements"));
  EXPECT_EQ(images[1]->PicSource()->image().pixelColor(2, 2), QColor(30, 90, 170)); // stretched to the corner
}

} // namespace
} // namespace tq
