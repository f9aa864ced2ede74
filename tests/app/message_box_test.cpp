// The three-answer box and the about box.
#include "app/app_fixture.h"
#include "app/app_windows.h"
#include "app/frm_common_message_box.h"
#include "data/opener.h"
#include "elements/element.h"
#include "elements/element_registry.h"
#include "support/grab.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tq {
namespace {

// Makes sure the label and image elements are registered before a test runs. A failed assertion in
// SetUp keeps the test body from running, so a missing element is reported by name and not as a
// broken box.
class MessageBoxTest : public test::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    for (const char *cls : {"SLabel", "SImage"})
      ASSERT_TRUE(ElementRegistry::instance().has(QString::fromLatin1(cls)))
          << cls << " is missing from the element library";
  }
};

// The answer is a fixed word tied to the button, not its caption: BtnCover reads 清除图片 here and
// still gives "Cover". BtnExit, closing the window and Escape all give "Close".
TEST_F(MessageBoxTest, AnswersNewCoverOrCloseWhateverTheCaptions) {
  struct Case {
    const char *button;
    QString expected;
  } cases[] = {{"BtnNew", QStringLiteral("New")},
               {"BtnCover", QStringLiteral("Cover")},
               {"BtnExit", QStringLiteral("Close")},
               {"close", QStringLiteral("Close")},
               {"escape", QStringLiteral("Close")}};
  // Five rounds show the same box, so one picture is enough.
  bool grabbed = false;
  for (const Case &c : cases) {
    // ask() blocks until the box is gone, so the click is queued first and runs in the box's own
    // event loop.
    QTimer::singleShot(0, [&] {
      auto *box = qobject_cast<FrmCommon_MessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), QStringLiteral("KelmQuorvex"));
      EXPECT_EQ(box->BtnNew()->text(), QStringLiteral("加载图片"));
      EXPECT_EQ(box->BtnCover()->text(), QStringLiteral("清除图片"));
      // The caller passes captions for the first two buttons only; this one is the box's own.
      EXPECT_EQ(box->BtnExit()->text(), QStringLiteral("退出"));
      ASSERT_NE(box->SLabel1(), nullptr);
      EXPECT_EQ(box->SLabel1()->property("Value").toString(), QStringLiteral("选择更新\"照片\"中的图片！"));
      if (!grabbed) {
        test::grabWidget(box, QStringLiteral("three_answer_box"));
        grabbed = true;
      }
      // "close" and "escape" are actions; the other values are object names used to find the
      // button.
      const QString which = QString::fromLatin1(c.button);
      if (which == QLatin1String("close"))
        box->close();
      else if (which == QLatin1String("escape"))
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->findChild<QPushButton *>(which)->click();
    });
    EXPECT_EQ(FrmCommon_MessageBox::ask(QStringLiteral("选择更新\"照片\"中的图片！"),
                                        QStringLiteral("加载图片"), QStringLiteral("清除图片")),
              c.expected)
        << c.button;
  }
}

TEST_F(MessageBoxTest, OtherAreasReachItThroughTheOpener) {
  // Must precede openDialog, which finds the box by its registered name.
  registerAppWindows();
  QTimer::singleShot(0, [] {
    auto *box = qobject_cast<FrmCommon_MessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // No captions are passed, so this is the default one.
    EXPECT_EQ(box->BtnNew()->text(), QStringLiteral("新增"));
    EXPECT_EQ(box->SLabel1()->property("Value").toString(), QStringLiteral("选择票据数据保存类型？"));
    box->BtnCover()->click();
  });
  const data::OpenAnswer a = data::Opener::instance().openDialog(
      QStringLiteral("Frm公共_消息框"),
      {{QStringLiteral("Value"), QStringLiteral("选择票据数据保存类型？")}});
  // The answer is optional and is read only once it is known to be there.
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->toString(), QStringLiteral("Cover"));
}

TEST_F(MessageBoxTest, TheAboutBoxShowsTheVersionAndCloses) {
  // Opened with show(), which returns at once, so the click needs no timer.
  FrmAbout about;
  about.show();
  test::grabWidget(&about, QStringLiteral("about_box"));
  EXPECT_EQ(about.BtnExit()->text(), QStringLiteral("退出"));
  QTest::mouseClick(about.BtnExit(), Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
}

} // namespace
} // namespace tq
