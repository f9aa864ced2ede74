#pragma once

#include "cashier/book_filter.h"

#include <QDialog>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;

namespace tq::cashier {

class DaysField;

// One of the five book filter dialogs; its fields and checks are the
// BookFilter's, the dialog shows them.
class FrmCashier_BookFilter : public QDialog {
  Q_OBJECT

public:
  FrmCashier_BookFilter(db::Database &db, BookFilter::Kind kind, const QString &caption,
                        QWidget *parent = nullptr);

  // Fills the lists and defaults; false when there is no account (the
  // message has been shown and the dialog is not to be shown).
  bool start(const QString &currentPeriod);

  bool ResultDlg = false;
  BookFilter &filter() { return filter_; }

  // OK: the fields into the filter, its checks; closes when they pass.
  void ok();

  QComboBox *accountBox() const { return combo1_; }
  QComboBox *lastAccountBox() const { return combo2_; }
  // 未达天数 of the long-outstanding items.
  QAbstractSpinBox *daysField() const;

private:
  void toFilter();

  BookFilter filter_;
  QComboBox *combo1_ = nullptr;
  QComboBox *combo2_ = nullptr;
  QDateEdit *date1_ = nullptr;
  QDateEdit *date2_ = nullptr;
  QCheckBox *checks_[4] = {};
  DaysField *days_ = nullptr;
  QRadioButton *bank_ = nullptr;
  QRadioButton *enterprise_ = nullptr;
};

} // namespace tq::cashier
