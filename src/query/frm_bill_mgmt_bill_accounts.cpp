/*
 * Lays out a small dialog over a BillAccountLogic, which holds the values and decides whether OK
 * succeeds. When the logic creates an account, the user picks a template first, and the other
 * inputs unlock only if that template offers due-date elements. Otherwise the template is fixed
 * and the logic's current days and element are shown. Edits are copied into the logic as they are
 * made, and ok() closes the dialog only when the logic accepts them.
 */
#include "query/frm_bill_mgmt_bill_accounts.h"

#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::query {

FrmBillMgmt_BillAccounts::FrmBillMgmt_BillAccounts(db::Database &db, const QString &mode,
                                                   const QString &cell1, QWidget *parent)
    : QDialog(parent), logic_(db, mode, cell1) {
  setObjectName(windowName());
  setWindowTitle(mode);
  SetFormIcon(this);

  template_ = new QComboBox;
  template_->setObjectName(QStringLiteral("SComboBox1"));
  days_ = new QLineEdit(logic_.reminderDays);
  days_->setObjectName(QStringLiteral("DateEdit"));
  days_->setFixedWidth(48);
  up_ = new QToolButton;
  down_ = new QToolButton;
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton *b : {up_, down_})
    b->setFixedSize(16, 11);
  auto *spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(up_);
  spin->addWidget(down_);
  due_ = new QComboBox;
  due_->setObjectName(QStringLiteral("SComboBox2"));
  due_->setMinimumWidth(120);

  auto *rows = new QGridLayout;
  rows->addWidget(new QLabel(QStringLiteral("票据模板名称：")), 0, 0);
  rows->addWidget(template_, 0, 1, 1, 5);
  rows->addWidget(new QLabel(QStringLiteral("到期提醒日期：")), 1, 0);
  rows->addWidget(days_, 1, 1);
  rows->addLayout(spin, 1, 2);
  rows->setHorizontalSpacing(6);
  rows->addWidget(new QLabel(QStringLiteral("天")), 1, 3);
  // A gap between the day count and the next caption: "天" and "关联："
  // must not read as one word.
  auto *link = new QLabel(QStringLiteral("关联："));
  link->setContentsMargins(12, 0, 0, 0);
  rows->addWidget(link, 1, 4);
  rows->addWidget(due_, 1, 5);
  rows->setColumnStretch(5, 1);

  const OkCancelRow buttons = okCancelRow();
  QHBoxLayout *bottom = buttons.layout;
  QPushButton *okButton = buttons.ok;
  QPushButton *cancelButton = buttons.cancel;
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(rows);
  layout->addStretch();
  layout->addLayout(bottom);
  resize(420, 150);

  enableDays(false);
  if (logic_.creates()) {
    template_->addItems(logic_.templateChoices());
    // Filling an empty combo box selects its first entry. Without this reset, picking that first
    // template would be no change, so currentTextChanged would not fire and the due list would
    // stay empty.
    template_->setCurrentIndex(-1);
  } else {
    logic_.activate();
    template_->addItem(logic_.Cell1);
    template_->setEnabled(false);
    // fillDueElements() clears logic_.dueElement, so the name is held here and put back below. The
    // signals are not connected yet, so selecting it in the box does not reach the logic by
    // itself. If the list lacks the name, the box stays blank while the logic keeps it.
    const QString due = logic_.dueElement;
    fillDueElements();
    due_->setCurrentText(due);
    logic_.dueElement = due;
    // The field was first filled before activate() ran, so it is set again from the logic.
    days_->setText(logic_.reminderDays);
    enableDays(true);
    // Unlike the create path, an empty element list locks only this box; the days can still be
    // changed.
    due_->setEnabled(due_->count() > 0);
  }

  connect(template_, &QComboBox::currentTextChanged, this, [this](const QString &name) {
    logic_.templateName = name;
    fillDueElements();
  });
  connect(due_, &QComboBox::currentTextChanged, this,
          [this](const QString &name) { logic_.dueElement = name; });
  connect(days_, &QLineEdit::textEdited, this, [this](const QString &text) {
    logic_.reminderDays = text;
    // Below 0 and not a number are told while typing; above 100 at OK.
    const QString problem = BillAccountLogic::reminderProblem(text);
    // The problem text for 101 serves as a sample of the above-100 message, so an equal text is
    // held back while typing.
    if (!problem.isEmpty() && problem != BillAccountLogic::reminderProblem(QStringLiteral("101")))
      ui::warn(problem);
  });
  const auto step = [this](int by) {
    bool number = false;
    const int n = days_->text().trimmed().toInt(&number);
    // Text that is not a number becomes 0 with either arrow. Otherwise the step stops at the ends:
    // 100 up stays 100, and 0 down stays 0.
    const int next = std::clamp(number ? n + by : 0, 0, 100);
    days_->setText(QString::number(next));
    // setText() does not emit textEdited, so the logic must be given the stepped value here.
    logic_.reminderDays = days_->text();
  };
  connect(up_, &QToolButton::clicked, this, [step] { step(1); });
  connect(down_, &QToolButton::clicked, this, [step] { step(-1); });
  connect(okButton, &QPushButton::clicked, this, &FrmBillMgmt_BillAccounts::ok);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Covers the due-date box as well as the days and arrows, so a caller that wants due_ in another
// state sets it afterwards.
void FrmBillMgmt_BillAccounts::enableDays(bool on) {
  for (QWidget *w : std::initializer_list<QWidget *>{days_, up_, down_, due_})
    w->setEnabled(on);
}

void FrmBillMgmt_BillAccounts::fillDueElements() {
  // Blocked so that clearing and refilling do not write a passing selection into
  // logic_.dueElement. The method ends with no element chosen in either the box or the logic.
  const QSignalBlocker block(due_);
  due_->clear();
  enableDays(false);
  const QStringList names = logic_.dueElementChoices(logic_.templateName);
  due_->addItems(names);
  due_->setCurrentIndex(-1);
  logic_.dueElement.clear();
  if (!names.isEmpty())
    enableDays(true);
}

void FrmBillMgmt_BillAccounts::ok() {
  logic_.reminderDays = days_->text();
  if (logic_.ok())
    accept();
}

} // namespace tq::query
