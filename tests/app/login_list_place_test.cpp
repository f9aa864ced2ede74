// The login's user list on a real X server with a window manager: started
// again and again with one home, the list drops under its box every time.
// The server and the window manager are this test's own, on a display
// number the server picks, with no socket or lock file left behind, and they
// die with the test even when it is killed.
#include "app/app_fixture.h"
#include "app/frm_login.h"
#include "app/wm_display.h"
#include "elements/text/combo_box.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace tq {
namespace {

const char *const kOut = "TQ_LOGIN_LIST_PLACE_OUT";

// The list, a window of the root that no manager frames, by its size among
// the root's windows.
QPoint rootWindowOfSize(QSize size) {
  const QRegularExpression place(QStringLiteral("\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s"));
  const QString tree = test::xwininfo({QStringLiteral("-root"), QStringLiteral("-children")});
  for (const QString &l : tree.split(QLatin1Char('\n')))
    if (const auto m = place.match(l + QLatin1Char(' '));
        m.hasMatch() && QSize(m.captured(1).toInt(), m.captured(2).toInt()) == size)
      return {m.captured(3).toInt(), m.captured(4).toInt()};
  ADD_FAILURE() << "no window of " << size.width() << "x" << size.height() << " on the root:\n"
                << tree.toStdString();
  return {-10000, -10000};
}

// ---- one start of the login, run in a child process on the test's display

class LoginListPlaceChild : public test::AppTest {};

TEST_F(LoginListPlaceChild, OpensTheUserListAndTellsWhereItLies) {
  const QString out = qEnvironmentVariable(kOut);
  if (out.isEmpty())
    GTEST_SKIP() << "runs only as a child of LoginListPlace";
  FrmLogin &login = FrmLogin::instance();
  ASSERT_EQ(login.Load(), FrmLogin::LoadResult::Shown);
  login.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !login.fadeRunning(); }, 5000));
  ASSERT_TRUE(test::waitUntilPlaced(login))
      << "the server has the login at " << test::placeOnScreen(login.winId()).x() << ","
      << test::placeOnScreen(login.winId()).y() << ", Qt at " << login.geometry().x() << ","
      << login.geometry().y();
  auto *users = qobject_cast<SComboBox *>(login.UserName());
  ASSERT_NE(users, nullptr);
  QWidget *box = users->textBox()->viewport();
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  ASSERT_TRUE(users->dropDownOpen());
  DropDownWindow *list = users->dropDownWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  QApplication::processEvents();
  const QPoint window = test::placeOnScreen(login.winId()).topLeft();
  const QPoint shown = rootWindowOfSize(list->size());
  const QPoint boxAt = users->mapTo(&login, QPoint(0, 0));
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                 .arg(window.x())
                 .arg(window.y())
                 .arg(boxAt.x())
                 .arg(boxAt.y())
                 .arg(users->height())
                 .arg(shown.x())
                 .arg(shown.y())
                 .toUtf8());
  ASSERT_TRUE(file.flush());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  FrmLogin::destroyInstance();
}

// ---- the starts

TEST(LoginListPlace, TheUserListDropsUnderItsBoxOnEveryStartUnderAWindowManager) {
  if (const QString tool = test::WmDisplay::missingTool(); !tool.isEmpty())
    GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/setup --tests installs it)";
  test::TempFolder folder;
  test::WmDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(folder.file(QStringLiteral("home")), &why)) << why;
  QProcessEnvironment env = display.environment();

  // Each start a program of its own, on one home as a clerk's computer has.
  for (int start = 1; start <= 6; ++start) {
    SCOPED_TRACE(start);
    const QString out = folder.file(QStringLiteral("start%1.txt").arg(start));
    env.insert(QString::fromLatin1(kOut), out);
    QString log;
    ASSERT_TRUE(
        test::runChild(env, QStringLiteral("LoginListPlaceChild.OpensTheUserListAndTellsWhereItLies"), &log))
        << log.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.toStdString();
    const QStringList v = QString::fromUtf8(file.readAll()).split(QLatin1Char(' '));
    ASSERT_EQ(v.size(), 7) << log.toStdString();
    const QPoint window(v[0].toInt(), v[1].toInt()), box(v[2].toInt(), v[3].toInt());
    const QPoint shown(v[5].toInt(), v[6].toInt());
    EXPECT_EQ(shown, window + box + QPoint(0, v[4].toInt()))
        << "the login lies at " << window.x() << "," << window.y() << "; the list opened at " << shown.x()
        << "," << shown.y() << "\n"
        << log.toStdString();
  }
}

} // namespace
} // namespace tq
