/*
 * Provides the user list and the small editor that adds a user, renames one or changes a password.
 * The list keeps each row's ID beside its name and passes both to UserAdmin and the rights window,
 * so that a row renamed or deleted elsewhere can be noticed. The editor uses one set of three
 * boxes for its modes and leaves the decision on the entered text to UserAdmin. After an action
 * that may have changed the table, the list is read again rather than patched. All of this works
 * on the current session's database.
 */
#include "admin/frm_admin_users.h"

#include "admin/frm_admin_user_rights.h"
#include "data/names.h"
#include "data/session.h"
#include "elements/text/stextbox.h"
#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tq::admin {

namespace {

// A text element in fill-in mode, as the dialogs of the system use them.
STextBox *textField(QWidget *parent, bool password) {
  auto *e = new STextBox(parent);
  e->setStatus(1);
  e->setMinimumSize(180, 22);
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  e->setElementFont(font);
  // The mask is set only on request; the editor also sets it later on its first box when that box
  // takes the old password.
  if (password)
    e->setPasswordChar(QStringLiteral("*"));
  return e;
}

// The user picture of the list: a head over shoulders.
QIcon userIcon() {
  QPixmap pm(16, 16);
  // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 1)); // stays visible on a selected row
  p.setBrush(QColor(0x3d, 0x7a, 0xb8));
  p.drawEllipse(QRectF(5, 1, 6, 6));
  // The shoulders start at 8.5, below the head, which ends at 7, so a gap remains between the two
  // shapes.
  p.drawRoundedRect(QRectF(2, 8.5, 12, 7), 3.5, 3.5);
  return QIcon(pm);
}

} // namespace

FrmAdmin_UserEdit::FrmAdmin_UserEdit(UserAdmin::Mode mode, const QString &user, QWidget *parent)
    : QDialog(parent), mode_(mode), user_(user) {
  SetFormIcon(this);
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblName_ = new QLabel(QStringLiteral("用户名称："), this);
  useName_ = textField(this, false);
  newPsw_ = textField(this, true);
  conFirmPsw_ = textField(this, true);
  auto *label2 = new QLabel(QStringLiteral("新 密 码："), this);
  auto *label3 = new QLabel(QStringLiteral("确认密码："), this);
  form->addRow(lblName_, useName_);
  form->addRow(label2, newPsw_);
  form->addRow(label3, conFirmPsw_);
  layout->addLayout(form);
  const OkCancelRow buttons = okCancelRow();
  QPushButton *ok = buttons.ok, *cancel = buttons.cancel;
  ok->setDefault(true);
  layout->addLayout(buttons.layout);
  connect(ok, &QPushButton::clicked, this, &FrmAdmin_UserEdit::BtnOK_Click);
  connect(cancel, &QPushButton::clicked, this, [this] {
    result_ = false;
    reject();
  });

  // The first box changes its meaning with the mode: a name when adding or renaming, the old
  // password when changing one. The layout stays the same, so BtnOK_Click can pass the boxes on in
  // a fixed order.
  switch (mode) {
  case UserAdmin::Mode::NewUser:
    setWindowTitle(QStringLiteral("新增用户"));
    break;
  case UserAdmin::Mode::Rename:
    setWindowTitle(QStringLiteral("修改用户 - ") + user);
    useName_->setValue(user);
    useName_->setText(user);
    label2->setEnabled(false);
    label3->setEnabled(false);
    // A rename leaves the password alone. Disabling the boxes also makes the Enter handling below
    // skip them.
    newPsw_->setEnabledProp(false);
    conFirmPsw_->setEnabledProp(false);
    break;
  case UserAdmin::Mode::ChangePassword:
    setWindowTitle(QStringLiteral("修改密码 - ") + user);
    lblName_->setText(QStringLiteral("旧 密 码："));
    useName_->setPasswordChar(QStringLiteral("*"));
    useName_->Refresh();
    break;
  }
  // Enter never becomes text (a name with a line break in it is refused):
  // it moves on to the next box that takes input, and the last one confirms.
  const QList<STextBox *> fields{useName_, newPsw_, conFirmPsw_};
  for (int i = 0; i < fields.size(); ++i)
    connect(fields[i], &Element::ObjectEvent, this,
            [this, fields, i](const QString &name, QVariantList &args) {
              // 13 is the Enter key; other keys and events pass through untouched.
              if (name != QLatin1String("KeyDown") || args.isEmpty() || args[0].toInt() != 13)
                return;
              // Writing 0 back into the event's argument swallows the key, so the box does not
              // insert it.
              args[0] = QVariant::fromValue<short>(0);
              // Queued, so that the focus change or the closing of the dialog happens after the
              // box has finished with its key event. With the dialog as context, the call is
              // dropped if the dialog is gone by then.
              QMetaObject::invokeMethod(
                  this,
                  [this, fields, i] {
                    // When adding a user, Enter goes from the name to the new password, then to
                    // its confirmation, and there confirms. When renaming, both later boxes are
                    // disabled, so Enter in the name box confirms at once.
                    for (int k = i + 1; k < fields.size(); ++k)
                      if (fields[k]->Enabled()) {
                        fields[k]->setFocus(Qt::TabFocusReason);
                        return;
                      }
                    BtnOK_Click();
                  },
                  Qt::QueuedConnection);
            });
  resize(320, sizeHint().height());
}

void FrmAdmin_UserEdit::BtnOK_Click() {
  UserAdmin users(data::Session::current().db());
  // A false answer keeps the dialog open with its text. userId_ has to be set by the caller
  // beforehand when an existing row is meant.
  if (!users.ok(mode_, user_, useName_->Text(), newPsw_->Text(), conFirmPsw_->Text(), userId_))
    return;
  result_ = mode_ != UserAdmin::Mode::ChangePassword;
  accept();
}

FrmAdmin_Users::FrmAdmin_Users(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("用户管理"));
  SetFormIcon(this);
  auto *layout = new QHBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  layout->addWidget(tree_, 1);
  auto *buttons = new QVBoxLayout;
  btnAdd_ = new QPushButton(QStringLiteral("新增用户"), this);
  btnModify_ = new QPushButton(QStringLiteral("修改用户"), this);
  btnDel_ = new QPushButton(QStringLiteral("删除用户"), this);
  btnSet_ = new QPushButton(QStringLiteral("权限设置"), this);
  for (QPushButton *b : {btnAdd_, btnModify_, btnDel_, btnSet_})
    buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(btnAdd_, &QPushButton::clicked, this, &FrmAdmin_Users::BtnAdd_Click);
  connect(btnModify_, &QPushButton::clicked, this, &FrmAdmin_Users::BtnModify_Click);
  connect(btnDel_, &QPushButton::clicked, this, &FrmAdmin_Users::BtnDel_Click);
  connect(btnSet_, &QPushButton::clicked, this, &FrmAdmin_Users::BtnSet_Click);
  connect(tree_, &QTreeWidget::currentItemChanged, this, &FrmAdmin_Users::selectionChanged);
  resize(380, 300);
  // Comes last, because filling the list fires selectionChanged, which uses the buttons created
  // above.
  LoadList();
}

QString FrmAdmin_Users::selectedUser() const {
  return tree_->currentItem() ? tree_->currentItem()->text(0) : QString();
}

qint64 FrmAdmin_Users::selectedUserId() const {
  // Reads the ID that LoadList stored under the same role; 0 means that no row is selected.
  return tree_->currentItem() ? tree_->currentItem()->data(0, Qt::UserRole).toLongLong() : 0;
}

bool FrmAdmin_Users::selectedRowLeft() {
  // Compares the selected row with the table as it is now, since the list may have been read some
  // time ago.
  const QString why = UserAdmin(data::Session::current().db()).rowRefusal(selectedUserId(), selectedUser());
  if (why.isEmpty())
    return false;
  ui::warn(why);
  // Reloading moves the selection to the first row, so a caller that gets true must stop instead
  // of going on with selectedUser.
  LoadList();
  return true;
}

void FrmAdmin_Users::LoadList() {
  tree_->clear();
  const QIcon icon = userIcon();
  for (const UserAdmin::User &user : UserAdmin(data::Session::current().db()).users()) {
    auto *item = new QTreeWidgetItem(tree_, {user.name});
    item->setData(0, Qt::UserRole, user.id);
    item->setIcon(0, icon);
  }
  if (tree_->topLevelItemCount() > 0)
    tree_->setCurrentItem(tree_->topLevelItem(0));
  btnModify_->setEnabled(false);
  btnDel_->setEnabled(false);
}

void FrmAdmin_Users::selectionChanged() {
  // The administrator can be neither renamed nor deleted from here, but the rights button stays
  // enabled for that row.
  const bool other = tree_->currentItem() && selectedUser() != data::kAdministrator;
  btnModify_->setEnabled(other);
  btnDel_->setEnabled(other);
}

void FrmAdmin_Users::BtnAdd_Click() {
  FrmAdmin_UserEdit dialog(UserAdmin::Mode::NewUser, QString(), this);
  dialog.exec();
  if (dialog.ResultDlg())
    LoadList();
}

void FrmAdmin_Users::BtnModify_Click() {
  // selectedRowLeft stands last because it queries the database and may warn and reload; the cheap
  // tests before it spare that for rows that are out of the question.
  if (selectedUser().isEmpty() || selectedUser() == data::kAdministrator || selectedRowLeft())
    return;
  FrmAdmin_UserEdit dialog(UserAdmin::Mode::Rename, selectedUser(), this);
  dialog.setUserId(selectedUserId());
  dialog.exec();
  // Even a cancelled rename reloads the list if the row was changed elsewhere while the dialog was
  // open.
  if (dialog.ResultDlg() ||
      !UserAdmin(data::Session::current().db()).rowRefusal(selectedUserId(), selectedUser()).isEmpty())
    LoadList();
}

void FrmAdmin_Users::BtnDel_Click() {
  if (selectedUser().isEmpty())
    return;
  // The answer of remove is not looked at: reading the list again shows whatever the table now
  // holds.
  UserAdmin(data::Session::current().db()).remove(selectedUserId(), selectedUser());
  LoadList();
}

void FrmAdmin_Users::BtnSet_Click() {
  if (selectedUser().isEmpty() || selectedRowLeft())
    return;
  FrmAdmin_UserRights rights(selectedUserId(), selectedUser(), this);
  // The constructor of the rights window has already told why loading failed, so it is simply not
  // run and nothing more is said.
  if (rights.isLoaded())
    rights.exec();
  // Renamed or deleted meanwhile (the editor said so): the list shows it.
  if (!rights.isLoaded() ||
      !UserAdmin(data::Session::current().db()).rowRefusal(selectedUserId(), selectedUser()).isEmpty())
    LoadList();
}

} // namespace tq::admin
