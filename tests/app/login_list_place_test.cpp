// The login's user list on a real X server with a window manager: started
// again and again with one home, the list drops under its box every time.
// The server and the window manager are this test's own, on a display
// number the server picks, with no socket or lock file left behind, and they
// die with the test even when it is killed.
#include "app/app_fixture.h"
#include "app/frm_login.h"
#include "elements/text/combo_box.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace tq {
namespace {

const char *const kOut = "TQ_LOGIN_LIST_PLACE_OUT";

// Where the display has a window, by its own account: Qt's idea of it is
// what is in question. The login by its id; the list, a window of the root
// that no manager frames, by its size among the root's windows.
QString xwininfo(const QStringList &args) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), args);
  info.waitForFinished(10000);
  return QString::fromLocal8Bit(info.readAllStandardOutput());
}

QPoint placeOnScreen(WId window) {
  const QString out = xwininfo({QStringLiteral("-id"), QString::number(window)});
  const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(out);
  const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(out);
  if (!x.hasMatch() || !y.hasMatch())
    return {-10000, -10000};
  return {x.captured(1).toInt(), y.captured(1).toInt()};
}

QPoint rootWindowOfSize(QSize size) {
  const QRegularExpression place(QStringLiteral("\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s"));
  const QString tree = xwininfo({QStringLiteral("-root"), QStringLiteral("-children")});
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
  QTest::qWait(300); // the window manager has framed and placed it
  auto *users = qobject_cast<SComboBox *>(login.UserName());
  ASSERT_NE(users, nullptr);
  QWidget *box = users->textBox()->viewport();
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  ASSERT_TRUE(users->dropDownOpen());
  DropDownWindow *list = users->dropDownWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  QApplication::processEvents();
  const QPoint window = placeOnScreen(login.winId());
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

// A process that dies with this one, however this one ends.
void dieWithTheTest(QProcess &p) {
  p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess &p) {
  if (p.state() == QProcess::NotRunning)
    return;
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(5000);
  }
}

TEST(LoginListPlace, TheUserListDropsUnderItsBoxOnEveryStartUnderAWindowManager) {
  for (const char *tool : {"Xvfb", "openbox", "xwininfo", "xprop"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed (scripts/setup --tests installs it)";
  test::TempFolder folder;
  const QString home = folder.file(QStringLiteral("home"));
  ASSERT_TRUE(QDir().mkpath(home));

  // The server picks a free display and writes its number to its output;
  // no lock file and no socket file, so a killed server leaves nothing.
  QProcess server;
  dieWithTheTest(server);
  server.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolock"),
                QStringLiteral("-nolisten"), QStringLiteral("unix"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24")});
  ASSERT_TRUE(server.waitForStarted(10000));
  QString display;
  for (int i = 0; i < 100 && display.isEmpty(); ++i) {
    server.waitForReadyRead(100);
    display = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
  }
  ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().toStdString();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
  env.remove(QStringLiteral("SESSION_MANAGER"));

  QProcess manager;
  dieWithTheTest(manager);
  manager.setProcessEnvironment(env);
  manager.start(QStringLiteral("openbox"), {});
  ASSERT_TRUE(manager.waitForStarted(10000));
  // openbox can give up on a display that is slow to answer (a loaded
  // machine); start it again rather than wait on a manager that is gone.
  int managerStarts = 1;
  QByteArray managerErrors;
  const auto managing = [&] {
    if (manager.state() == QProcess::NotRunning && managerStarts < 4) {
      managerErrors += manager.readAllStandardError();
      manager.start(QStringLiteral("openbox"), {});
      manager.waitForStarted(10000);
      ++managerStarts;
    }
    QProcess prop;
    prop.setProcessEnvironment(env);
    prop.start(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    prop.waitForFinished(5000);
    return prop.readAllStandardOutput().contains("window id");
  };
  // A loaded machine may take a while to start the window manager.
  ASSERT_TRUE(QTest::qWaitFor(managing, 60000))
      << "openbox did not take the display after " << managerStarts
      << " starts: " << (managerErrors + manager.readAllStandardError()).toStdString();

  // Each start a program of its own, on one home as a clerk's computer has.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("TQ_TEST_HOME"), home);
  for (int start = 1; start <= 6; ++start) {
    SCOPED_TRACE(start);
    const QString out = folder.file(QStringLiteral("start%1.txt").arg(start));
    env.insert(QString::fromLatin1(kOut), out);
    QProcess child;
    dieWithTheTest(child);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LoginListPlaceChild.OpensTheUserListAndTellsWhereItLies")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAll());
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
  stop(manager);
  stop(server);
}

} // namespace
} // namespace tq
