#pragma once

// The login window on a fixture account set, driven as a user would: the
// fixture the login tests share.
#include "app/app_fixture.h"
#include "app/frm_login.h"
#include "app/login_ini.h"
#include "app/mdi_frm.h"
#include "app/single_instance.h"
#include "data/names.h"
#include "data/session.h"
#include "data/user_password.h"
#include "elements/element.h"
#include "elements/text/combo_box.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"
#include "platform/controls/status_bar.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/journal_mode.h"
#include "platform/db/password_hash.h"
#include "platform/ui/program_folder.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/small_disk.h"
#include "support/spoiled_file.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <functional>

#include <optional>

namespace tq {

class FrmLoginTest : public test::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(expectLoginElements());
    // A second user with a password, and the administrator as last user.
    execOn(accountSet(), QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES (?, ?)"),
           {QStringLiteral("张三"), data::UserPassword::hash(QStringLiteral("abc123"))});
  }

  FrmLogin &load(FrmLogin::LoadResult expected = FrmLogin::LoadResult::Shown) {
    FrmLogin &login = FrmLogin::instance();
    EXPECT_EQ(login.Load(), expected);
    return login;
  }
  // The window shown and active, its password box holding the focus; null
  // (with a failure) otherwise.
  QPlainTextEdit *showWithThePasswordBoxFocused(FrmLogin &login) {
    login.show();
    QApplication::setActiveWindow(&login);
    if (!QTest::qWaitForWindowActive(&login)) {
      ADD_FAILURE() << "the login window does not become active";
      return nullptr;
    }
    QApplication::processEvents();
    auto *edit = login.UserPsw()->findChild<QPlainTextEdit *>();
    if (!edit || !edit->hasFocus()) {
      ADD_FAILURE() << "the password box does not hold the focus";
      return nullptr;
    }
    return edit;
  }
  QString text(Element *e) const { return e ? e->property("Text").toString() : QString(); }
  void chooseUser(FrmLogin &login, const QString &user) {
    // A pick from the user list, as the list reports it.
    Element *list = login.UserName();
    const int count = list->property("ListCount").toInt();
    for (int i = 0; i < count; ++i) {
      QString item;
      QMetaObject::invokeMethod(list, "List", Q_RETURN_ARG(QString, item), Q_ARG(int, i));
      if (item == user) {
        list->setProperty("ListIndex", i);
        QVariantList none;
        emit list->ObjectEvent(QStringLiteral("SelectedIndexChanged"), none);
        return;
      }
    }
    ADD_FAILURE() << "no user " << user.toStdString();
  }
  void clickCheck(Element *check) {
    // The click lands on whatever part of the element lies under its centre.
    const QPoint centre = check->rect().center();
    QWidget *part = check->childAt(centre);
    QWidget *target = part ? part : check;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(check, centre));
  }
  qint64 lastUserId() {
    return scalarOn(accountSet(), QStringLiteral("SELECT 最后登录用户ID FROM 账套设置")).toLongLong();
  }
  qint64 idOf(const QString &user) {
    return scalarOn(accountSet(), QStringLiteral("SELECT ID FROM 系统登录表 WHERE 用户名称 = ?"), {user})
        .toLongLong();
  }
};

} // namespace tq
