/*
 * Builds the dialog for one cash or bank account and moves its texts between the input fields and
 * an AccountEditor, which holds the values and saves them. The constructor creates the fields,
 * activates the editor for the given period and then shows what the editor holds. After that,
 * toEditor copies the editable fields in, the editor works on them, and fromEditor shows the
 * outcome. Leaving one of the two opening balances runs this whole round, while OK only copies in
 * and saves.
 */
#include "cashier/frm_cashier_accounts.h"

#include "elements/amount_date/date_text.h"
#include "elements/amount_date/s_date_box.h"

#include "platform/ui/window_routines.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq::cashier {

namespace {

const char *kReadOnlyStyle = "QLineEdit { background: rgb(255,255,218); }";

QLineEdit *readOnlyField(QWidget *parent) {
  auto *e = new QLineEdit(parent);
  e->setReadOnly(true);
  e->setStyleSheet(QString::fromLatin1(kReadOnlyStyle));
  return e;
}

void addRow(QGridLayout *grid, int row, const QString &label, QWidget *field) {
  auto *caption = new QLabel(label);
  // Room before the box: captions without a closing colon touched it.
  caption->setContentsMargins(0, 0, 6, 0);
  grid->addWidget(caption, row, 0);
  grid->addWidget(field, row, 1);
}

} // namespace

FrmCashier_Accounts::FrmCashier_Accounts(db::Database &db, const QString &id, const QString &kind,
                                         const QString &mode, const QString &currentPeriod, QWidget *parent)
    : QDialog(parent), editor_(db) {
  setWindowTitle(mode);
  SetFormIcon(this);
  // The editor needs its account, mode and kind before activate() and isCash() are called at the
  // end of the constructor.
  editor_.ID = id;
  editor_.caption = mode;
  editor_.AccItem = kind;

  auto *top = new QGridLayout;
  accName_ = new QLineEdit(this);
  addRow(top, 0, QStringLiteral("账户名称："), accName_);

  auto *props = new QGroupBox(QStringLiteral("账户属性"), this);
  auto *pg = new QGridLayout(props);
  accNo_ = new QLineEdit(props);
  accItem_ = readOnlyField(props);
  date_ = new SDateBox(props);
  date_->setStatus(1);
  date_->setCtlSplit(QStringLiteral("40,24,24"));
  date_->setLabelWidth(16);
  date_->setFixedSize(170, 24);
  addRow(pg, 0, QStringLiteral("账户代码："), accNo_);
  addRow(pg, 1, QStringLiteral("账户类别："), accItem_);
  addRow(pg, 2, QStringLiteral("启用日期："), date_);

  auto *bank = new QGroupBox(QStringLiteral("开户信息"), this);
  auto *bg = new QGridLayout(bank);
  currency_ = new QComboBox(bank);
  currency_->addItems(AccountEditor::currencies());
  k1_ = new QLineEdit(bank);
  k2_ = new QLineEdit(bank);
  addRow(bg, 0, QStringLiteral("币    别："), currency_);
  addRow(bg, 1, QStringLiteral("开户银行："), k1_);
  addRow(bg, 2, QStringLiteral("银行账号："), k2_);

  // Builds one block of four balances into the given array. Only fields[0] can be typed in, and
  // its event filter is what starts the recalculation; the other three show values from the
  // editor. The label list needs four entries, because the loop reads at(0) to at(3).
  auto balances = [this](const QString &title, QLineEdit **fields, const QStringList &labels) {
    auto *box = new QGroupBox(title, this);
    auto *g = new QGridLayout(box);
    fields[0] = new QLineEdit(box);
    fields[0]->setAlignment(Qt::AlignRight);
    fields[0]->installEventFilter(this);
    for (int i = 1; i < 4; ++i) {
      fields[i] = readOnlyField(box);
      fields[i]->setAlignment(Qt::AlignRight);
    }
    for (int i = 0; i < 4; ++i)
      addRow(g, i, labels.at(i), fields[i]);
    return box;
  };
  auto *journal = balances(QStringLiteral("日记账期初数"), r_,
                           {QStringLiteral("启用期初余额："), QStringLiteral("加：银收企未收"),
                            QStringLiteral("减：银付企未付"), QStringLiteral("调整后余额：")});
  auto *statement = balances(QStringLiteral("对账单期初数"), d_,
                             {QStringLiteral("启用期初余额："), QStringLiteral("加：企收银未收"),
                              QStringLiteral("减：企付银未付"), QStringLiteral("调整后余额：")});

  auto *ok = new QPushButton(QStringLiteral("确  定"), this);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &FrmCashier_Accounts::accept);
  connect(cancel, &QPushButton::clicked, this, [this] {
    ResultDlg = false;
    reject();
  });

  auto *sides = new QHBoxLayout;
  sides->addWidget(props);
  sides->addWidget(bank);
  auto *sums = new QHBoxLayout;
  sums->addWidget(journal);
  sums->addWidget(statement);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(sides);
  layout->addLayout(sums);
  layout->addLayout(buttons);

  // Activation: the account's fields, or the start of a new one.
  editor_.activate(currentPeriod);
  fromEditor();
  // A cash account has no bank details and no statement balance to enter. A disabled field takes
  // no focus, so statementLeft() is not reached for cash, but toEditor still copies these three
  // texts.
  if (editor_.isCash()) {
    for (QLineEdit *e : {k1_, k2_, d_[0]}) {
      e->setEnabled(false);
      e->setStyleSheet(QString::fromLatin1(kReadOnlyStyle));
    }
  }
}

// Copies only what the clerk can change. The kind and the second to fourth balance of each block
// are read-only on screen and stay as the editor has them. The date is cut to ten characters, the
// length of 2024-01-05.
void FrmCashier_Accounts::toEditor() {
  editor_.AccName = accName_->text();
  editor_.AccNo = accNo_->text();
  editor_.StartDate = date_->Value().left(10);
  editor_.Currency = currency_->currentText();
  editor_.K1 = k1_->text();
  editor_.K2 = k2_->text();
  editor_.R1 = r_[0]->text();
  editor_.D1 = d_[0]->text();
}

void FrmCashier_Accounts::fromEditor() {
  accName_->setText(editor_.AccName);
  accNo_->setText(editor_.AccNo);
  accItem_->setText(editor_.AccItem);
  date_->setValue(editor_.StartDate);
  // A currency missing from the list gives index -1: the box then shows no choice, and the next
  // toEditor reads an empty currency back.
  currency_->setCurrentIndex(int(AccountEditor::currencies().indexOf(editor_.Currency)));
  k1_->setText(editor_.K1);
  k2_->setText(editor_.K2);
  const QString *r[] = {&editor_.R1, &editor_.R2, &editor_.R3, &editor_.R4};
  const QString *d[] = {&editor_.D1, &editor_.D2, &editor_.D3, &editor_.D4};
  for (int i = 0; i < 4; ++i) {
    r_[i]->setText(*r[i]);
    d_[i]->setText(*d[i]);
  }
}

// Recalculates when an opening balance loses the focus. All fields are copied in first, not just
// the balance, because fromEditor rewrites all of them and would otherwise undo what was typed
// elsewhere. The event is still passed on, so the line edit handles its own loss of focus.
bool FrmCashier_Accounts::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::FocusOut && (watched == r_[0] || watched == d_[0])) {
    toEditor();
    if (watched == r_[0])
      editor_.journalLeft();
    else
      editor_.statementLeft();
    fromEditor();
  }
  return QDialog::eventFilter(watched, event);
}

// When save() returns false the dialog stays open with the typed texts. ResultDlg is set before
// closing, so that a caller finds it true as soon as exec() returns.
void FrmCashier_Accounts::accept() {
  toEditor();
  if (!editor_.save())
    return;
  ResultDlg = true;
  QDialog::accept();
}

} // namespace tq::cashier
