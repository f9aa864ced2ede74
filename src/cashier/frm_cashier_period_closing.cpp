/*
 * Lets the user choose between closing the current cashier period and reversing a closing, and
 * hands the work to PeriodClosing. start() passes it the session's period and a callback that
 * opens the backup dialog, then carries the result back into the session and the label. The dialog
 * closes only when the operation was done.
 */
#include "cashier/frm_cashier_period_closing.h"

#include "cashier/period_closing.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/ui/ui_service.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tq::cashier {

FrmCashier_PeriodClosing::FrmCashier_PeriodClosing(db::Database &db, QWidget *parent)
    : QDialog(parent), db_(db) {
  setWindowTitle(QStringLiteral("出纳结账"));
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  auto *group = new QGroupBox(this);
  auto *options = new QHBoxLayout(group);
  options_[0] = new QRadioButton(QStringLiteral("结账"), group);
  options_[1] = new QRadioButton(QStringLiteral("反结账"), group);
  // Radio buttons under one parent exclude each other, so one is always chosen and start() needs
  // to test only the second.
  options_[0]->setChecked(true);
  options->addWidget(options_[0]);
  options->addWidget(options_[1]);
  options->addStretch();
  layout->addWidget(group);
  auto *label = new QLabel(
      QStringLiteral("    执行出纳结账后，当前会计期间的现金日记账、银行存款日记账、银行对账单等数据"
                     "将不能再进行修改。因此在结账之前应确保当前会计期间的所有业务已正确处理完毕。"),
      this);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label);
  // The period a closing closes, as the status bar shows it.
  period_ = new QLabel(QStringLiteral("出纳管理当前期间：") + data::Session::current().currentPeriod(), this);
  period_->setTextFormat(Qt::PlainText);
  layout->addWidget(period_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("开  始"), this);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &FrmCashier_PeriodClosing::start);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 200);
}

void FrmCashier_PeriodClosing::start() {
  PeriodClosing closing(db_);
  QWidget *self = this;
  // The callback lets the closing ask for a backup without knowing any window; run() is what
  // receives it.
  closing.backUp = [self] { data::Opener::instance().openDialog(QStringLiteral("BackUpAcc"), {}, self); };
  // The period closed is the one the status bar shows.
  const auto result = closing.run(options_[1]->isChecked() ? PeriodClosing::Operation::Reverse
                                                           : PeriodClosing::Operation::Close,
                                  data::Session::current().currentPeriod());
  // This comes before the test of done, so a new period is taken over even from a result that is
  // not done. An empty one leaves session and label alone.
  if (!result.newPeriod.isEmpty()) {
    data::Session::current().setCurrentPeriod(result.newPeriod);
    period_->setText(QStringLiteral("出纳管理当前期间：") + result.newPeriod);
  }
  if (!result.done) {
    // The ledger's own refusals are information; faults are warnings.
    if (result.refused)
      ui::info(result.message);
    else
      ui::warn(result.message);
    // The dialog stays open after the message, so the user can choose again or cancel.
    return;
  }
  ui::info(result.message);
  accept();
}

} // namespace tq::cashier
