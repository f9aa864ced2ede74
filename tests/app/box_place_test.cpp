// Message boxes and the login on a real X server with a window manager: a
// box opens centred on the window that raised it, wherever that lies, and
// the login opened again from the main window is centred on the screen.
#include "app/app_fixture.h"
#include "app/frm_login.h"
#include "app/wm_display.h"
#include "platform/ui/ui_service.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tq {
namespace {

const char *const kOut = "TQ_BOX_PLACE_OUT";

QString placeLine(const QString &name, const QWidget *w) {
  const QRect r = test::placeOnScreen(w->winId());
  return QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Once the next box is up and placed, tells where it lies and closes it.
void answerNextBox(QStringList &lines) {
  auto *poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, &lines] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
      return;
    poll->stop();
    poll->deleteLater();
    EXPECT_TRUE(test::waitUntilPlaced(*box)) << box->text().toStdString();
    lines << placeLine(QStringLiteral("box"), box) + QLatin1Char(' ') + box->text();
    box->done(0);
  });
  poll->start(20);
}

// ---- the boxes, raised in a child process on the test's display

class BoxPlaceChild : public test::AppTest {};

TEST_F(BoxPlaceChild, RaisesBoxesAndTellsWhereTheyLie) {
  const QString out = qEnvironmentVariable(kOut);
  if (out.isEmpty())
    GTEST_SKIP() << "runs only as a child of BoxPlace";
  UiService *scripted = UiService::setInstance(nullptr); // the real boxes
  QStringList lines;

  // A framed window off the screen's middle raises a box.
  QWidget owner;
  owner.setWindowTitle(QStringLiteral("主窗口"));
  owner.setGeometry(520, 430, 700, 500);
  owner.show();
  owner.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
  ASSERT_TRUE(test::waitUntilPlaced(owner));
  lines << placeLine(QStringLiteral("owner"), &owner);
  answerNextBox(lines);
  ui::warn(QStringLiteral("第一个"));

  // The login over it, as status pane 7 opens it, and a wrong password.
  FrmLogin &login = FrmLogin::instance();
  ASSERT_EQ(login.Load(), FrmLogin::LoadResult::Shown);
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&login));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !login.fadeRunning(); }, 5000));
    EXPECT_TRUE(test::waitUntilPlaced(login));
    lines << placeLine(QStringLiteral("login"), &login);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wrong"));
    answerNextBox(lines);
    login.BtnOK_Click();
    login.reject();
  });
  login.showModalOver(&owner);
  FrmLogin::destroyInstance();

  UiService::setInstance(scripted);
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(lines.join(QLatin1Char('\n')).toUtf8());
  ASSERT_TRUE(file.flush());
}

// ---- where they lay

QRect rectOf(const QString &line) {
  const QStringList v = line.split(QLatin1Char(' '));
  return v.size() < 5 ? QRect() : QRect(v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toInt());
}

void expectCentredOn(const QRect &inner, const QRect &outer, const char *what) {
  const QPoint off = inner.center() - outer.center();
  EXPECT_LE(std::abs(off.x()), 1) << what << ": " << off.x() << "," << off.y() << " off the middle";
  EXPECT_LE(std::abs(off.y()), 1) << what << ": " << off.x() << "," << off.y() << " off the middle";
}

TEST(BoxPlace, BoxesOpenCentredOnTheirWindowAndTheLoginOnTheScreenUnderAWindowManager) {
  if (const QString tool = test::WmDisplay::missingTool(); !tool.isEmpty())
    GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/setup --tests installs it)";
  test::TempFolder folder;
  test::WmDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(folder.file(QStringLiteral("home")), &why)) << why;
  QProcessEnvironment env = display.environment();
  const QString out = folder.file(QStringLiteral("places.txt"));
  env.insert(QString::fromLatin1(kOut), out);
  QString log;
  ASSERT_TRUE(test::runChild(env, QStringLiteral("BoxPlaceChild.RaisesBoxesAndTellsWhereTheyLie"), &log))
      << log.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.toStdString();
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString() << "\n" << log.toStdString();
  SCOPED_TRACE(lines.join(QLatin1Char('\n')).toStdString());
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 第一个")));
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" 密码错误！")));
  expectCentredOn(rectOf(lines[1]), rectOf(lines[0]), "the box over the main window");
  expectCentredOn(rectOf(lines[2]), QRect(0, 0, 1280, 1024), "the login");
  expectCentredOn(rectOf(lines[3]), rectOf(lines[2]), "the box over the login");
}

} // namespace
} // namespace tq
