#include "roads/road_fixture.h"

#include "app/frm_login.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "data/session.h"
#include "elements/element.h"
#include "platform/controls/task_panel.h"
#include "platform/db/database.h"
#include "platform/ui/program_folder.h"
#include "support/account_set_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace tq::test {

void RoadTest::SetUpTestSuite() {
  // Once per run, as the program does once per start.
  static const bool prepared = (prepareProgram(), true);
  (void)prepared;
}

void RoadTest::SetUp() {
  QString error;
  ASSERT_TRUE(makeShippedProgramFolder(folder_, &error)) << error.toStdString();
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
}

void RoadTest::TearDown() {
  trace_.reset();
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
  trace_.reset();
  trace_ = std::make_unique<::testing::ScopedTrace>(__FILE__, __LINE__,
                                                    (QStringLiteral("step: ") + what).toStdString());
}

bool RoadTest::logIn(const QString &user, const QString &password) {
  FrmLogin &login = FrmLogin::instance();
  if (login.Load() != FrmLogin::LoadResult::Shown)
    return false;
  login.show();
  settle();
  Element *name = login.UserName();
  if (name->property("Text").toString() != user) {
    const int count = name->property("ListCount").toInt();
    for (int i = 0; i < count; ++i) {
      QString item;
      QMetaObject::invokeMethod(name, "List", Q_RETURN_ARG(QString, item), Q_ARG(int, i));
      if (item == user) {
        name->setProperty("ListIndex", i);
        QVariantList none;
        emit name->ObjectEvent(QStringLiteral("SelectedIndexChanged"), none);
      }
    }
  }
  if (!password.isEmpty()) {
    QWidget *box = login.UserPsw();
    QLineEdit *edit = box->findChild<QLineEdit *>();
    QWidget *target = edit ? static_cast<QWidget *>(edit) : box;
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::keyClicks(target, password);
  }
  QTest::mouseClick(login.BtnOK(), Qt::LeftButton);
  settle();
  MDIFrm *main = MDIFrm::existing();
  return main && main->isLoaded() && MainFrm::existing() && !login.isVisible();
}

MDIFrm &RoadTest::mainWindow() {
  return MDIFrm::instance();
}
MainFrm &RoadTest::mainPage() {
  return MainFrm::instance();
}

void RoadTest::clickTask(const QString &caption) {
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
          QTest::mouseClick(button, Qt::LeftButton);
          settle();
          return;
        }
  }
  ADD_FAILURE() << "no task-panel item " << caption.toStdString();
}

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

void RoadTest::settle(int ms) {
  QApplication::processEvents();
  QTest::qWait(ms);
  QApplication::processEvents();
}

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
