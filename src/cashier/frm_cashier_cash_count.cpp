/*
 * Shows a cash count as a small sheet: the book figures of one account and day, an amount typed by
 * the user, and the difference between them. Choosing an account or changing the date runs
 * compute(), which asks the CashCount logic for figures and writes them into row 2. An edit of the
 * counted cell comes back through the sheet's cellChanged signal, which fills the difference in
 * row 3. The first showing of the window sets this going through activate().
 */
#include "cashier/frm_cashier_cash_count.h"

#include "cashier/ledger.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/ui_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tq::cashier {

namespace {
const QColor kBeige(245, 245, 220);

// Indexes count from 0, so this is cell (4, 1) in the numbering of cell() and setCell().
bool isCountedCell(const QModelIndex &index) {
  return index.row() == 0 && index.column() == 4;
}

// The counted-amount cell is the one input cell: it keeps the grid's white
// and is the only one that takes an edit; every other cell is figures.
class CountedCellWhite : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::BackgroundRole && isCountedCell(index))
      return QColor(Qt::white);
    return QIdentityProxyModel::data(index, role);
  }
  // Decides the edit flag both ways, whatever the sheet says: column 4 is unlocked as a whole, and
  // without the mask its four lower cells would open for typing. setCell() writes to the sheet
  // itself and does not pass through here.
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    return isCountedCell(index) ? f | Qt::ItemIsEditable : f & ~Qt::ItemIsEditable;
  }
};
} // namespace

FrmCashier_CashCount::FrmCashier_CashCount(db::Database &db, QWidget *parent) : QDialog(parent), logic_(db) {
  setWindowTitle(QStringLiteral("现金盘点"));
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("账户："), this));
  account_ = new QComboBox(this);
  account_->setMinimumWidth(200);
  top->addWidget(account_);
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("截止日期："), this));
  date_ = new QDateEdit(this);
  date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  date_->setCalendarPopup(true);
  top->addWidget(date_);
  top->addStretch();
  layout->addLayout(top);

  grid_ = new SheetView(this);
  SheetModel *sheet = grid_->sheet();
  sheet->setColumnCount(5);
  sheet->setRowCount(5);
  const QStringList headers = {QString(), QStringLiteral("上日余额"), QStringLiteral("本日借方"),
                               QStringLiteral("本日贷方"), QStringLiteral("本日余额")};
  for (int c = 0; c < 5; ++c) {
    sheet->setColumnType(c, SheetCellType::Text);
    sheet->setHeaderText(c, headers.at(c));
    sheet->setColumnAlignment(c, Qt::AlignVCenter | (c == 0 ? Qt::AlignHCenter : Qt::AlignRight));
    grid_->setColumnWidthTwips(c, c == 0 ? 1500 : 1800);
  }
  const QStringList rows = {QStringLiteral("现金实盘数"), QStringLiteral("现金日记账"),
                            QStringLiteral("账存差额"), QStringLiteral("现金分类账"),
                            QStringLiteral("账账差额")};
  for (int r = 0; r < 5; ++r) {
    sheet->setValue(r, 0, rows.at(r));
    for (int c = 1; c <= 4; ++c)
      sheet->setCellForeColor(r, c, QColor());
  }
  sheet->setColumnLocked(0, true);
  // The counted amount's column takes input; the proxy below keeps the
  // figures under it read-only.
  sheet->setColumnLocked(4, false);
  grid_->verticalHeader()->hide();
  // Every data cell but the counted amount is beige; only that one takes input.
  for (int r = 0; r < 5; ++r)
    sheet->setRowBackColor(r, kBeige);
  auto *proxy = new CountedCellWhite(this);
  proxy->setSourceModel(sheet);
  grid_->setSourceModel(proxy);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  layout->addWidget(grid_);

  auto *bottom = new QHBoxLayout;
  bottom->addStretch();
  auto *exit = new QPushButton(QStringLiteral("退出"), this);
  // Enter ends the count's editing; it must not press 退出 as well.
  exit->setAutoDefault(false);
  bottom->addWidget(exit);
  layout->addLayout(bottom);

  account_->addItems(logic_.accounts());
  if (account_->count() > 0)
    account_->setCurrentIndex(0);
  // activated reports a choice by the user, not a setCurrentIndex(), so code that changes the
  // account has to call compute() itself.
  connect(account_, qOverload<int>(&QComboBox::activated), this, [this] { compute(); });
  connect(date_, &QDateEdit::dateChanged, this, [this] { compute(); });
  // The difference goes to row index 2, which fails the test for row 0, so writing it does not
  // start another calculation.
  connect(sheet, &SheetModel::cellChanged, this, [this](int row, int column) {
    if (row == 0 && column == 4)
      setCell(4, 3, CashCount::difference(cell(4, 1), cell(4, 2)));
  });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 300);
}

bool FrmCashier_CashCount::hasAccounts() const {
  return account_->count() > 0;
}

// Turns the sheet's row, from 1, into the model's row, from 0: cell(4, 2) reads model row 1,
// column 4. The column needs no shift because grid column 0 holds the row headers.
QString FrmCashier_CashCount::cell(int column, int row) const {
  return grid_->sheet()->text(row - 1, column);
}

void FrmCashier_CashCount::setCell(int column, int row, const QString &text) {
  grid_->sheet()->setValue(row - 1, column, text);
}

void FrmCashier_CashCount::setCounted(const QString &text) {
  setCell(4, 1, text);
}

void FrmCashier_CashCount::compute() {
  if (!hasAccounts())
    return;
  const auto f = logic_.figures(CashCount::codeOf(account_->currentText()), date_->date());
  if (!f)
    return;
  setCell(1, 2, amountText(f->previous));
  setCell(2, 2, amountText(f->debit));
  setCell(3, 2, amountText(f->credit));
  setCell(4, 2, amountText(f->closing));
}

void FrmCashier_CashCount::activate() {
  if (!hasAccounts()) {
    ui::info(logic_.noAccountMessage());
    // The zero timer puts the closing off until the event loop runs again, since this is reached
    // from inside showEvent().
    QTimer::singleShot(0, this, &QDialog::reject);
    return;
  }
  const QDate today = ui::today();
  // setDate() emits dateChanged, and so reaches compute(), just when the date differs. With today
  // already in the field the figures have to be asked for directly.
  if (date_->date() == today)
    compute();
  else
    date_->setDate(today);
}

void FrmCashier_CashCount::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; the flag keeps a later showing from resetting the date.
  if (!activated_) {
    activated_ = true;
    activate();
  }
}

} // namespace tq::cashier
