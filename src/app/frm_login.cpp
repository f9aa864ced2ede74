#include "app/frm_login.h"

#include "app/login_account_open.h"
#include "app/login_ini.h"
#include "app/mdi_frm.h"
#include "app/single_instance.h"
#include "data/names.h"
#include "data/session.h"
#include "data/user_name.h"
#include "data/user_password.h"
#include "elements/element.h"
#include "elements/element_registry.h"
#include "elements/text/combo_box.h"
#include "elements/text/stextbox.h"
#include "platform/controls/status_bar.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"
#include "platform/ui/window_place.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#include <sys/stat.h>

namespace tq {

using data::UserPassword;
using data::col::AutoLogin;
using data::col::ID;
using data::col::LastUserID;
using data::col::RememberPassword;
namespace tbl = data::tbl;
const QString &ColUserName = data::col::UserName;
const QString &ColUserPassword = data::col::UserPassword;

namespace {

FrmLogin *&instancePtr() {
  static FrmLogin *p = nullptr;
  return p;
}

QString q(const QString &name) {
  return db::quoteName(name);
}

// Twips of the window's design, in pixels.
constexpr int px(int twips) {
  return twips / 15;
}

QVariant prop(const Element *e, const char *name) {
  return e ? e->property(name) : QVariant();
}
void setProp(Element *e, const char *name, const QVariant &value) {
  if (e)
    e->setProperty(name, value);
}
QString text(const Element *e) {
  return prop(e, "Text").toString();
}

// The picture on AccName's button: a small open folder, which makes the
// button a browse button.
QImage browsePicture() {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x8A, 0x5A, 0x14), 1));
  p.setBrush(QColor(0xF2, 0xC9, 0x4C));
  p.drawRect(QRectF(1.5, 4.5, 12, 9));
  p.drawRect(QRectF(1.5, 3.0, 5, 2));
  p.setBrush(QColor(0xFF, 0xE0, 0x80));
  QPolygonF front{{3.5, 7.5}, {15.0, 7.5}, {13.5, 13.5}, {1.5, 13.5}};
  p.drawPolygon(front);
  return img;
}

} // namespace

FrmLogin &FrmLogin::instance() {
  if (!instancePtr())
    instancePtr() = new FrmLogin;
  return *instancePtr();
}

FrmLogin *FrmLogin::existing() {
  return instancePtr();
}

void FrmLogin::destroyInstance() {
  delete instancePtr();
}

FrmLogin::FrmLogin(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FrmLogin"));
  setWindowTitle(QStringLiteral("TalvorQuorvex"));
  setFixedSize(px(8130), px(5190));
  timer1_.setInterval(3);
  connect(&timer1_, &QTimer::timeout, this, &FrmLogin::fadeTick);
  buildControls();
  // Borderless, but task bars and switchers still show the program icon
  // (taken last: at start-up it is read while the controls are built).
  if (const QIcon icon = programIcon(); !icon.isNull())
    setWindowIcon(icon);
}

FrmLogin::~FrmLogin() {
  // Hiding the window as QDialog's destructor does moves the focus; the
  // caption marks must not hear of it from a window half torn down.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  unloadConnection();
  if (instancePtr() == this)
    instancePtr() = nullptr;
}

Element *FrmLogin::makeElement(const QString &className, const QString &name, int left, int top, int width,
                               int height) {
  Element *e = ElementRegistry::instance().create(ElementRegistry::fullClassName(className), this, name);
  if (!e)
    return nullptr;
  e->setObjectName(name);
  e->setStatus(1);
  QFont font(installedFamily(QStringLiteral("宋体")));
  font.setPointSize(9);
  e->setElementFont(font);
  e->Move(px(left), px(top), px(width), px(height));
  return e;
}

void FrmLogin::buildControls() {
  // The artwork behind the controls.
  // Its picture is set last: it may still be being read (at start-up).
  auto *back = new QLabel(this);
  back->setObjectName(QStringLiteral("Background"));
  back->setGeometry(rect());
  back->setScaledContents(true);

  auto caption = [this](const QString &name, const QString &textValue, int top) {
    auto *l = new QLabel(textValue, this);
    l->setObjectName(name);
    QFont f(installedFamily(QStringLiteral("黑体")));
    f.setPointSize(12);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(fromWinColor(0x00404040).name()));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(px(3120) - 110, px(top), 104, px(375));
  };
  caption(QStringLiteral("Label3"), QStringLiteral("账套名称："), 2460);
  caption(QStringLiteral("Label4"), QStringLiteral("用户名称："), 3037);
  caption(QStringLiteral("Label5"), QStringLiteral("用户密码："), 3615);

  accName_ = makeElement(QStringLiteral("SComboBox"), QStringLiteral("AccName"), 3120, 2460, 3135, 375);
  setProp(accName_, "ReadOnly", true);
  setProp(accName_, "DropDownPic", browsePicture());
  // A long path would wrap onto a second line the box cannot show; the file
  // name at its end is what tells account sets apart.
  if (auto *combo = qobject_cast<SComboBox *>(accName_))
    combo->setOneLineShowingEnd(true);
  userName_ = makeElement(QStringLiteral("SComboBox"), QStringLiteral("UserName"), 3120, 3037, 3135, 375);
  setProp(userName_, "ComboStyle", 1);
  userPsw_ = makeElement(QStringLiteral("STextBox"), QStringLiteral("UserPsw"), 3120, 3615, 3135, 375);
  // The box can also take the focus as the window comes up (the first control
  // of a window opened again, or the one that kept it), which the element
  // does not report as a GotFocus: the hint must go and the mask come on
  // then as well, or the password is typed in clear after the hint.
  // The window works on the box's edit box (its focus, the hint): a text
  // field builds it when first edited, this one has it at once. The hint
  // goes as the box takes the focus; it is not kept as a placeholder.
  if (auto *box = qobject_cast<STextBox *>(userPsw_))
    box->editBox();
  if (userPsw_)
    for (QWidget *part : userPsw_->findChildren<QWidget *>())
      part->installEventFilter(this);

  auto checkMark = [this](const QString &name, int left, const QString &labelName, const QString &caption) {
    Element *e = makeElement(QStringLiteral("SCheckBox"), name, left, 4087, 255, 255);
    if (e) {
      QFont f = e->Font();
      f.setBold(true);
      e->setElementFont(f);
      setProp(e, "Value", QStringLiteral("0"));
    }
    auto *l = new QLabel(caption, this);
    l->setObjectName(labelName);
    QFont f(installedFamily(QStringLiteral("宋体")));
    f.setPointSize(9);
    l->setFont(f);
    l->setGeometry(px(left + 255) + 2, px(4087) - 1, l->fontMetrics().horizontalAdvance(caption) + 8,
                   px(255) + 2);
    l->setContentsMargins(2, 0, 2, 0);
    return std::pair{e, l};
  };
  std::tie(checkPsw_, label1_) =
      checkMark(QStringLiteral("SCheckBox_Psw"), 3360, QStringLiteral("Label1"), QStringLiteral("记住密码"));
  std::tie(checkLogin_, label2_) = checkMark(QStringLiteral("SCheckBox_Login"), 5040,
                                             QStringLiteral("Label2"), QStringLiteral("自动登录"));
  // The check marks draw no focus of their own: their captions carry the
  // dotted focus frame, as a check box's caption does.
  connect(qApp, &QApplication::focusChanged, this, [this] { markFocusedOption(); });
  markFocusedOption();

  btnOK_ = new QPushButton(QStringLiteral("确  定"), this);
  btnOK_->setObjectName(QStringLiteral("BtnOK"));
  btnOK_->setGeometry(px(3240), px(4440), px(1200), px(360));
  btnOK_->setAutoDefault(false);
  btnCancel_ = new QPushButton(QStringLiteral("取  消"), this);
  btnCancel_->setObjectName(QStringLiteral("BtnCancel"));
  btnCancel_->setGeometry(px(4920), px(4440), px(1185), px(360));
  btnCancel_->setAutoDefault(false);
  connect(btnOK_, &QPushButton::clicked, this, &FrmLogin::BtnOK_Click);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

  loginLbl_ = new QLabel(QStringLiteral("正在进行验证..."), this);
  loginLbl_->setObjectName(QStringLiteral("LoginLbl"));
  loginLbl_->setStyleSheet(QStringLiteral("color: #808080; background: transparent;"));
  loginLbl_->setGeometry(px(360), px(4440), 150, px(360));
  loginLbl_->hide();

  if (accName_)
    connect(accName_, &Element::ObjectEvent, this, &FrmLogin::onAccNameEvent);
  if (userName_)
    connect(userName_, &Element::ObjectEvent, this, &FrmLogin::onUserNameEvent);
  if (userPsw_)
    connect(userPsw_, &Element::ObjectEvent, this, &FrmLogin::onUserPswEvent);
  for (Element *check : {checkPsw_, checkLogin_})
    if (check)
      connect(check, &Element::ObjectEvent, this, [this](const QString &name, QVariantList &) {
        if (name == QLatin1String("Click") && !filling_)
          settingsChanged_ = true;
      });
  // The tab order of the design: account set, user, password, the two
  // options, OK, Cancel.
  QWidget *order[] = {accName_, userName_, userPsw_, checkPsw_, checkLogin_, btnOK_, btnCancel_};
  QWidget *prev = nullptr;
  for (QWidget *w : order) {
    if (!w)
      continue;
    if (prev)
      setTabOrder(prev, w);
    prev = w;
  }

  back->setPixmap(readPictureAs(backgroundPath(), "png"));
  if (back->pixmap().isNull())
    back->setStyleSheet(QStringLiteral("background: #F4F8FD; border: 1px solid #8DB2E3;"));
}

QString FrmLogin::backgroundPath() {
  return ProgramFolder::resolve(QStringLiteral("Bin\\Login.png"));
}

void FrmLogin::markFocusedOption() {
  QWidget *focus = QApplication::focusWidget();
  for (auto [check, label] : {std::pair{checkPsw_, label1_}, std::pair{checkLogin_, label2_}}) {
    if (!check || !label)
      continue;
    const bool focused = focus && (focus == check || check->isAncestorOf(focus));
    if (label->property("focusMark").toBool() == focused && !label->styleSheet().isEmpty())
      continue;
    label->setProperty("focusMark", focused);
    // Dark like a check box's own caption: grey reads as an option that
    // cannot be ticked (the thin 9-point face draws lighter than its colour).
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: 1px %2;")
            .arg(fromWinColor(0x00000000).name(),
                 focused ? QStringLiteral("dotted #202020") : QStringLiteral("solid transparent")));
  }
}

void FrmLogin::keyPressEvent(QKeyEvent *event) {
  // Enter on a focused button presses it, as Space does; the window has no
  // default button, so Enter elsewhere does nothing here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    for (QPushButton *b : {btnOK_, btnCancel_})
      if (b && b->hasFocus()) {
        if (b->isEnabled())
          b->click();
        event->accept();
        return;
      }
  }
  QDialog::keyPressEvent(event);
}

void FrmLogin::resetControls() {
  filling_ = true;
  setProp(accName_, "Enabled", true);
  if (accName_)
    accName_->Refresh();
  clearPassword();
  setProp(checkPsw_, "Value", QStringLiteral("0"));
  setProp(checkLogin_, "Value", QStringLiteral("0"));
  loginLbl_->hide();
  filling_ = false;
}

void FrmLogin::clearPassword() {
  rememberedFor_.clear();
  rememberedIn_.clear();
  // The hint shows only until the box has the focus. A box that keeps it (a
  // user picked without leaving the box) gets no focus again to drop the
  // hint: it is emptied and stays masked, or the password would be typed
  // in clear in front of the grey hint.
  QWidget *focus = focusWidget();
  const bool inBox = userPsw_ && focus && (focus == userPsw_ || userPsw_->isAncestorOf(focus));
  const QString hint = inBox ? QString() : passwordHint();
  // Emptied while still masked: the password never stands in the box in clear.
  setProp(userPsw_, "Value", QString());
  setProp(userPsw_, "Text", QString());
  setProp(userPsw_, "PasswordChar", inBox ? QStringLiteral("*") : QString());
  setProp(userPsw_, "TipText", hint);
  setProp(userPsw_, "Text", hint);
  if (userPsw_)
    userPsw_->Refresh();
}

FrmLogin::LoadResult FrmLogin::Load() {
  if (!SingleInstance::program().tryLock()) {
    ui::info(QStringLiteral("TalvorQuorvex已经运行了！"));
    return LoadResult::Refused;
  }
  resetControls();
  fadeAlpha_ = 5;
  fadeStep_ = 5;
  skipAutoLogin_ = accountOpened_;
  setAccountText(LoginIni::readAccountText(ProgramFolder::path()));
  if (!skipAutoLogin_ && tryAutoLogin())
    return LoadResult::LoggedIn;
  // Fade-in.
  setWindowOpacity(0.0);
  timer1_.start();
  return LoadResult::Shown;
}

bool FrmLogin::tryAutoLogin() {
  if (!db_.isOpen())
    return false;
  const auto rows = db_.select(
      QStringLiteral("SELECT u.%1, u.%2, u.%3 FROM %4 u, %5 s WHERE u.%1 = s.%6")
          .arg(q(ID), q(ColUserName), q(AutoLogin), q(tbl::Users), q(tbl::Settings), q(LastUserID)));
  if (!rows || rows->isEmpty() || rows->value(0, 2).toInt() == 0 ||
      !data::isValidUserName(rows->value(0, 1).toString()))
    return false;
  // Automatic login checks the version as OK does; a wrong version waits
  // for the user, who is told on OK.
  const QVariant ver =
      db_.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q(data::col::Ver), q(tbl::Version)));
  if (ver.toString().trimmed().toDouble() != 2017 || !accountChecked())
    return false;
  FinishLogin(rows->value(0, 0).toLongLong(), rows->value(0, 1).toString());
  return true;
}

void FrmLogin::setAccountFixed(bool fixed) {
  setProp(accName_, "Enabled", !fixed);
  if (accName_)
    accName_->Refresh();
}

QString FrmLogin::accountText() const {
  return text(accName_);
}

void FrmLogin::setAccountText(const QString &textValue) {
  filling_ = true;
  setProp(accName_, "Value", textValue);
  setProp(accName_, "Text", textValue);
  filling_ = false;
  accountChosen(textValue);
}

void FrmLogin::onAccNameEvent(const QString &name, QVariantList &) {
  if (filling_)
    return;
  if (name == QLatin1String("DropDownPicClick")) {
    if (prop(accName_, "Enabled").toBool()) // a fixed account set cannot be browsed away
      browse();
  } else if (name == QLatin1String("TextChanged") && text(accName_) != openedText_)
    accountChosen(text(accName_));
}

void FrmLogin::accountChosen(const QString &textValue) {
  openedText_ = textValue;
  const QString path = LoginIni::resolveAccountPath(textValue, ProgramFolder::path());
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    unloadConnection();
    ui::warn(QStringLiteral("指定账套不存在或账套路径不正确！"));
    btnOK_->setEnabled(false);
    accountOpened_ = false;
    skipAutoLogin_ = true;
    return;
  }
  const bool opened = OpenAccount(path);
  btnOK_->setEnabled(opened);
  accountOpened_ = opened;
  if (!opened)
    skipAutoLogin_ = true;
}

void FrmLogin::clearAccountControls() {
  filling_ = true;
  clearPassword();
  setProp(checkPsw_, "Value", QStringLiteral("0"));
  setProp(checkLogin_, "Value", QStringLiteral("0"));
  if (userName_)
    QMetaObject::invokeMethod(userName_, "Clear");
  setProp(userName_, "Value", QString());
  setProp(userName_, "Text", QString());
  filling_ = false;
}

bool FrmLogin::OpenAccount(const QString &path) {
  // Nothing typed or remembered for the set before carries over to this one.
  clearAccountControls();
  unloadConnection();
  // At start-up the set may have been opened and checked already, while
  // the font configuration was read.
  OpenedAccountSet set;
  if (std::optional<OpenedAccountSet> ahead = takeLoginAccountAhead(path)) {
    set = std::move(*ahead);
  } else if (QString why = openLoginAccountSet(path, set); !why.isEmpty()) {
    if (!settleLeftJournal(path, &why) || !(why = openLoginAccountSet(path, set)).isEmpty()) {
      if (!why.isEmpty())
        ui::warn(why);
      unloadConnection();
      return false;
    }
  }
  dbUse_ = std::move(set.use);
  db_ = std::move(set.db);
  if (db_.isReadOnly())
    ui::warn(QStringLiteral("此账套文件是只读的：可以查看，但任何修改都无法保存。"));
  const auto users = db_.select(
      QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2").arg(q(ColUserName), q(ID), q(tbl::Users)));
  if (!users) {
    // Nothing of that name: not an account set; otherwise say what stopped
    // the read (damage, a view or trigger of the file ended for its time).
    const QString why = db_.lastError();
    const bool named =
        db_.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                   {tbl::Users})
            .toInt() > 0;
    ui::warn(QStringLiteral("无法打开账套：") + (named ? why : db::describe(db::OpenFailure::NotOurs)));
    unloadConnection();
    return false;
  }
  filling_ = true;
  QStringList names;
  bool refused = false;
  for (int i = 0; i < users->size(); ++i) {
    const QString name = users->value(i, 0).toString();
    // A name that only looks like another user's is not offered at all.
    if (!data::isValidUserName(name)) {
      refused = true;
      continue;
    }
    names << name;
    QMetaObject::invokeMethod(userName_, "AddItem", Q_ARG(QString, name),
                              Q_ARG(int, users->value(i, 1).toInt()), Q_ARG(QString, QString()));
  }
  filling_ = false;
  // The list shows every user of an office at once, 系统管理员 first, rather
  // than scrolled to the last one (up to a screenful of names).
  setProp(userName_, "MaxDropDownItems", std::clamp(int(names.size()), 8, 24));
  if (refused)
    ui::warn(QStringLiteral("账套中有用户名称含有不可见字符、控制字符或首尾空格，这些用户不能登录。"));
  if (names.isEmpty()) {
    ui::warn(QStringLiteral("该账套中没有用户，无法登录！"));
    return false;
  }
  filling_ = true;
  const auto last = db_.select(QStringLiteral("SELECT u.%1, u.%2, u.%3 FROM %4 u, %5 s WHERE u.%6 = s.%7")
                                   .arg(q(ColUserName), q(RememberPassword), q(AutoLogin), q(tbl::Users),
                                        q(tbl::Settings), q(ID), q(LastUserID)));
  const int index = last && !last->isEmpty() ? int(names.indexOf(last->value(0, 0).toString())) : -1;
  if (index >= 0) {
    setProp(userName_, "ListIndex", index);
    const bool remember = last->value(0, 1).toInt() != 0;
    setProp(checkPsw_, "Value", remember ? QStringLiteral("1") : QStringLiteral("0"));
    setProp(checkLogin_, "Value", last->value(0, 2).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    if (remember)
      showRememberedPassword(names[index]);
  } else {
    setProp(userName_, "ListIndex", 0);
  }
  filling_ = false;
  return true;
}

bool FrmLogin::accountChecked() {
  if (!db_.passwordCheckPending())
    return db_.isOpen();
  if (db_.finishPasswordCheck())
    return true;
  const QString why = db_.lastError();
  unloadConnection();
  clearAccountControls();
  btnOK_->setEnabled(false);
  accountOpened_ = false;
  skipAutoLogin_ = true;
  ui::warn(QStringLiteral("无法打开账套：") + why);
  return false;
}

QString FrmLogin::accountIdentity() const {
  if (!db_.isOpen())
    return {};
  const QString path = QFileInfo(db_.path()).canonicalFilePath();
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
    return {};
  return QStringLiteral("%1|%2|%3").arg(path).arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

bool FrmLogin::rememberedPasswordHolds(const QString &user, const QString &typed) {
  if (typed != UserPassword::rememberedMarker() || rememberedFor_.isEmpty() || rememberedFor_ != user)
    return false;
  const QString here = accountIdentity();
  if (here.isEmpty() || rememberedIn_ != here)
    return false;
  // The account set itself must still say the user's password is remembered.
  const QVariant flag = db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                       .arg(q(RememberPassword), q(tbl::Users), q(ColUserName)),
                                   {user});
  return flag.isValid() && flag.toInt() != 0;
}

void FrmLogin::showRememberedPassword(const QString &user) {
  rememberedFor_ = user;
  rememberedIn_ = accountIdentity();
  setProp(userPsw_, "TipText", QString());
  setProp(userPsw_, "PasswordChar", QStringLiteral("*"));
  setProp(userPsw_, "Value", UserPassword::rememberedMarker());
  setProp(userPsw_, "Text", UserPassword::rememberedMarker());
  if (userPsw_)
    userPsw_->Refresh();
}

void FrmLogin::onUserNameEvent(const QString &name, QVariantList &) {
  if (name == QLatin1String("SelectedIndexChanged") && !filling_)
    userChosen();
}

void FrmLogin::userChosen() {
  filling_ = true;
  clearPassword();
  const QString user = text(userName_);
  const auto row = db_.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                  .arg(q(RememberPassword), q(AutoLogin), q(tbl::Users), q(ColUserName)),
                              {user});
  if (row && !row->isEmpty()) {
    const bool remember = row->value(0, 0).toInt() != 0;
    setProp(checkPsw_, "Value", remember ? QStringLiteral("1") : QStringLiteral("0"));
    setProp(checkLogin_, "Value", row->value(0, 1).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    if (remember)
      showRememberedPassword(user);
  }
  filling_ = false;
  settingsChanged_ = true;
}

void FrmLogin::onUserPswEvent(const QString &name, QVariantList &args) {
  if (name == QLatin1String("CtlGotFocus")) {
    passwordGotFocus();
  } else if (name == QLatin1String("KeyDown") && !args.isEmpty() && args[0].toInt() == 13) {
    args[0] = QVariant::fromValue<short>(0); // swallowed: Enter acts as OK
    QMetaObject::invokeMethod(this, &FrmLogin::BtnOK_Click, Qt::QueuedConnection);
  }
}

void FrmLogin::passwordGotFocus() {
  if (prop(userPsw_, "TipText").toString().isEmpty() && prop(userPsw_, "PasswordChar").toString() == "*")
    return;
  setProp(userPsw_, "TipText", QString());
  setProp(userPsw_, "PasswordChar", QStringLiteral("*"));
  if (text(userPsw_) == passwordHint())
    setProp(userPsw_, "Text", QString());
  if (userPsw_)
    userPsw_->Refresh();
}

void FrmLogin::BtnOK_Click() {
  if (!btnOK_->isEnabled() || !db_.isOpen())
    return;
  loginLbl_->show();
  loginLbl_->repaint();
  struct HideLabel {
    QLabel *l;
    ~HideLabel() { l->hide(); }
  } hideLabel{loginLbl_};
  if (!accountChecked())
    return;

  const QString user = text(userName_);
  if (!data::isValidUserName(user)) {
    ui::warn(data::invalidUserNameMessage());
    return;
  }
  const auto rows = db_.select(
      QStringLiteral("SELECT u.%1, u.%2, v.%3 FROM %4 u, %5 v WHERE u.%6 = ?")
          .arg(q(ID), q(ColUserPassword), q(data::col::Ver), q(tbl::Users), q(tbl::Version), q(ColUserName)),
      {user});
  const bool found = rows && !rows->isEmpty();
  const QVariant ver =
      found ? rows->value(0, 2)
            : db_.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q(data::col::Ver), q(tbl::Version)));
  if (ver.toString().trimmed().toDouble() != 2017) {
    ui::warn(QStringLiteral("您打开的账套版本不正确，请检查！"));
    return;
  }
  QString typed = text(userPsw_);
  typed.remove(passwordHint());
  const qint64 userId = found ? rows->value(0, 0).toLongLong() : 0;
  const QString stored = found ? rows->value(0, 1).toString() : QString();
  const bool byMarker = found && rememberedPasswordHolds(user, typed);
  const bool byPassword = found && !byMarker && UserPassword::matches(stored, typed);
  if (!byMarker && !byPassword) {
    const QString refused = found ? UserPassword::refusal(stored) : QString();
    ui::warn(refused.isEmpty() ? QStringLiteral("密码错误！") : refused);
    filling_ = true;
    rememberedFor_.clear();
    setProp(userPsw_, "Value", QString());
    setProp(userPsw_, "Text", QString());
    filling_ = false;
    return;
  }
  // A plain-text password from an older account set becomes a hash now.
  QString notReplaced;
  if (byPassword && UserPassword::needsRehash(stored) &&
      !UserPassword::replacePlainText(db_, userId, typed, &notReplaced))
    ui::warn(notReplaced);
  if (settingsChanged_) {
    const int remember = prop(checkPsw_, "Value").toString() == QLatin1String("1") ? -1 : 0;
    const int autoLogin = prop(checkLogin_, "Value").toString() == QLatin1String("1") ? -1 : 0;
    db_.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                 .arg(q(tbl::Users), q(RememberPassword), q(AutoLogin), q(ColUserName)),
             {remember, autoLogin, user});
    db_.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(tbl::Settings), q(LastUserID)), {userId});
  }
  if (accountOpened_)
    LoginIni::writeAccountText(ProgramFolder::path(), accountText());
  FinishLogin(userId, user);
}

void FrmLogin::FinishLogin(qint64 userId, const QString &userName) {
  MDIFrm &main = MDIFrm::instance();
  main.setCnDataSource(LoginIni::resolveAccountPath(accountText(), ProgramFolder::path()));
  main.setWindowTitle(QStringLiteral("TalvorQuorvex - ") + accountText());
  main.Load();
  data::Session::current().setUser(userId, userName);
  main.StatusBar()->setPaneText(MDIFrm::PaneUser, userName);
  // The window is only hidden and opened again later: the typed password
  // must not stay in its box meanwhile.
  filling_ = true;
  clearPassword();
  filling_ = false;
  timer1_.stop();
  if (isVisible())
    accept();
  else
    unloadConnection();
}

void FrmLogin::browse() {
  const QString file =
      UiService::instance().openFileName(QStringLiteral("打开"), fileFilter(), ProgramFolder::path());
  if (file.isEmpty())
    return;
  setAccountText(LoginIni::accountTextFor(file, ProgramFolder::path()));
}

void FrmLogin::fadeTick() {
  fadeAlpha_ = short(fadeAlpha_ + fadeStep_);
  if (fadeAlpha_ < 255) {
    setOpacityNow(fadeAlpha_ / 255.0);
    return;
  }
  timer1_.stop();
  setOpacityNow(1.0);
}

void FrmLogin::setOpacityNow(double opacity) {
  setWindowOpacity(opacity);
  // The opacity is a request to the display server that nothing else sends
  // off while the window waits for input: without this the last steps of
  // the fade stay queued, and the window stays half see-through until the
  // mouse moves.
  QGuiApplication::sync();
}

int FrmLogin::showModalOver(QWidget *owner) {
  if (owner && parentWidget() != owner)
    setParent(owner, windowFlags());
  setWindowModality(Qt::ApplicationModal);
  return exec();
}

bool FrmLogin::eventFilter(QObject *watched, QEvent *event) {
  auto *part = qobject_cast<QWidget *>(watched);
  if (event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason && userPsw_ &&
      userPsw_->isAncestorOf(part) && !prop(userPsw_, "TipText").toString().isEmpty()) {
    // The box takes the focus anew once the window is up, as a click would
    // give it: it drops the hint, empties and masks.
    QMetaObject::invokeMethod(
        this,
        [part = QPointer<QWidget>(part)] {
          if (part && part->hasFocus()) {
            part->clearFocus();
            part->setFocus(Qt::OtherFocusReason);
          }
        },
        Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

void FrmLogin::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // On the screen's middle, also when opened again over the main window
  // (Qt would centre it on its owner).
  if (!event->spontaneous())
    centreOnScreen(this);
  loginLbl_->hide();
  // The account-set box is read-only and the last user is already chosen:
  // the clerk starts in the password box, so that Enter logs in at once.
  if (userPsw_ && userPsw_->isEnabled())
    for (QWidget *part : userPsw_->findChildren<QWidget *>())
      if (part->focusPolicy() & Qt::TabFocus) {
        part->setFocus(Qt::OtherFocusReason);
        break;
      }
}

void FrmLogin::paintEvent(QPaintEvent *event) {
  QDialog::paintEvent(event);
  // Once the window is painted, the account set's password check runs
  // beside it (started after this paint: it would slow the paint down).
  if (db_.passwordCheckPending())
    QMetaObject::invokeMethod(this, &FrmLogin::startAccountCheck, Qt::QueuedConnection);
}

void FrmLogin::startAccountCheck() {
  if (!db_.passwordCheckPending())
    return;
  db_.startPasswordCheck([this, run = checkRun_] {
    QMetaObject::invokeMethod(
        this,
        [this, run] {
          if (run == checkRun_)
            accountChecked();
        },
        Qt::QueuedConnection);
  });
}

void FrmLogin::done(int result) {
  timer1_.stop();
  setOpacityNow(1.0);
  unloadConnection();
  QDialog::done(result);
}

void FrmLogin::unloadConnection() {
  ++checkRun_;
  db_.close();
  dbUse_.unlock();
}

} // namespace tq
