// The window icon and the synthetic key stroke.
#include "platform/ui/program_folder.h"
#include "platform/ui/window_routines.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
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

} // namespace
} // namespace tq
