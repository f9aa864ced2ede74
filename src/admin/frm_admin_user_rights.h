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
  FrmAdmin_UserRights(const QString &user, QWidget *parent = nullptr);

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
