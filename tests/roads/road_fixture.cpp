/*
 * Plays a clerk against the real windows: synthetic clicks and keys go in, and a wait for a stated
 * condition follows. SetUp builds a fresh program folder with its account set and installs the
 * scripted answers; TearDown takes both away again. Commands that open a modal dialog block the
 * click that started them, so their answers are queued beforehand with atNextModal and run by
 * pollModal from a timer inside the dialog's own event loop. The account set can also be read
 * behind the program's back through scalar and exec.
 */
#include "roads/road_fixture.h"

#include "app/frm_login.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "data/session.h"
#include "datatables/data_table_store.h"
#include "datatables/frm_bill_data_tables.h"
#include "elements/element.h"
#include "platform/controls/task_panel.h"
#include "platform/db/database.h"
#include "platform/ui/program_folder.h"
#include "support/account_set_fixture.h"
#include "support/typing.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace tq::test {

namespace {

// Tells of every widget that is shown.
class ShowWatch : public QObject {
public:
  explicit ShowWatch(std::function<void(QObject *)> shown) : shown_(std::move(shown)) {}
  // Returning false lets the event travel on, so the watched widget is shown as usual.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show)
      shown_(watched);
    return false;
  }

private:
  std::function<void(QObject *)> shown_;
};

} // namespace

// The number of tabs is compared with the tables listed in the session's current database, so the
// check follows the account set. Visibility is tested first, and a hidden window costs no read of
// the store.
bool dataTabsBuilt(FrmBill_DataTables *tables) {
  return tables->isVisible() &&
         tables->tabs()->count() == datatables::DataTableStore(data::Session::current().db()).tables().size();
}

// A function-local static is initialised once per process, while gtest calls this for each suite
// built on the fixture; the first call does the work and later ones pass through.
void RoadTest::SetUpTestSuite() {
  // Once per run, as the program does once per start.
  static const bool prepared = (prepareProgram(), true);
  (void)prepared;
}

void RoadTest::SetUp() {
  QString error;
  ASSERT_TRUE(makeShippedProgramFolder(folder_, &error)) << error.toStdString();
  // With TQ_PROGRAM_DIR unset the Bin folder is still made, but nothing is copied into it.
  // QFile::copy does not overwrite, so a file the folder already has stays.
  const QString built = qEnvironmentVariable("TQ_PROGRAM_DIR");
  QDir().mkpath(folder_.file(QStringLiteral("Bin")));
  if (!built.isEmpty())
    for (const QString &f : QDir(built + QStringLiteral("/Bin")).entryList(QDir::Files))
      QFile::copy(built + QStringLiteral("/Bin/") + f, folder_.file(QStringLiteral("Bin/") + f));
  accountSet_ = folder_.file(QStringLiteral("账套.P17"));
  ASSERT_TRUE(QFile::exists(accountSet_));
  ProgramFolder::setPath(folder_.path());
  SingleInstance::setProgramLockPath(folder_.file(QStringLiteral("running.lock")));
  ui_ = std::make_unique<ScriptedUi>();
  MainFrm::setProgramEnd([] {});
  // A dialog shown again (the one login window) is a new appearance, even
  // when it went and came back between two looks.
  showWatch_ = std::make_unique<ShowWatch>([this](QObject *shown) {
    handledModals_.removeIf([shown](const QPointer<QWidget> &w) { return w == shown; });
  });
  // A filter on the application object sees the events of all widgets, so windows created later in
  // the test are watched too.
  QApplication::instance()->installEventFilter(showWatch_.get());
}

// The order matters: the windows are destroyed while the account set is still open and the
// scripted dialogs are still in place, then the account set is closed, and ui_ goes after both.
// The show watch goes first because its callback changes handledModals_.
void RoadTest::TearDown() {
  showWatch_.reset();
  trace_.reset();
  EXPECT_TRUE(modalActs_.empty()) << modalActs_.size() << " dialog(s) expected never came up";
  // With the queue empty, a look that still fires during the teardown ends the polling instead of
  // running an act.
  modalActs_.clear();
  ui_->allowUnusedAnswers();
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
  ui_.reset();
  MainFrm::setProgramEnd([] {});
  SingleInstance::setProgramLockPath(folder_.file(QStringLiteral("unused.lock")));
  ProgramFolder::setPath(QString());
}

void RoadTest::step(const QString &what) {
  // A ScopedTrace takes the newest trace off gtest's stack when it is destroyed. Assigning without
  // this reset would build the new trace first, and the old one's destructor would then remove the
  // new text.
  trace_.reset();
  trace_ = std::make_unique<::testing::ScopedTrace>(__FILE__, __LINE__,
                                                    (QStringLiteral("step: ") + what).toStdString());
}

bool RoadTest::logIn(const QString &user, const QString &password) {
  FrmLogin &login = FrmLogin::instance();
  if (login.Load() != FrmLogin::LoadResult::Shown)
    return false;
  login.show();
  // Keys go to the focus widget, and there is one only in an active window.
  QApplication::setActiveWindow(&login);
  // The window fades in; a clerk types once it is there.
  if (!test::waitUntil([&] { return !login.fadeRunning(); }))
    return false;
  Element *name = login.UserName();
  // The list is walked only when the box does not already show the wanted user.
  if (name->property("Text").toString() != user) {
    // The clerk is in the user list while picking (the focus leaves the
    // password box, which takes it back when clicked).
    for (QWidget *part : name->findChildren<QWidget *>())
      if (part->focusPolicy() & Qt::ClickFocus) {
        // The test on the ClickFocus bit also accepts StrongFocus, which contains it (0xb & 0x2 is
        // not zero).
        part->setFocus(Qt::MouseFocusReason);
        break;
      }
    const int count = name->property("ListCount").toInt();
    for (int i = 0; i < count; ++i) {
      QString item;
      QMetaObject::invokeMethod(name, "List", Q_RETURN_ARG(QString, item), Q_ARG(int, i));
      if (item == user) {
        name->setProperty("ListIndex", i);
        QVariantList none;
        // Raised by hand after the index is set, so a listener that reads ListIndex finds the new
        // choice.
        emit name->ObjectEvent(QStringLiteral("SelectedIndexChanged"), none);
      }
    }
  }
  if (!password.isEmpty())
    typeInto(login.UserPsw(), password);
  QTest::mouseClick(login.BtnOK(), Qt::LeftButton);
  // Login is over only when both windows exist, the main one is loaded and the login window has
  // gone. existing() may still be null while this waits, hence the checks before each use.
  return settle([&] {
    MDIFrm *main = MDIFrm::existing();
    return main && main->isLoaded() && MainFrm::existing() && !login.isVisible();
  });
}

MDIFrm &RoadTest::mainWindow() {
  return MDIFrm::instance();
}
MainFrm &RoadTest::mainPage() {
  return MainFrm::instance();
}

void RoadTest::clickTask(const QString &caption, const std::function<bool()> &done) {
  MainFrm &page = mainPage();
  for (int p = 0; p < 3; ++p) {
    TaskPanel *panel = page.taskPanel(p);
    if (!panel)
      continue;
    for (int group : panel->groupIds())
      for (int id : panel->itemIds(group))
        if (panel->itemCaption(id) == caption) {
          QAbstractButton *button = panel->itemButton(id);
          ASSERT_NE(button, nullptr) << caption.toStdString();
          // The click returns when the command does. A command with a modal dialog stays in here
          // until the dialog closes, so its act must be queued before clickTask is called.
          QTest::mouseClick(button, Qt::LeftButton);
          EXPECT_TRUE(settle(done ? done : [this] { return dialogsAnswered(); }))
              << "what the task " << caption.toStdString() << " was clicked for did not happen";
          return;
        }
  }
  ADD_FAILURE() << "no task-panel item " << caption.toStdString();
}

// Hovers over the page's zone, which should bring up MoveImage, and clicks that. A zone is 1335 /
// 15 = 89 pixels high and the point lies near its middle: y is 44, 133, 222 and 311 for pages 0 to
// 3.
void RoadTest::showPage(int page) {
  MainFrm &main = mainPage();
  auto *left = main.findChild<QWidget *>(QStringLiteral("LeftImage"));
  auto *move = main.findChild<QWidget *>(QStringLiteral("MoveImage"));
  ASSERT_TRUE(left && move);
  // Over the page's zone of the navigation picture, then a click.
  const QPoint over(40, int((page * 1335 + 667) / 15));
  QMouseEvent hover(QEvent::MouseMove, over, left->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(left, &hover);
  if (move->isVisible())
    QTest::mouseClick(move, Qt::LeftButton);
  // The page's picture links are there to be clicked.
  EXPECT_TRUE(settle([&] { return main.currentPage() == page && main.frame(page)->isVisible(); }))
      << "page " << page << " is not shown";
}

// Labels that are not visible are passed over, so a link with the same caption on a hidden page is
// not clicked.
void RoadTest::clickPageIcon(const QString &caption, const std::function<bool()> &done) {
  for (QLabel *label : mainPage().findChildren<QLabel *>())
    if (label->objectName().startsWith(QStringLiteral("SubLabel_")) && label->text() == caption &&
        label->isVisible()) {
      QTest::mouseClick(label, Qt::LeftButton);
      EXPECT_TRUE(settle(done ? done : [this] { return dialogsAnswered(); }))
          << "what the link " << caption.toStdString() << " was clicked for did not happen";
      return;
    }
  ADD_FAILURE() << "no picture link " << caption.toStdString() << " on the page shown";
}

void RoadTest::atNextModal(std::function<void(QWidget *)> act) {
  modalActs_.push_back(std::move(act));
  // The flag keeps a single chain of timers running, however many acts are queued.
  if (!polling_) {
    polling_ = true;
    QTimer::singleShot(20, &pollContext_, [this] { pollModal(); });
  }
}

// Each look runs at most one act, on a modal window not handled yet. The chain ends when a look
// finds the queue empty, and atNextModal starts it again.
void RoadTest::pollModal() {
  if (modalActs_.empty()) {
    polling_ = false;
    return;
  }
  // A window that went away and comes up again (the one login window) is
  // a new appearance.
  handledModals_.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
  QWidget *modal = QApplication::activeModalWidget();
  const bool fresh = modal && modal->isVisible() &&
                     std::none_of(handledModals_.begin(), handledModals_.end(),
                                  [modal](const QPointer<QWidget> &w) { return w == modal; });
  std::function<void(QWidget *)> act;
  if (fresh) {
    // Remembered before the act runs, so a dialog that stays up for several looks uses up one act.
    // With two acts queued, the second waits for another dialog or a new appearance of this one.
    handledModals_ << modal;
    // Taken off the queue before it runs, so dialogsAnswered() already holds while the last act is
    // still at work.
    act = std::move(modalActs_.front());
    modalActs_.pop_front();
  }
  // The next look is armed first: the act may open a modal window of its own.
  QTimer::singleShot(20, &pollContext_, [this] { pollModal(); });
  if (act)
    act(modal);
}

void RoadTest::typeInto(QWidget *widget, const QString &text) {
  ASSERT_NE(widget, nullptr);
  QWidget *target = widget;
  // An element may wrap the control that takes the keys, so the click goes to the child under its
  // centre if there is one. An empty text makes this a plain click that moves the focus.
  if (QWidget *inner = widget->childAt(widget->rect().center()))
    target = inner;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  QApplication::processEvents();
  typeKeys(text);
}

void RoadTest::typeKeys(const QString &text) {
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  typeText(text);
}

// The tooltip is compared as well, which finds buttons whose caption is not in their text. The
// search goes through all levels of children and the first match wins; null when there is none.
QAbstractButton *RoadTest::buttonIn(QWidget *window, const QString &caption) {
  if (!window)
    return nullptr;
  for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
    if (b->text() == caption || b->toolTip() == caption)
      return b;
  return nullptr;
}

QWidget *RoadTest::frontWindow() const {
  if (QWidget *modal = QApplication::activeModalWidget())
    return modal;
  if (MDIFrm *main = MDIFrm::existing())
    if (QMdiArea *area = main->mdiArea())
      if (QMdiSubWindow *sub = area->activeSubWindow())
        return sub->widget();
  return QApplication::activeWindow();
}

bool RoadTest::settle(const std::function<bool()> &done) const {
  QApplication::processEvents();
  // processEvents may leave objects given to deleteLater alive, so their deletion is forced here;
  // a condition that waits for a window to be gone relies on it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return waitUntil(done);
}

// Opens and closes a connection per call. An account set that cannot be opened gives an invalid
// QVariant, which reads as an empty text or 0.
QVariant RoadTest::scalar(const QString &sql, const QVariantList &params) const {
  db::Database db;
  if (!db.open(accountSet_, accountSetPassword()))
    return {};
  return db.scalar(sql, params);
}

bool RoadTest::exec(const QString &sql, const QVariantList &params) const {
  db::Database db;
  return db.open(accountSet_, accountSetPassword()) && db.exec(sql, params);
}

} // namespace tq::test
