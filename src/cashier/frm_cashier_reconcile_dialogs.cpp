/*
 * Builds two modal dialogs for reconciling bank deposits: one picks account, date range and
 * whether ticked records take part, the other edits the matching conditions and the grid
 * arrangement. In both, the OK button runs confirm() and the dialog is accepted only when that
 * returns true, with ResultDlg set on the same path. The filter gets its accounts and default
 * dates from start(), which therefore comes before showing it, and confirm() leaves the choice in
 * result_. The settings dialog reads its stored values in the constructor and writes them in
 * confirm().
 */
#include "cashier/frm_cashier_reconcile_dialogs.h"

#include "platform/controls/elided_combo_box.h"
#include "platform/db/database.h"
#include "platform/ui/ui_service.h"

#include "cashier/ledger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tq::cashier {

namespace {

QHBoxLayout *okCancel(QDialog *dialog, const std::function<void()> &ok) {
  auto *row = new QHBoxLayout;
  row->addStretch();
  auto *okButton = new QPushButton(QStringLiteral("确  定"), dialog);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), dialog);
  row->addWidget(okButton);
  row->addWidget(cancel);
  // The dialog is the context object of both connections, so Qt drops them when it is destroyed.
  // OK does not accept by itself: the callback decides whether the dialog closes.
  QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

} // namespace

FrmCashier_ReconcileFilter::FrmCashier_ReconcileFilter(db::Database &db, QWidget *parent)
    : QDialog(parent), db_(db) {
  setWindowTitle(QStringLiteral("银行存款对账"));
  setModal(true);
  auto *layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("账户："), this), 0, 0);
  account_ = new ElidedComboBox(this); // a long account name is shown shortened
  layout->addWidget(account_, 0, 1, 1, 3);
  layout->addWidget(new QLabel(QStringLiteral("日期："), this), 1, 0);
  begin_ = new QDateEdit(this);
  end_ = new QDateEdit(this);
  for (QDateEdit *d : {begin_, end_}) {
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    // The style's own width puts the date's last digit against the arrow.
    d->setMinimumWidth(d->sizeHint().width() + 12);
  }
  layout->addWidget(begin_, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
  layout->addWidget(end_, 1, 3);
  withTicked_ = new QCheckBox(QStringLiteral("包含已勾对记录"), this);
  layout->addWidget(withTicked_, 2, 1, 1, 3);
  layout->addLayout(okCancel(this,
                             [this] {
                               if (confirm())
                                 accept();
                             }),
                    3, 0, 1, 4);
}

bool FrmCashier_ReconcileFilter::start() {
  ResultDlg = false;
  // The current period is the account set's, not what a window shows.
  QDate first = periodStart(db_.scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString());
  if (!first.isValid())
    first = QDate(ui::today().year(), ui::today().month(), 1);
  begin_->setDate(first);
  // With first on the 1st this is the last day of its month, whatever the length: 2024-02-01 plus
  // a month is 2024-03-01, less a day is 2024-02-29.
  end_->setDate(first.addMonths(1).addDays(-1));
  withTicked_->setChecked(true);
  account_->clear();
  const auto rows = db_.select(QStringLiteral(
      "SELECT 账户代码, 账户名称 FROM 账户管理 WHERE 账户类别='银行存款' AND 启用='√' ORDER BY ID"));
  if (rows)
    for (int r = 0; r < rows->size(); ++r)
      account_->addItem(rows->value(r, 0).toString() + QStringLiteral(" - ") + rows->value(r, 1).toString());
  // A failed query leaves the list as empty as one without rows, so both end here.
  if (account_->count() == 0) {
    ui::info(noEnabledAccountMessage(db_, QStringLiteral("银行存款")));
    return false;
  }
  account_->setCurrentIndex(0);
  return true;
}

bool FrmCashier_ReconcileFilter::confirm() {
  if (end_->date() < begin_->date()) {
    ui::warn(QStringLiteral("终止日期不能小于起始日期！"));
    return false;
  }
  const QString item = account_->currentText();
  // Takes the code back out of the text start() composed, cutting at the first separator: "1002 -
  // Main" has it at 4 and gives "1002". Text without a separator is taken whole.
  const int at = item.indexOf(QStringLiteral(" - "));
  result_.MyAcc = at < 0 ? item : item.left(at);
  result_.BeginDate = begin_->date().toString(Qt::ISODate);
  result_.EndDate = end_->date().toString(Qt::ISODate);
  result_.c1 = withTicked_->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  ResultDlg = true;
  return true;
}

FrmCashier_ReconcileSettings::FrmCashier_ReconcileSettings(db::Database &db, QWidget *parent)
    : QDialog(parent), db_(db) {
  setWindowTitle(QStringLiteral("对账设置"));
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  auto *conditions = new QGroupBox(QStringLiteral("自动对账条件"), this);
  auto *c = new QGridLayout(conditions);
  c->addWidget(new QLabel(QStringLiteral("基本条件：借贷方向相反，金额相等。"), conditions), 0, 0, 1, 2);
  const QStringList names = {QStringLiteral("日期相同"), QStringLiteral("摘要相同"),
                             QStringLiteral("结算方式相同"), QStringLiteral("结算号相同")};
  // The index ties caption, box and setting together, so a new order must also be made in the
  // reads below and in confirm(). The boxes go two to a row under the text line: i = 2 lands in
  // row 2, column 0.
  for (int i = 0; i < 4; ++i) {
    checks_[i] = new QCheckBox(names.at(i), conditions);
    c->addWidget(checks_[i], 1 + i / 2, i % 2);
  }
  layout->addWidget(conditions);
  auto *place = new QGroupBox(QStringLiteral("表格位置"), this);
  auto *p = new QHBoxLayout(place);
  options_[0] = new QRadioButton(QStringLiteral("左右排列"), place);
  options_[1] = new QRadioButton(QStringLiteral("上下排列"), place);
  p->addWidget(options_[0]);
  p->addWidget(options_[1]);
  layout->addWidget(place);
  layout->addLayout(okCancel(this, [this] {
    if (confirm())
      accept();
  }));
  const ReconcileSettings s = ReconcileSettings::read(db_);
  checks_[0]->setChecked(s.sameDate);
  checks_[1]->setChecked(s.sameSummary);
  checks_[2]->setChecked(s.sameMethod);
  checks_[3]->setChecked(s.sameMethodNo);
  // Both buttons have the parent place, which makes them exclude each other. With neither flag
  // stored, neither is checked, and confirm() writes both as false unless the user picks one.
  if (s.sideBySide)
    options_[0]->setChecked(true);
  else if (s.stacked)
    options_[1]->setChecked(true);
}

bool FrmCashier_ReconcileSettings::confirm() {
  ReconcileSettings s;
  s.sameDate = checks_[0]->isChecked();
  s.sameSummary = checks_[1]->isChecked();
  s.sameMethod = checks_[2]->isChecked();
  s.sameMethodNo = checks_[3]->isChecked();
  s.sideBySide = options_[0]->isChecked();
  s.stacked = options_[1]->isChecked();
  if (!s.write(db_)) {
    ui::error(QStringLiteral("保存对账设置失败：") + db_.lastError());
    return false;
  }
  ResultDlg = true;
  return true;
}

} // namespace tq::cashier
