// The main page's test fixture, shared by its test files.
#pragma once

#include "app/app_fixture.h"
#include "app/app_windows.h"
#include "app/frm_login.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "data/names.h"
#include "data/session.h"
#include "elements/element.h"
#include "elements/sdrawpic.h"
#include "library/gallery_canvas.h"
#include "library/template_library.h"
#include "platform/controls/folder_tab_bar.h"
#include "platform/controls/sheet_view.h"
#include "platform/controls/skin.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/task_panel.h"
#include "platform/db/schema.h"
#include "platform/ui/settings.h"
#include "support/account_set_fixture.h"
#include "support/fake_opener.h"
#include "support/grab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tq {

// Gives the main page's tests a fixed day, a logged-in session and hand-made mouse events. SetUp
// opens the account set and sets user 1 before the test body runs, so page() and loadFrame() start
// from a ready session. Both return shared instances, and TearDown destroys the page before the
// base fixture clears up.
inline const QDate kToday(2024, 5, 20);

// Sends the event straight to w and returns once it is handled; the real pointer stays put, so no
// enter or leave events follow.
inline void mouseMove(QWidget *w, QPoint p) {
  QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Sends a release without a press, which suits widgets that act on release; a stock Qt button
// would ignore it.
inline void click(QWidget *w, QPoint p = {5, 5}) {
  QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class MainFrmTest : public test::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ui_->setToday(kToday);
    ASSERT_TRUE(data::Session::current().openAccountSet(accountSet()));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  }
  void TearDown() override {
    MainFrm::destroyInstance();
    AppTest::TearDown();
  }
  MainFrm &page() {
    MainFrm &m = MainFrm::instance();
    m.Load();
    // The layout test works out its rectangles from this size.
    m.resize(1100, 760);
    m.show();
    return m;
  }
  // The main frame loaded over the test's account set, as after a login.
  MDIFrm &loadFrame() {
    MDIFrm &main = MDIFrm::instance();
    main.setCnDataSource(accountSet());
    main.Load();
    return main;
  }
  // A column name cannot be bound as a parameter, so it is put into the SQL text; the value is
  // bound.
  void setRight(const QString &right, int value) {
    ASSERT_TRUE(data::Session::current().db().exec(
        QStringLiteral("UPDATE 系统登录表 SET \"%1\" = ? WHERE 用户名称 = '系统管理员'").arg(right),
        {value}));
  }
  // The request the last command sent through the opener.
  QString lastWindow(const test::FakeOpener &opener) {
    return opener.requests().isEmpty() ? QString() : opener.requests().last().window;
  }
};

} // namespace tq
