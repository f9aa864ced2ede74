#pragma once

#include "admin/new_account_set.h"

#include <QDialog>

namespace tq {
class SDateBox;
class STextBox;
} // namespace tq

namespace tq::admin {

class TickTreeView;

// The dialog "新建账套": a new account set as a copy of the open one, with
// what the tree "复制当前账套数据" leaves out removed.
class FrmAdmin_NewAccountSet : public QDialog {
  Q_OBJECT

public:
  explicit FrmAdmin_NewAccountSet(QWidget *parent = nullptr);

  STextBox *CompanyName() const { return companyName_; }
  SDateBox *SDateBox1() const { return period_; }
  TickTreeView *TreeView1() const { return view_; }
  NewAccountSet &logic() { return logic_; }
  // The start period as the field shows it: "yyyy年MM月".
  QString startPeriodText() const;

  bool ResultDlg() const { return result_; }
  // The file made, after ResultDlg.
  QString newPath() const { return newPath_; }

  void BtnOK_Click();

private:
  NewAccountSet logic_;
  STextBox *companyName_;
  SDateBox *period_;
  TickTreeView *view_;
  bool result_ = false;
  QString newPath_;
};

} // namespace tq::admin
