// The window icon, the synthetic key stroke and windows shown maximised in a
// workspace.
#include "platform/ui/program_folder.h"
#include "platform/ui/window_routines.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace tq {
namespace {

struct FolderOverride {
  explicit FolderOverride(const QString &path) { ProgramFolder::setPath(path); }
  ~FolderOverride() { ProgramFolder::setPath(QString()); }
};

TEST(SetFormIcon, TakesTheProgramIconAndLeavesTheWindowAloneWithoutIt) {
  test::TempFolder folder;
  FolderOverride over(folder.path());
  QWidget form;
  SetFormIcon(&form); // no icon file: nothing changes, no message
  EXPECT_TRUE(form.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() ||
              form.windowIcon().isNull());

  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::red);
  QDir().mkpath(folder.file(QStringLiteral("bin")));
  ASSERT_TRUE(img.save(folder.file(QStringLiteral("bin/myicon.ICO")), "ICO")); // any case matches
  SetFormIcon(&form);
  ASSERT_FALSE(form.windowIcon().isNull());
  EXPECT_EQ(form.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

  folder.write(QStringLiteral("bin/myicon.ICO"), "not an icon");
  QWidget other;
  SetFormIcon(&other); // unreadable: left as it was
  EXPECT_TRUE(other.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() ||
              other.windowIcon().isNull());
}

// The icon is read once for all windows, and again when its file is
// replaced, even by a picture of the same size on disk.
TEST(SetFormIcon, TakesAReplacedIconFile) {
  test::TempFolder folder;
  FolderOverride over(folder.path());
  QDir().mkpath(folder.file(QStringLiteral("Bin")));
  const auto colourShown = [&](const QColor &colour) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(colour);
    EXPECT_TRUE(img.save(folder.file(QStringLiteral("Bin/MyIcon.ico")), "ICO"));
    QWidget form;
    SetFormIcon(&form);
    return form.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8);
  };
  EXPECT_EQ(colourShown(Qt::red), QColor(Qt::red));
  EXPECT_EQ(colourShown(Qt::blue), QColor(Qt::blue));
}

// What was read ahead at start-up is what a read then gives; an icon read
// ahead from files replaced since is read again.
TEST(Prefetch, GivesWhatAReadGivesAndNothingStale) {
  test::TempFolder folder;
  FolderOverride over(folder.path());
  QDir().mkpath(folder.file(QStringLiteral("Bin")));
  const auto saveIcon = [&](const QColor &colour) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    EXPECT_TRUE(img.save(folder.file(QStringLiteral("Bin/MyIcon.ico")), "ICO"));
    img.fill(colour.darker());
    EXPECT_TRUE(img.scaled(256, 256).save(folder.file(QStringLiteral("Bin/MyIcon.png")), "PNG"));
  };
  const auto iconPixels = [](const QIcon &icon) {
    QList<QImage> pixels;
    for (const QSize &size : icon.availableSizes())
      pixels << icon.pixmap(size).toImage();
    return pixels;
  };
  saveIcon(Qt::green);
  const QList<QImage> direct = iconPixels(programIcon());
  ASSERT_EQ(direct.size(), 7);

  saveIcon(Qt::red);
  prefetchProgramIcon();
  const QList<QImage> redDirect = [&] {
    QWidget form;
    SetFormIcon(&form);
    return iconPixels(form.windowIcon());
  }();
  EXPECT_EQ(redDirect.value(0).pixel(8, 8), QColor(Qt::red).rgb());
  EXPECT_EQ(redDirect.value(1).pixel(8, 8), QColor(Qt::red).darker().rgb());

  prefetchProgramIcon();
  saveIcon(Qt::blue); // replaced after it was read ahead
  EXPECT_EQ(iconPixels(programIcon()).value(0).pixel(8, 8), QColor(Qt::blue).rgb());

  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::yellow);
  const QString path = folder.file(QStringLiteral("Bin/Login.png"));
  ASSERT_TRUE(picture.save(path, "PNG"));
  prefetchPicture(path, "png");
  const QImage ahead = readPictureAs(path, "png").toImage();
  EXPECT_EQ(ahead, readPictureAs(path, "png").toImage());
  EXPECT_EQ(ahead.pixel(5, 5), QColor(Qt::yellow).rgb());
}

// A field that commits its edited text when it loses the focus, as the
// elements do.
class CommittingEdit : public QLineEdit {
public:
  QString committed;

protected:
  void focusOutEvent(QFocusEvent *e) override {
    committed = text();
    QLineEdit::focusOutEvent(e);
  }
};

// Pictures read as PNG come out as Qt's own reader gives them, pixels and
// format, whether our decoder takes the form or leaves it to Qt's.
TEST(ReadPictureAs, APngGivesQtsOwnPicture) {
  test::TempFolder folder;
  QImage rgb(37, 11, QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      rgb.setPixel(x, y, qRgb(x * 7, y * 23, (x ^ y) * 5));
  const struct {
    const char *name;
    QImage image;
  } cases[] = {
      {"rgb", rgb},
      {"argb", rgb.convertToFormat(QImage::Format_ARGB32).copy()},
      {"grey", rgb.convertToFormat(QImage::Format_Grayscale8)},
      {"palette", rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = c.image;
    if (image.hasAlphaChannel())
      image.setPixel(3, 4, qRgba(10, 20, 30, 40));
    const QString path = folder.path() + QStringLiteral("/%1.png").arg(QLatin1String(c.name));
    ASSERT_TRUE(image.save(path, "PNG"));
    QImageReader reader(path, "png");
    const QImage qts = QPixmap::fromImage(reader.read()).toImage();
    const QImage ours = readPictureAs(path, "png").toImage();
    ASSERT_FALSE(qts.isNull());
    EXPECT_EQ(ours.format(), qts.format());
    EXPECT_EQ(ours, qts);
  }
  // Not a PNG at all: nothing, as from Qt's reader.
  const QString bogus = folder.path() + QStringLiteral("/bogus.png");
  QFile f(bogus);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("not a picture") > 0);
  f.close();
  EXPECT_TRUE(readPictureAs(bogus, "png").isNull());
}

TEST(SendKeyStroke, TabCommitsTheFocusedFieldAndMovesOnBeforeItReturns) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *first = new CommittingEdit;
  auto *second = new QLineEdit;
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setFocus();
  QTest::keyClicks(first, QStringLiteral("123.45"));
  ASSERT_TRUE(first->hasFocus());

  SendKeyStroke(9, false);
  EXPECT_EQ(first->committed, QStringLiteral("123.45"));
  EXPECT_TRUE(second->hasFocus());

  SendKeyStroke(9, true); // a key-up alone moves nothing
  EXPECT_TRUE(second->hasFocus());
  SendKeyStroke('x', false); // other keys reach the field as typed
  EXPECT_EQ(second->text(), QStringLiteral("x"));
}

// A window added maximised over a maximised one leaves the one beneath as it
// is, but the clerk sees what a workspace shows when it restores it at once:
// side by side with a plain Qt workspace, the same picture after each step
// (the new window in front; restored by the clerk, the one beneath at its
// normal size; maximised again; the one beneath brought up; a third one
// opened and closed over it; one minimised).
TEST(AddMaximized, AWindowOverAMaximisedOneLooksAsTheWorkspaceShowsIt) {
  struct Workspace {
    QMainWindow main;
    QMdiArea *area = new QMdiArea;
    Workspace() {
      main.setCentralWidget(area);
      main.resize(640, 480);
      main.show();
    }
    QMdiSubWindow *open(const QString &title, const QColor &colour, bool ours) {
      auto *w = new QWidget;
      w->setWindowTitle(title);
      w->setAutoFillBackground(true);
      QPalette p = w->palette();
      p.setColor(QPalette::Window, colour);
      w->setPalette(p);
      w->setMinimumSize(120, 90);
      if (ours)
        return addMaximized(area, w, [](QMdiSubWindow *sub) { sub->setAttribute(Qt::WA_DeleteOnClose); });
      QMdiSubWindow *sub = area->addSubWindow(w);
      sub->setAttribute(Qt::WA_DeleteOnClose);
      sub->showMaximized();
      return sub;
    }
    QImage picture() {
      QApplication::processEvents();
      return main.grab().toImage();
    }
  } ours, plain;
  QMdiSubWindow *a[2], *b[2];
  int step = 0;
  const auto alike = [&] {
    ++step;
    ASSERT_EQ(ours.area->subWindowList(QMdiArea::StackingOrder).size(),
              plain.area->subWindowList(QMdiArea::StackingOrder).size())
        << "step " << step;
    EXPECT_EQ(ours.picture(), plain.picture()) << "step " << step;
    EXPECT_EQ(ours.area->activeSubWindow()->windowTitle(), plain.area->activeSubWindow()->windowTitle())
        << "step " << step;
  };
  for (int i = 0; i < 2; ++i) {
    Workspace &w = i ? plain : ours;
    a[i] = w.open(QStringLiteral("票据查询 - 支票"), Qt::darkCyan, !i);
    b[i] = w.open(QStringLiteral("单票汇总 - 支票"), Qt::darkYellow, !i);
  }
  alike();
  for (int i = 0; i < 2; ++i)
    b[i]->showNormal(); // the clerk restores the one in front
  alike();
  EXPECT_FALSE(a[0]->isMaximized());
  EXPECT_EQ(a[0]->geometry(), a[1]->geometry());
  for (int i = 0; i < 2; ++i)
    b[i]->showMaximized();
  alike();
  for (int i = 0; i < 2; ++i)
    (i ? plain : ours).area->setActiveSubWindow(a[i]); // the one beneath brought up
  alike();
  for (int i = 0; i < 2; ++i) {
    Workspace &w = i ? plain : ours;
    QMdiSubWindow *c = w.open(QStringLiteral("票据管理 - 支票"), Qt::darkMagenta, !i);
    QApplication::processEvents();
    c->close();
  }
  alike();
  for (int i = 0; i < 2; ++i)
    (i ? plain : ours).area->activeSubWindow()->showMinimized();
  alike();
}

} // namespace
} // namespace tq
