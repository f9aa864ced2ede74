/*
 * Asks for the accounts, dates and options of one cashier book; the kind of book decides which
 * fields are created. start() opens the BookFilter for a period and fills the fields from it, so
 * it has to run before the dialog is shown. On OK, toFilter copies the fields back and the
 * filter's own check decides whether the dialog closes. Fields that a kind does not use stay null,
 * and both directions of copying test for that.
 */
#include "cashier/frm_cashier_book_filter.h"

#include "platform/controls/elided_combo_box.h"
#include "platform/ui/numeric_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace tq::cashier {

namespace {

// A month field shows only year and month, such as 2024年03月, so it gets no calendar for picking a
// day. toFilter writes the dates back in these same two formats.
QDateEdit *dateField(QWidget *parent, bool month) {
  auto *d = new QDateEdit(parent);
  d->setCalendarPopup(!month);
  d->setDisplayFormat(month ? QStringLiteral("yyyy年MM月") : QStringLiteral("yyyy-MM-dd"));
  return d;
}

QWidget *pair(QWidget *a, QWidget *b, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(a, 1);
  l->addWidget(new QLabel(QStringLiteral("至"), w));
  l->addWidget(b, 1);
  return w;
}

} // namespace

// 未达天数: whole numbers, typed or stepped with the spin button. The text
// goes to the filter as it stands, so that an emptied field is refused by
// the filter's check; a number spin box would put its last value back.
// A point is taken as typed, never dropped between digits ("1.5" is no
// 15), and the filter says why it is refused.
class DaysField : public QAbstractSpinBox {
public:
  explicit DaysField(QWidget *parent) : QAbstractSpinBox(parent) {}
  void setText(const QString &text) { lineEdit()->setText(text); }
  void stepBy(int steps) override {
    // From the whole number the field holds, as the filter reads it, also
    // one below zero; from nothing when it is empty.
    const QString t = text().trimmed();
    const std::optional<double> n = t.isEmpty() ? 0.0 : numberOf(t);
    // Text that is no whole number is left as typed, so "1.5" does not move, while "7" steps up to
    // 8 and an empty field to 1. The limit of 1e15 keeps the number exact as a double and well
    // inside qlonglong.
    if (!n || std::trunc(*n) != *n || std::abs(*n) > 1e15)
      return;
    lineEdit()->setText(QString::number(qlonglong(*n) + steps));
  }

protected:
  // Empty text, a lone sign and a lone point are all acceptable, so the field can be cleared and
  // typed in any order, and the spin box has no reason to correct it. Letters are refused as they
  // are typed; full-width digits, signs and points pass.
  QValidator::State validate(QString &input, int &) const override {
    static const QRegularExpression form(
        QStringLiteral("^\\s*[+\\-＋－]?[0-9０-９]*([.．][0-9０-９]*)?\\s*$"));
    return form.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
  }
  // Both arrows work at any value, since the field sets no bounds: stepping down from 0 writes -1.
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

FrmCashier_BookFilter::FrmCashier_BookFilter(db::Database &db, BookFilter::Kind kind, const QString &caption,
                                             QWidget *parent)
    : QDialog(parent), filter_(db, kind, caption) {
  using K = BookFilter::Kind;
  setWindowTitle(filter_.caption());
  auto *outer = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  outer->addLayout(form);
  const bool month = kind == K::Monthly;
  date1_ = dateField(this, month);
  if (kind == K::Journal || kind == K::Monthly)
    date2_ = dateField(this, month);
  // Account names can be long; the lists show them shortened, whole in a tip.
  if (filter_.hasAccounts())
    combo1_ = new ElidedComboBox(this);
  if (month)
    combo2_ = new ElidedComboBox(this);
  switch (kind) {
  case K::Journal:
    form->addRow(QStringLiteral("账户："), combo1_);
    form->addRow(QStringLiteral("日期："), pair(date1_, date2_, this));
    break;
  case K::Daily:
    form->addRow(QStringLiteral("日期："), date1_);
    break;
  case K::Monthly:
    form->addRow(QStringLiteral("月份："), pair(date1_, date2_, this));
    form->addRow(QStringLiteral("账户："), pair(combo1_, combo2_, this));
    break;
  case K::Adjustment:
  case K::LongOutstanding:
    form->addRow(QStringLiteral("账户："), combo1_);
    form->addRow(QStringLiteral("日期："), date1_);
    break;
  }
  // The journal gets all four boxes, the adjustment only the first. The index is also the place in
  // filter_.checks, so the order of the labels matters. In the grid, i = 3 lands in row 1, column
  // 1.
  if (kind == K::Journal || kind == K::Adjustment) {
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const char *labels[] = {"显示明细记录", "显示本日合计", "显示本期合计", "显示本年累计"};
    for (int i = 0; i < (kind == K::Journal ? 4 : 1); ++i) {
      checks_[i] = new QCheckBox(QString::fromUtf8(labels[i]), box);
      grid->addWidget(checks_[i], i / 2, i % 2);
    }
    outer->addWidget(box);
  }
  if (kind == K::LongOutstanding) {
    days_ = new DaysField(this);
    form->addRow(QStringLiteral("未达天数："), days_);
    // The two buttons exclude each other because they share this parent, so toFilter needs to read
    // only the bank one.
    auto *frame = new QGroupBox(QStringLiteral("报表类型"), this);
    auto *l = new QHBoxLayout(frame);
    bank_ = new QRadioButton(QStringLiteral("银行未达账"), frame);
    enterprise_ = new QRadioButton(QStringLiteral("企业未达账"), frame);
    l->addWidget(bank_);
    l->addWidget(enterprise_);
    outer->addWidget(frame);
  }
  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确  定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取  消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &FrmCashier_BookFilter::ok);
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    ResultDlg = false;
    reject();
  });
  outer->addWidget(buttons);
  setMinimumWidth(420);
}

QAbstractSpinBox *FrmCashier_BookFilter::daysField() const {
  return days_;
}

// Returns false when the filter could not be opened; the dates are set by then, but lists and
// options are not. ResultDlg is cleared first, so an earlier confirmation does not count for this
// run.
bool FrmCashier_BookFilter::start(const QString &currentPeriod) {
  ResultDlg = false;
  const bool listed = filter_.open(currentPeriod);
  auto setDate = [](QDateEdit *d, const QString &text) {
    if (d)
      d->setDate(bookDate(text));
  };
  setDate(date1_, filter_.date1);
  setDate(date2_, filter_.date2);
  if (!listed)
    return false;
  for (QComboBox *c : {combo1_, combo2_})
    if (c) {
      // Cleared first, so that a second start() does not list the accounts twice. The chosen index
      // is set only after the names are in, as it needs the items to exist.
      c->clear();
      c->addItems(filter_.accounts);
    }
  if (combo1_)
    combo1_->setCurrentIndex(filter_.account);
  if (combo2_)
    combo2_->setCurrentIndex(filter_.account2);
  // Options go back to their defaults on each start: all boxes ticked, 0 days, the bank side.
  // Choices from an earlier run are not kept.
  for (QCheckBox *c : checks_)
    if (c)
      c->setChecked(true);
  if (days_)
    days_->setText(QStringLiteral("0"));
  if (bank_)
    bank_->setChecked(true);
  return true;
}

// An account box without a choice passes on index -1, and the days go over as text, just as typed.
// Options without a box on screen keep the value the filter already has.
void FrmCashier_BookFilter::toFilter() {
  const bool month = filter_.kind() == BookFilter::Kind::Monthly;
  const QString fmt = month ? QStringLiteral("yyyy年MM月") : QStringLiteral("yyyy-MM-dd");
  filter_.date1 = date1_->date().toString(fmt);
  if (date2_)
    filter_.date2 = date2_->date().toString(fmt);
  if (combo1_)
    filter_.account = combo1_->currentIndex();
  if (combo2_)
    filter_.account2 = combo2_->currentIndex();
  for (int i = 0; i < 4; ++i)
    if (checks_[i])
      filter_.checks[i] = checks_[i]->isChecked();
  if (days_)
    filter_.days = days_->text();
  if (bank_)
    filter_.bankSide = bank_->isChecked();
}

void FrmCashier_BookFilter::ok() {
  toFilter();
  // The check writes into a throwaway BookParams, and only its answer is used here. Confirming
  // therefore hands no parameters out by itself: the values stay in filter_. When the check
  // refuses, the dialog stays open with the entries as they are.
  BookParams probe;
  if (!filter_.accept(probe))
    return;
  ResultDlg = true;
  accept();
}

} // namespace tq::cashier
