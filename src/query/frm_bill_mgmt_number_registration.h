#pragma once

#include "query/number_registration.h"

#include <QDialog>

class QLineEdit;

namespace tq::query {

// The number-registration dialog (Frm票据管理_票据登记), caption
// "票据登记 - <template>".
class FrmBillMgmt_NumberRegistration : public QDialog {
  Q_OBJECT
public:
  static QString windowName() { return QStringLiteral("Frm票据管理_票据登记"); }
  // On the records of templateName, showing caption.
  FrmBillMgmt_NumberRegistration(db::Database &db, const QString &templateName, const QString &caption,
                                 QWidget *parent);
  // From the caption form "票据登记 - <template>".
  FrmBillMgmt_NumberRegistration(db::Database &db, const QString &caption, QWidget *parent = nullptr);

  NumberRegistration &logic() { return logic_; }
  bool DialogResult() const { return logic_.DialogResult; }
  QLineEdit *firstNumber() const { return first_; }
  QLineEdit *count() const { return count_; }
  void ok();

private:
  NumberRegistration logic_;
  QLineEdit *first_;
  QLineEdit *last_;
  QLineEdit *count_;
};

} // namespace tq::query
