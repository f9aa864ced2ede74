#pragma once

#include "admin/user_rights.h"

#include <QDialog>

namespace tq::admin {

class TickTreeView;

// The rights window "权限设置 - <user>": the user's rights as a tick tree,
// written back in one statement by OK.
class FrmAdmin_UserRights : public QDialog {
  Q_OBJECT

public:
  // The rights of the row `userId` the user list read as `user`; without an
  // ID, of the row bearing the name.
  FrmAdmin_UserRights(qint64 userId, const QString &user, QWidget *parent = nullptr);
  explicit FrmAdmin_UserRights(const QString &user, QWidget *parent = nullptr)
      : FrmAdmin_UserRights(0, user, parent) {}

  bool isLoaded() const { return loaded_; }
  UserRights &rights() { return rights_; }
  TickTreeView *TreeView1() const { return view_; }

  void BtnOK_Click();

private:
  QString user_;
  UserRights rights_;
  TickTreeView *view_;
  bool loaded_ = false;
};

} // namespace tq::admin
