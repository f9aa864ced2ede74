#pragma once

#include "cashier/reconciliation.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;

namespace tq::cashier {

// 银行存款对账 filter: account, date range and whether ticked rows take part.
class FrmCashier_ReconcileFilter : public QDialog {
  Q_OBJECT

public:
  explicit FrmCashier_ReconcileFilter(db::Database &db, QWidget *parent = nullptr);

  bool ResultDlg = false;

  // Fills the account list and sets the defaults from the current period
  // of the account set; false (after the message) without a bank account.
  bool start();
  // OK: false (after the message) when the range runs backwards.
  bool confirm();
  // The values the filter hands over after OK.
  const ReconcileParams &result() const { return result_; }

  QComboBox *accountBox() const { return account_; }
  QDateEdit *beginField() const { return begin_; }
  QDateEdit *endField() const { return end_; }
  QCheckBox *withTicked() const { return withTicked_; }

private:
  db::Database &db_;
  QComboBox *account_ = nullptr;
  QDateEdit *begin_ = nullptr;
  QDateEdit *end_ = nullptr;
  QCheckBox *withTicked_ = nullptr;
  ReconcileParams result_;
};

// 对账设置: the conditions of automatic matching and the grids' arrangement.
class FrmCashier_ReconcileSettings : public QDialog {
  Q_OBJECT

public:
  explicit FrmCashier_ReconcileSettings(db::Database &db, QWidget *parent = nullptr);

  bool ResultDlg = false;
  // OK: writes the row; false when the statement failed.
  bool confirm();

  QCheckBox *condition(int i) const { return checks_[i]; }
  QRadioButton *arrangement(int i) const { return options_[i]; }

private:
  db::Database &db_;
  QCheckBox *checks_[4] = {};
  QRadioButton *options_[2] = {};
};

} // namespace tq::cashier
