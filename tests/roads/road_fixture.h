#pragma once

#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace tq {
class MainFrm;
class MDIFrm;
} // namespace tq

namespace tq::test {

// The program as a clerk meets it: the start-up the program itself runs
// (every window registered with the real opener), a program folder made by
// the build's own tool with the shipped account set and the built artwork,
// and the real dialog service except for the dialogs a person answers,
// which the scripted one answers. Each test logs in through the login
// window and walks from the main page.
//
// A failed step says what the clerk would have seen fail, through step().
class RoadTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Names the step the checks that follow belong to (shown on failure).
  void step(const QString &what);

  // Logs in as the user through the login window: the name picked from the
  // list, the password typed, 确定 clicked. True when the main page shows.
  bool logIn(const QString &user = QStringLiteral("系统管理员"), const QString &password = {});
  MDIFrm &mainWindow();
  MainFrm &mainPage();

  // Clicks the main page's task-panel item with this caption (any page).
  void clickTask(const QString &caption);
  // Shows a page of the main page through its navigation picture
  // (0 bill printing, 1 bill management, 2 cashier, 3 system management).
  void showPage(int page);
  // Clicks the picture link with this caption on the page shown.
  void clickPageIcon(const QString &caption);
  // Runs act on the next modal window that comes up (and so on, in order):
  // what a person does in a dialog that blocks the command that opened it.
  void atNextModal(std::function<void(QWidget *)> act);
  int pendingModalActs() const { return int(modalActs_.size()); }
  // Clicks into the widget (an element or a plain control) and types the
  // text key by key into whatever then has the keyboard focus.
  static void typeInto(QWidget *widget, const QString &text);
  // Types the text key by key into whatever has the keyboard focus.
  static void typeKeys(const QString &text);
  // The button of a toolbar or task item with this caption inside the window.
  static QAbstractButton *buttonIn(QWidget *window, const QString &caption);
  // The window in front: the active sub-window of the workspace, or the
  // active top-level window when no sub-window is active.
  QWidget *frontWindow() const;
  // Lets queued events run (timers, deferred activation).
  static void settle(int ms = 50);

  // SQL on the account set through a connection of its own.
  QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
  bool exec(const QString &sql, const QVariantList &params = {}) const;

  QString folder() const { return folder_.path(); }
  QString accountSet() const { return accountSet_; }

  TempFolder folder_;
  QString accountSet_;
  std::unique_ptr<ScriptedUi> ui_;

private:
  void pollModal();
  std::unique_ptr<::testing::ScopedTrace> trace_;
  std::deque<std::function<void(QWidget *)>> modalActs_;
  QList<QPointer<QWidget>> handledModals_;
  bool polling_ = false;
};

} // namespace tq::test
