#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;
class QPushButton;

namespace tq::db {
class Database;
}

namespace tq::cashier {

// 出纳结账 dialog: closing or reverse closing of the current period.
class FrmCashier_PeriodClosing : public QDialog {
  Q_OBJECT

public:
  explicit FrmCashier_PeriodClosing(db::Database &db, QWidget *parent = nullptr);

  QRadioButton *closingOption() const { return options_[0]; }
  QRadioButton *reverseOption() const { return options_[1]; }
  QPushButton *okButton() const { return ok_; }
  QLabel *periodLabel() const { return period_; }

  // BtnOK: runs the chosen operation; closes the dialog when it was done.
  void start();

private:
  db::Database &db_;
  QRadioButton *options_[2] = {};
  QPushButton *ok_ = nullptr;
  QLabel *period_ = nullptr;
};

} // namespace tq::cashier
