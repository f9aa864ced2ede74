#pragma once

#include <QMainWindow>
#include <QString>

class QMdiArea;
class QProgressBar;
class QSystemTrayIcon;

namespace tq {

class StatusBar;

// The program's one multiple-document main window and its shared context:
// the open account set's path, the caption handed to the next window being
// opened, and the status bar whose panes show the status text, the company,
// the current period and the user. What rights checks and windows read (the
// account set, the user, company, period) lives in the session; the panes
// show it.
class MDIFrm : public QMainWindow {
  Q_OBJECT

public:
  // Status-bar panes by position.
  enum Pane { PaneStatus = 0, PaneProgress = 1, PaneCompany = 3, PanePeriod = 5, PaneUser = 7 };

  // The one shared instance, made on first use but not loaded.
  static MDIFrm &instance();
  // The instance when it has been made, otherwise nullptr.
  static MDIFrm *existing();
  // Closes and deletes the instance (end of the program, tests).
  static void destroyInstance();

  // Loads the window once: icon, status bar and panes, skin, connection to
  // CnDataSource (AddAccount), the main page; then shows it maximised.
  // CnDataSource must be set before.
  void Load();
  bool isLoaded() const { return loaded_; }

  QString CnDataSource() const { return cnDataSource_; }
  void setCnDataSource(const QString &path) { cnDataSource_ = path; }
  // The connection string in the form the system keeps; the password part
  // is masked, since nothing here connects through it.
  QString ConStr() const { return conStr_; }
  QString LoadCaption() const { return loadCaption_; }
  void setLoadCaption(const QString &caption) { loadCaption_ = caption; }

  tq::StatusBar *StatusBar() const { return statusBar_; }
  QProgressBar *ProgressPane() const;
  QMdiArea *mdiArea() const { return mdiArea_; }
  bool MinimizeToTray() const { return minimizeToTray_; }
  QSystemTrayIcon *trayIcon() const { return tray_; }

  // Reconnects the session to CnDataSource and refreshes the company and
  // period panes. False (after telling the user) when the account set cannot
  // be opened; the session keeps the account set it had.
  bool AddAccount();

  // Adds 连续纸误差 to 票据模板表 and 打印方案表 where it is missing
  // (account-set maintenance).
  static bool AddContinuousErrorColumns();

  // The notification-area tip: product name and version.
  static QString trayTip();

signals:
  // The user pane was clicked and the login dialog closed again.
  void userSwitched();

protected:
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  explicit MDIFrm(QWidget *parent = nullptr);
  ~MDIFrm() override;
  void buildStatusBar();
  void AddTrayIcon();
  void paneClicked(int id);
  void restoreFromTray();

  bool loaded_ = false;
  QString cnDataSource_;
  QString conStr_;
  QString loadCaption_;
  tq::StatusBar *statusBar_ = nullptr;
  QMdiArea *mdiArea_ = nullptr;
  QSystemTrayIcon *tray_ = nullptr;
  bool minimizeToTray_ = false;
};

} // namespace tq
