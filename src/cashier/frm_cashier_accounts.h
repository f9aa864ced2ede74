#pragma once

#include "cashier/account_editor.h"

#include <QDialog>

class QLineEdit;
class QComboBox;

namespace tq {
class SDateBox;
}

namespace tq::cashier {

// 账户管理 dialog: one cash or bank account, new or changed. The fields are
// copied to the editor logic, which checks and writes the row.
class FrmCashier_Accounts : public QDialog {
  Q_OBJECT

public:
  // mode "新增账户" or "修改账户" (also the caption); id empty for a new
  // account; kind "现金" or "银行存款".
  FrmCashier_Accounts(db::Database &db, const QString &id, const QString &kind, const QString &mode,
                      const QString &currentPeriod, QWidget *parent = nullptr);

  AccountEditor &editor() { return editor_; }
  bool ResultDlg = false;

  // The OK button's work (the dialog closes when it saved).
  void accept() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void toEditor();
  void fromEditor();

  AccountEditor editor_;
  QLineEdit *accName_, *accNo_, *accItem_, *k1_, *k2_;
  QLineEdit *r_[4], *d_[4];
  QComboBox *currency_;
  SDateBox *date_;
};

} // namespace tq::cashier
