#include "data/session.h"
#include "library/gallery_canvas.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QImage>

#include <malloc.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tq {
namespace {

QByteArray png(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// What this thread's heap holds: the small blocks and the mapped large ones.
size_t heldBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

class GalleryCanvasTest : public ::testing::Test {
protected:
  void SetUp() override {
    path = test::makeAccountSet(folder);
    ASSERT_TRUE(data::Session::current().openAccountSet(path));
  }
  void TearDown() override { data::Session::current().closeAccountSet(); }
  db::Database &db() { return data::Session::current().db(); }

  void addTemplate(const QString &name, int blank, int embedded, const QVariant &icon,
                   const QVariant &background, const QString &file = QString()) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 空白背景, 嵌入, "
                                 "模板图标, 背景图片, 文件路径) VALUES ('常用票据', ?, ?, ?, ?, ?, ?)"),
                  {name, blank, embedded, icon, background, file}))
        << db().lastError().toStdString();
  }

  test::TempFolder folder;
  test::ScriptedUi ui;
  QString path;
};

// The picture a thumbnail shows follows the page's kind, whatever else the
// row still holds; the thumbnails come in name order.
TEST_F(GalleryCanvasTest, ThumbnailsComeByNameWithThePictureOfThePagesKind) {
  const QByteArray icon = png({10, 10}, Qt::red);
  const QByteArray background = png({40, 20}, Qt::blue);
  const QString file = folder.file(QStringLiteral("form.png"));
  ASSERT_TRUE(QImage::fromData(png({30, 30}, Qt::green)).save(file));

  addTemplate(QStringLiteral("E 空白无图标"), -1, -1, QVariant(), background);
  addTemplate(QStringLiteral("D 文件"), 0, 0, icon, background, file);
  addTemplate(QStringLiteral("C 账套文件"), 0, 0, QVariant(), QVariant(), path);
  addTemplate(QStringLiteral("B 嵌入背景带旧图标"), 0, -1, icon, background);
  addTemplate(QStringLiteral("A 空白"), -1, -1, icon, background);

  // Whether anything opens the account set file while the gallery loads.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN), 0);
  const QList<library::GalleryEntry> entries = library::loadGalleryEntries(db(), QStringLiteral("常用票据"));
  QList<library::GalleryPicture> pictures;
  for (const library::GalleryEntry &e : entries)
    pictures << library::loadGalleryPicture(db(), QStringLiteral("常用票据"), e.name, QSize(100, 100));
  char events[4096];
  EXPECT_LE(read(watch, events, sizeof events), 0) << "the account set file was opened";
  close(watch);

  struct Case {
    QString name;
    QSize picture; // 0 x 0: no picture
    bool enlarge;
  } cases[] = {
      {QStringLiteral("A 空白"), {10, 10}, false},
      {QStringLiteral("B 嵌入背景带旧图标"), {40, 20}, true},
      // The account set itself named as the background file: never opened.
      {QStringLiteral("C 账套文件"), {0, 0}, true},
      {QStringLiteral("D 文件"), {30, 30}, true},
      {QStringLiteral("E 空白无图标"), {0, 0}, false},
  };
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name.toStdString());
    EXPECT_EQ(entries[qsizetype(i)].name, cases[i].name);
    EXPECT_EQ(pictures[qsizetype(i)].image.size(), cases[i].picture);
    if (!cases[i].picture.isEmpty()) {
      EXPECT_EQ(pictures[qsizetype(i)].enlarge, cases[i].enlarge);
    }
  }
}

// An icon keeps its size in a large cell; a background fills the room.
TEST_F(GalleryCanvasTest, IconsAreNeverEnlargedBackgroundsAre) {
  library::GalleryCanvas canvas;
  canvas.resize(800, 200);
  const library::GalleryEntry icon{
      .name = QStringLiteral("图标"), .picture = QImage::fromData(png({10, 10}, Qt::red)), .enlarge = false};
  const library::GalleryEntry background{
      .name = QStringLiteral("背景"), .picture = QImage::fromData(png({10, 10}, Qt::blue)), .enlarge = true};
  canvas.setEntries({icon, background}, QString(), QString());
  const QImage drawn = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int red = 0, blue = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      const QRgb c = drawn.pixel(x, y);
      red += c == qRgb(255, 0, 0);
      blue += c == qRgb(0, 0, 255);
    }
  EXPECT_EQ(red, 100);
  EXPECT_GT(blue, 100 * 20);
}

// The pending template carries the mark of its kind: a copy is not shown
// as if it were going to move.
TEST_F(GalleryCanvasTest, APendingCutAndAPendingCopyCarryDifferentMarks) {
  library::GalleryCanvas canvas;
  canvas.resize(400, 100);
  const QList<library::GalleryEntry> entries{{.name = QStringLiteral("A")}, {.name = QStringLiteral("B")}};
  auto marks = [&](const QString &clip) {
    canvas.setEntries(entries, clip, QString());
    const QImage drawn = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int cut = 0, copy = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        cut += drawn.pixel(x, y) == library::GalleryCanvas::cutMarkColour();
        copy += drawn.pixel(x, y) == library::GalleryCanvas::copyMarkColour();
      }
    return std::pair{cut, copy};
  };
  const auto [cutOfCut, copyOfCut] = marks(QStringLiteral("剪切|B"));
  test::grabWidget(&canvas, QStringLiteral("gallery_pending_cut"));
  EXPECT_GT(cutOfCut, 0);
  EXPECT_EQ(copyOfCut, 0);
  const auto [cutOfCopy, copyOfCopy] = marks(QStringLiteral("复制|B"));
  test::grabWidget(&canvas, QStringLiteral("gallery_pending_copy"));
  EXPECT_EQ(cutOfCopy, 0);
  EXPECT_GT(copyOfCopy, 0);
  EXPECT_EQ(marks(QString()), (std::pair{0, 0}));
}

// A folder of a thousand templates with scanned forms costs what shows:
// the pictures of the visible cells are read and kept, not all of them, and
// the canvas holds no drawing as tall as its rows.
TEST_F(GalleryCanvasTest, AFolderOfAThousandReadsOnlyThePicturesThatShow) {
  const int kTemplates = 1000;
  const QByteArray form = png({400, 300}, Qt::blue);
  ASSERT_TRUE(db().exec(QStringLiteral("BEGIN")));
  for (int i = 0; i < kTemplates; ++i)
    addTemplate(QStringLiteral("模板%1").arg(i, 4, 10, QLatin1Char('0')), 0, -1, QVariant(), form);
  ASSERT_TRUE(db().exec(QStringLiteral("COMMIT")));

  QWidget visible;
  visible.resize(800, 600);
  auto *canvas = new library::GalleryCanvas(&visible);
  int reads = 0;
  canvas->setPictureLoader([&](const library::GalleryEntry &e, QSize room) {
    ++reads;
    return library::loadGalleryPicture(db(), QStringLiteral("常用票据"), e.name, room);
  });
  const int side = 800 / library::GalleryCanvas::kColumns;
  const int rows = kTemplates / library::GalleryCanvas::kColumns;
  canvas->setGeometry(0, 0, 800, rows * side);
  visible.show();

  const size_t before = heldBytes();
  canvas->setEntries(library::loadGalleryEntries(db(), QStringLiteral("常用票据")), QString(), QString());
  ASSERT_EQ(canvas->count(), kTemplates);
  const int shownCells = (600 / side + 1) * library::GalleryCanvas::kColumns;
  auto cellColour = [&](int index) {
    const QImage drawn = visible.grab().toImage();
    const QPoint centre = canvas->mapTo(&visible, canvas->cellRect(index).center()) - QPoint(0, 20);
    return drawn.pixelColor(centre);
  };
  EXPECT_EQ(cellColour(5), QColor(Qt::blue));
  EXPECT_GT(reads, 0);
  EXPECT_LE(reads, shownCells);
  EXPECT_LT(heldBytes() - before, size_t(40) << 20);

  // Scrolled to the end, the last cells read theirs; far fewer are kept
  // than the folder holds.
  for (int row = 0; row < rows; row += 2) {
    canvas->move(0, -row * side);
    visible.grab();
  }
  EXPECT_EQ(cellColour(kTemplates - 1), QColor(Qt::blue));
  EXPECT_LE(canvas->keptThumbnails(), 8 * shownCells);
  EXPECT_LT(heldBytes() - before, size_t(40) << 20);
  test::grabWidget(&visible, QStringLiteral("gallery_thousand_end"));
}

} // namespace
} // namespace tq
