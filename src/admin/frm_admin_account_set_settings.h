#pragma once

#include "admin/account_set_settings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tq::admin {

// The settings dialog "账套设置": company name, printing, cashier and
// backup options of the open account set. Saving also puts the company
// name into the main window's status bar (through the session).
class FrmAdmin_AccountSetSettings : public QDialog {
  Q_OBJECT

public:
  explicit FrmAdmin_AccountSetSettings(QWidget *parent = nullptr);

  QLineEdit *CompanyName() const { return companyName_; }
  QCheckBox *PrtSaveNote() const { return prtSaveNote_; }
  QCheckBox *AllowMin() const { return allowMin_; }
  QCheckBox *EndBackUp() const { return endBackUp_; }
  QCheckBox *ExitBackUp() const { return exitBackUp_; }
  QLabel *LblFirst() const { return lblFirst_; }
  QLabel *LblNow() const { return lblNow_; }
  QSpinBox *DayEdit() const { return dayEdit_; }
  QLineEdit *BackPath() const { return backPath_; }

  void BtnPath_Click();
  // Saves and closes; stays open after a refusal.
  void BtnOK_Click();

private:
  QLineEdit *companyName_;
  QCheckBox *prtSaveNote_;
  QCheckBox *allowMin_;
  QCheckBox *endBackUp_;
  QLabel *lblFirst_;
  QLabel *lblNow_;
  QCheckBox *exitBackUp_;
  QSpinBox *dayEdit_;
  QLineEdit *backPath_;
  QPushButton *btnPath_;
};

} // namespace tq::admin
