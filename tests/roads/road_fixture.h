#pragma once

#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace tq {
class FrmBill_DataTables;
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
// The data-table window has its tabs (built once it is up): one for each
// data table of the account set in use.
bool dataTabsBuilt(FrmBill_DataTables *tables);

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

  // Clicks the main page's task-panel item with this caption (any page),
  // then waits until done holds (by default: every dialog expected with
  // atNextModal has come and been answered).
  void clickTask(const QString &caption, const std::function<bool()> &done = {});
  // Shows a page of the main page through its navigation picture
  // (0 bill printing, 1 bill management, 2 cashier, 3 system management).
  void showPage(int page);
  // Clicks the picture link with this caption on the page shown, then
  // waits as clickTask does.
  void clickPageIcon(const QString &caption, const std::function<bool()> &done = {});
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
  // Whether the window in front is one of class W (a condition for settle).
  template <class W> bool inFront() const { return qobject_cast<W *>(frontWindow()) != nullptr; }
  // Lets the events a click queued run (deferred activation, windows
  // deleted later), then waits until done holds: what the click was for,
  // never a guessed time, so that a loaded machine neither fails a road nor
  // lets it check too early. False when done still fails after ten seconds.
  [[nodiscard]] bool settle(const std::function<bool()> &done) const;
  // What a click waits for when nothing else is named: every dialog
  // expected with atNextModal has come and been answered.
  bool dialogsAnswered() const { return modalActs_.empty(); }
  // Whether the program has told the clerk at least n messages since the
  // records were last cleared (a command's "成功" or refusal).
  bool told(size_t n = 1) const { return ui_->messages().size() >= n; }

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
  std::unique_ptr<QObject> showWatch_; // forgets a handled dialog when it is shown again
  bool polling_ = false;
  // Owns the pending looks for a modal window: they go with the test, so a
  // look armed by one test never runs in the next.
  QObject pollContext_;
};

} // namespace tq::test
