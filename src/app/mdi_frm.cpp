/*
 * Runs the main window as one lazily made object that hosts an MDI workspace, a status bar and an
 * optional notification-area icon. The account set's path must be set before Load, which builds
 * the status bar, opens the set through the session and then places the main page in the
 * workspace. Opening an account set also rereads its tray setting, which decides whether
 * minimising hides the window. Later period changes reach the status bar through a callback held
 * by the session.
 */
#include "app/mdi_frm.h"

#include "app/frm_login.h"
#include "app/main_frm.h"
#include "data/names.h"
#include "data/session.h"
#include "platform/controls/skin.h"
#include "platform/controls/status_bar.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QSystemTrayIcon>

namespace tq {

namespace {
// Returns a reference to the slot, so that instance() can fill it and the destructor can empty it.
MDIFrm *&instancePtr() {
  static MDIFrm *p = nullptr;
  return p;
}
} // namespace

MDIFrm &MDIFrm::instance() {
  if (!instancePtr())
    instancePtr() = new MDIFrm;
  return *instancePtr();
}

MDIFrm *MDIFrm::existing() {
  return instancePtr();
}

void MDIFrm::destroyInstance() {
  delete instancePtr(); // the destructor clears the pointer
}

MDIFrm::MDIFrm(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MDIFrm"));
  setWindowTitle(QStringLiteral("KelmQuorvex"));
  mdiArea_ = new QMdiArea(this);
  mdiArea_->setBackground(Skin::workspaceColor());
  // A window closed gives the front back to the one the clerk came from,
  // not to the next one opened after it.
  mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);
}

MDIFrm::~MDIFrm() {
  if (tray_)
    tray_->hide();
  if (instancePtr() == this)
    instancePtr() = nullptr;
}

void MDIFrm::Load() {
  if (loaded_)
    return;
  // Set before the work starts, so a nested call during loading returns at once instead of
  // building a second status bar.
  loaded_ = true;
  SetFormIcon(this);
  buildStatusBar();
  if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
    Skin::apply(*app);
  // Needs the status bar built first, because the company and period are written only when it
  // exists.
  AddAccount();
  showMaximized();
  MainFrm::instance().showIn(this);
}

void MDIFrm::buildStatusBar() {
  statusBar_ = new tq::StatusBar(this);
  setStatusBar(statusBar_);
  const QColor workspace = Skin::workspaceColor();
  statusBar_->addPane(1, QStringLiteral("就绪"), 0, true);
  statusBar_->addProgressPane(0, 150);
  statusBar_->addPane(2, QStringLiteral("|"));
  statusBar_->setPaneBackground(2, workspace);
  statusBar_->setPaneVisible(2, false);
  statusBar_->addPane(3, QString(), 250);
  statusBar_->addPane(4, QStringLiteral("|"));
  statusBar_->addPane(5, QString(), 125);
  statusBar_->addPane(6, QStringLiteral("|"));
  statusBar_->addPane(7, QString(), 70);
  statusBar_->addPane(8, QStringLiteral("|"));
  for (int sep : {4, 6, 8})
    statusBar_->paneWidget(sep)->setStyleSheet(
        QStringLiteral("color: %1;").arg(workspace.darker(130).name()));
  if (QProgressBar *bar = ProgressPane())
    bar->setRange(0, 100);
  connect(statusBar_, &tq::StatusBar::paneClicked, this, [this](int id, int) { paneClicked(id); });
  // A closing shows its new period here before it reports success.
  QPointer<MDIFrm> self(this);
  // The destructor does not withdraw this callback, so the guarded pointer turns a call after the
  // window's deletion into a no-op.
  data::Session::setPeriodSink([self](const QString &period) {
    if (self && self->statusBar_)
      self->statusBar_->setPaneText(PanePeriod, period);
  });
}

QProgressBar *MDIFrm::ProgressPane() const {
  return statusBar_ ? statusBar_->progressBar(PaneProgress) : nullptr;
}

bool MDIFrm::AddAccount() {
  data::Session &session = data::Session::current();
  // The login hands over the user before the main window reconnects.
  const qint64 userId = session.userId();
  const QString userName = session.userName();
  conStr_ = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + cnDataSource_ +
            QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=******");
  QString reason;
  if (!session.openAccountSet(cnDataSource_, &reason)) {
    ui::error(QStringLiteral("无法打开账套“%1”：%2").arg(cnDataSource_, reason));
    session.setUser(userId, userName);
    return false;
  }
  // The user saved at the start is put back on the failure path and here, so reconnecting never
  // changes who is logged in.
  session.setUser(userId, userName);
  // Must follow the opening, since the tray setting is read from the newly opened account set.
  AddTrayIcon();
  if (statusBar_) {
    statusBar_->setPaneText(PaneCompany, session.company());
    statusBar_->setPaneText(PanePeriod, session.currentPeriod());
  }
  return true;
}

void MDIFrm::AddTrayIcon() {
  data::Session &session = data::Session::current();
  const QVariant v = session.db().scalar(
      QStringLiteral("SELECT %1 FROM %2")
          .arg(db::quoteName(QStringLiteral("允许最小化到任务栏")), db::quoteName(data::tbl::Settings)));
  // A missing row or a null value counts as off.
  minimizeToTray_ = v.isValid() && !v.isNull() && v.toInt() != 0;
  if (!minimizeToTray_) {
    // The icon may still be showing from an account set that allowed it.
    if (tray_)
      tray_->hide();
    return;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    return; // no notification area: minimising keeps the window in the taskbar
  // The icon and its connection are made once and reused on later reconnects, so one click
  // restores the window once.
  if (!tray_) {
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger)
        restoreFromTray();
    });
  }
  tray_->setIcon(programIcon());
  tray_->setToolTip(trayTip());
  tray_->show();
}

QString MDIFrm::trayTip() {
  const QString version =
      QStringLiteral("%1.%2.%3").arg(TQ_VERSION_MAJOR).arg(TQ_VERSION_MINOR).arg(TQ_VERSION_PATCH);
  // Cuts the whole tip to 64 characters; with version 1.2.3 it has 23 and stays whole.
  return (QStringLiteral("TalvorQuorvex(版本 ") + version + QStringLiteral(")")).left(64);
}

void MDIFrm::restoreFromTray() {
  showNormal();
  showMaximized();
  raise();
  activateWindow();
}

void MDIFrm::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  // The window hides only while its icon is visible, as a click on the icon is what brings it
  // back. The hide is queued so that it runs after the current state change has been handled.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
      minimizeToTray_ && tray_ && tray_->isVisible())
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void MDIFrm::closeEvent(QCloseEvent *event) {
  if (tray_)
    tray_->hide();
  QMainWindow::closeEvent(event);
}

void MDIFrm::paneClicked(int id) {
  if (id != PaneUser)
    return;
  FrmLogin &login = FrmLogin::instance();
  // Without a shown dialog there is nothing to wait for, and no signal is sent.
  if (login.Load() != FrmLogin::LoadResult::Shown)
    return;
  login.setAccountFixed(true);
  login.showModalOver(this);
  // Sent however the dialog ended, so receivers must read the current user from the session.
  emit userSwitched();
}

bool MDIFrm::AddContinuousErrorColumns() {
  db::Database &db = data::Session::current().db();
  const QString column = QStringLiteral("连续纸误差");
  bool ok = true;
  for (const QString &table : {data::tbl::TemplateHeaders, data::tbl::PrinterSchemes}) {
    // An existing column is skipped, which keeps its values from being reset to 0. If the first
    // table has the column and the second lacks it, only the second is altered and filled.
    bool present = false;
    for (const db::ColumnInfo &c : db::columns(db, table))
      present = present || c.name.compare(column, Qt::CaseInsensitive) == 0;
    if (present)
      continue;
    // The call stands left of && so that it runs even after an earlier failure; the other way
    // round, one failed table would stop work on the next.
    ok = db::addColumn(db, table, db::ColumnDef(column, db::ColumnType{db::JetType::Double, 0})) && ok;
    // Gives the rows already in the table 0 instead of null in the new column.
    ok = db.exec(QStringLiteral("UPDATE %1 SET %2=0").arg(db::quoteName(table), db::quoteName(column))) && ok;
  }
  return ok;
}

} // namespace tq
