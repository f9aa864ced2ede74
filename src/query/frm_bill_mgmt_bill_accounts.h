#pragma once

#include "query/bill_account_logic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace tq::query {

// The bill-account dialog (Frm票据管理_票据账户): "新建票据账户" gives a
// template an account, "修改票据账户" changes the reminder days and the
// due-date element of Cell1's account.
class FrmBillMgmt_BillAccounts : public QDialog {
  Q_OBJECT
public:
  static QString windowName() { return QStringLiteral("Frm票据管理_票据账户"); }
  FrmBillMgmt_BillAccounts(db::Database &db, const QString &mode, const QString &cell1,
                           QWidget *parent = nullptr);

  BillAccountLogic &logic() { return logic_; }
  bool ResultDlg() const { return logic_.ResultDlg; }
  QComboBox *templateBox() const { return template_; }
  QComboBox *dueBox() const { return due_; }
  QLineEdit *daysEdit() const { return days_; }
  // Refills the due-date list for the chosen template.
  void fillDueElements();
  void ok();

private:
  void enableDays(bool on);
  BillAccountLogic logic_;
  QComboBox *template_;
  QLineEdit *days_;
  QToolButton *up_;
  QToolButton *down_;
  QComboBox *due_;
};

} // namespace tq::query
