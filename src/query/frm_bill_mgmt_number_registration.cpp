/*
 * Collects a first number, a last number and a count, and hands them as text to a
 * NumberRegistration. Typing alone changes nothing in the logic: ok() copies the three fields over
 * and closes the dialog only if the logic accepts them.
 */
#include "query/frm_bill_mgmt_number_registration.h"

#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/window_routines.h"
#include "query/query_mode.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::query {

// Takes the template from the caption and delegates, so both ways of opening share one constructor
// body.
FrmBillMgmt_NumberRegistration::FrmBillMgmt_NumberRegistration(db::Database &db, const QString &caption,
                                                               QWidget *parent)
    : FrmBillMgmt_NumberRegistration(db, templateOfCaption(caption), caption, parent) {}

// The template comes before the caption. Both are QString, so swapped arguments would still
// compile and make the caption the template.
FrmBillMgmt_NumberRegistration::FrmBillMgmt_NumberRegistration(db::Database &db, const QString &templateName,
                                                               const QString &caption, QWidget *parent)
    : QDialog(parent), logic_(db, NumberRegistration::Template{templateName}) {
  setObjectName(windowName());
  setWindowTitle(caption);
  SetFormIcon(this);

  first_ = new QLineEdit;
  first_->setObjectName(QStringLiteral("FText"));
  first_->setPlaceholderText(QStringLiteral("号码前后缀可以为字母"));
  last_ = new QLineEdit;
  last_->setObjectName(QStringLiteral("EText"));
  last_->setPlaceholderText(QStringLiteral("设置张数后可不填"));
  // The count starts from the logic's own initial value, while both number fields start blank.
  count_ = new QLineEdit(logic_.NoteNO);
  count_->setObjectName(QStringLiteral("NoteNO"));
  auto *up = new QToolButton;
  auto *down = new QToolButton;
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  auto *spin = new QVBoxLayout;
  spin->setSpacing(0);
  for (QToolButton *b : {up, down}) {
    b->setFixedSize(16, 11);
    spin->addWidget(b);
  }
  auto *countRow = new QHBoxLayout;
  countRow->addWidget(count_, 1);
  countRow->addLayout(spin);
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("起始号码："), first_);
  form->addRow(QStringLiteral("截止号码："), last_);
  form->addRow(QStringLiteral("票据张数："), countRow);

  const OkCancelRow buttons = okCancelRow();
  QHBoxLayout *bottom = buttons.layout;
  QPushButton *okButton = buttons.ok;
  QPushButton *cancelButton = buttons.cancel;
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(bottom);
  resize(300, 150);

  const auto step = [this](int by) {
    bool number = false;
    const int n = count_->text().trimmed().toInt(&number);
    // Only the arrows are held between 0 and kMaxCount; a typed count goes to the logic as it
    // stands. Blank or non-numeric text becomes 0 with either arrow, and 5 up gives 6.
    count_->setText(QString::number(std::clamp(number ? n + by : 0, 0, NumberRegistration::kMaxCount)));
  };
  connect(up, &QToolButton::clicked, this, [step] { step(1); });
  connect(down, &QToolButton::clicked, this, [step] { step(-1); });
  connect(okButton, &QPushButton::clicked, this, &FrmBillMgmt_NumberRegistration::ok);
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    // DialogResult() reports the logic's flag, not QDialog's result code, so Cancel sets that flag
    // before closing.
    logic_.DialogResult = false;
    reject();
  });
}

// The fields must be copied before logic_.ok() runs, since it works on the logic's members. A
// refusal leaves the dialog open with the typed text intact.
void FrmBillMgmt_NumberRegistration::ok() {
  logic_.FText = first_->text();
  logic_.EText = last_->text();
  logic_.NoteNO = count_->text();
  if (logic_.ok())
    accept();
}

} // namespace tq::query
