#pragma once

#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <QVariantList>

class QLabel;
class QPushButton;

namespace tq {

class Element;

// The login window: the program starts here. It refuses a second running
// copy, opens the account set named in Login.ini, lists its users, and logs a
// user in after the version and password checks, or at once when the last
// user has automatic login set. Finishing the login hands the account set
// and the user to the main window and closes. Opened again, modal over the
// main window, to switch user or to open another account set.
//
// One shared instance for the run: its flags keep their values while it is
// closed; each opening runs Load again.
class FrmLogin : public QDialog {
  Q_OBJECT

public:
  static FrmLogin &instance();
  static FrmLogin *existing();
  static void destroyInstance();

  enum class LoadResult {
    Refused,  // another copy runs; the program ends
    LoggedIn, // automatic login finished; the window is never shown
    Shown,    // the window is up (or ready to be shown modal) and waits
  };
  // The window's load: the start-up steps. At program start the caller shows
  // the window when the result is Shown.
  LoadResult Load();

  // AccName.Enabled: false keeps the account set fixed (switch user).
  void setAccountFixed(bool fixed);
  // AccName.Text: setting it opens the account set it names, as a choice in
  // the browse dialog does.
  void setAccountText(const QString &text);
  QString accountText() const;
  // Shows the window modal over the main window; returns when it closed.
  int showModalOver(QWidget *owner);

  // The controls, for the openers and tests.
  Element *AccName() const { return accName_; }
  Element *UserName() const { return userName_; }
  Element *UserPsw() const { return userPsw_; }
  Element *SCheckBox_Psw() const { return checkPsw_; }
  Element *SCheckBox_Login() const { return checkLogin_; }
  QPushButton *BtnOK() const { return btnOK_; }
  QPushButton *BtnCancel() const { return btnCancel_; }
  QLabel *LoginLbl() const { return loginLbl_; }

  bool AccountOpened() const { return accountOpened_; }
  bool SettingsChanged() const { return settingsChanged_; }
  bool SkipAutoLogin() const { return skipAutoLogin_; }
  bool fadeRunning() const { return timer1_.isActive(); }

  // The OK button's work (also Enter in the password box).
  void BtnOK_Click();
  // The browse button of AccName.
  void browse();

  // The hint the password box shows until it gets the focus.
  static QString passwordHint() { return QStringLiteral("系统管理员初始密码为空"); }
  static QString fileFilter() { return QStringLiteral("Quorvex2017账套文件(*.P17)|*.P17"); }
  // The window's artwork in the program folder.
  static QString backgroundPath();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void done(int result) override;

private:
  explicit FrmLogin(QWidget *parent = nullptr);
  ~FrmLogin() override;
  void buildControls();
  Element *makeElement(const QString &className, const QString &name, int left, int top, int width,
                       int height);
  void resetControls();
  void markFocusedOption();

  void accountChosen(const QString &text);
  bool OpenAccount(const QString &path);
  void clearAccountControls();
  // The account set's database password is checked (a deliberately slow
  // hash) once the window is up, on a thread of its own; whatever needs the
  // account set to stand (OK, automatic login) waits for the outcome here.
  // A set that fails the check is reported and left as a failed open.
  bool accountChecked();
  void startAccountCheck();
  void userChosen();
  void passwordGotFocus();
  void showRememberedPassword(const QString &user);
  void clearPassword();
  // The open account set as a remembered password is tied to it: its
  // canonical path and the identity of the file (device and inode), so a
  // file put in place of another under the same name is another set.
  QString accountIdentity() const;
  // Whether the box's marker may stand for the user's remembered password.
  bool rememberedPasswordHolds(const QString &user, const QString &typed);
  bool tryAutoLogin();
  void FinishLogin(qint64 userId, const QString &userName);
  void fadeTick();
  void setOpacityNow(double opacity);
  void unloadConnection();

  void onAccNameEvent(const QString &name, QVariantList &args);
  void onUserNameEvent(const QString &name, QVariantList &args);
  void onUserPswEvent(const QString &name, QVariantList &args);

  Element *accName_ = nullptr;
  Element *userName_ = nullptr;
  Element *userPsw_ = nullptr;
  Element *checkPsw_ = nullptr;
  Element *checkLogin_ = nullptr;
  QPushButton *btnOK_ = nullptr;
  QPushButton *btnCancel_ = nullptr;
  QLabel *loginLbl_ = nullptr;
  QLabel *label1_ = nullptr; // the captions of the two options
  QLabel *label2_ = nullptr;
  QTimer timer1_;

  db::Database db_;       // the window's own connection, open while it is loaded
  db::FileUseLock dbUse_; // tells other running copies that db_ is open
  QString openedText_;    // the AccName text last handled
  int checkRun_ = 0;      // counts the connections opened, so a late check outcome finds its own
  QString rememberedFor_; // the user whose remembered password the box shows
  QString rememberedIn_;  // the account set it was remembered in (path and file identity)
  bool accountOpened_ = false;
  bool settingsChanged_ = false;
  bool skipAutoLogin_ = false;
  bool filling_ = false; // the window itself is filling the controls
  short fadeAlpha_ = 5;
  short fadeStep_ = 5;
};

} // namespace tq
