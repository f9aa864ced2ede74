#pragma once

#include "admin/user_admin.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tq {
class STextBox;
}

namespace tq::admin {

// The user dialog in its three modes: new user, rename user, change password.
class FrmAdmin_UserEdit : public QDialog {
  Q_OBJECT

public:
  // `user`: the user to rename or whose password changes (empty for a new user).
  FrmAdmin_UserEdit(UserAdmin::Mode mode, const QString &user, QWidget *parent = nullptr);

  STextBox *UseName() const { return useName_; }
  STextBox *NewPsw() const { return newPsw_; }
  STextBox *ConFirmPsw() const { return conFirmPsw_; }
  QLabel *LblName() const { return lblName_; }
  bool ResultDlg() const { return result_; }
  // The row acted on: the logged-in user's for a password, the list's for a rename.
  void setUserId(qint64 id) { userId_ = id; }

  void BtnOK_Click();

private:
  UserAdmin::Mode mode_;
  QString user_;
  qint64 userId_ = 0;
  QLabel *lblName_;
  STextBox *useName_;
  STextBox *newPsw_;
  STextBox *conFirmPsw_;
  bool result_ = false;
};

// The user list "用户管理": users as top-level nodes, with the commands to
// add, rename and delete users and to set their rights.
class FrmAdmin_Users : public QDialog {
  Q_OBJECT

public:
  explicit FrmAdmin_Users(QWidget *parent = nullptr);

  QTreeWidget *TreeView1() const { return tree_; }
  QPushButton *BtnModify() const { return btnModify_; }
  QPushButton *BtnDel() const { return btnDel_; }
  QPushButton *BtnSet() const { return btnSet_; }
  QString selectedUser() const;
  // The ID of the row the selected user was read from.
  qint64 selectedUserId() const;

  // Fills the list again and selects the first user.
  void LoadList();
  void BtnAdd_Click();
  void BtnModify_Click();
  void BtnDel_Click();
  void BtnSet_Click();

private:
  void selectionChanged();
  // Whether the selected row was renamed or deleted since the list was
  // read: told, and the list read again.
  bool selectedRowLeft();
  QTreeWidget *tree_;
  QPushButton *btnAdd_;
  QPushButton *btnModify_;
  QPushButton *btnDel_;
  QPushButton *btnSet_;
};

} // namespace tq::admin
