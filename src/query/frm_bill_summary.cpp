/*
 * Shows the rows held by logic_ as a four-column table and turns clicks into calls on that object.
 * The logic object owns the rows, the schemes and the answer; the table is a picture of them that
 * refresh() redraws after a change, while a type choice updates just its own cell. Each show
 * clears the answer and reloads the scheme names, so nothing set in DialogResult beforehand
 * survives. ok() closes the dialog only when the logic accepts the stored input.
 */
#include "query/frm_bill_summary.h"

#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/window_routines.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tq::query {

namespace {
// Sizes written in twips are divided by this to get pixels: 450 becomes 30, 360 becomes 24 and
// 1860 becomes 124.
constexpr int kTwips = 15;
}

// The caption is used only when no caller template is given. input_ is a copy because ok() needs
// the source, keys and narrowed queries long after the constructor has returned.
FrmBill_Summary::FrmBill_Summary(db::Database &db, const SummaryInput &input, QWidget *parent)
    : QDialog(parent), input_(input),
      logic_(input.callerTemplate ? SummaryLogic(db, SummaryLogic::CallerTemplate{*input.callerTemplate})
                                  : SummaryLogic(db, input.callerCaption)) {
  setObjectName(windowName());
  setWindowTitle(logic_.caption());
  SetFormIcon(this);
  logic_.ItemSel = input.ItemSel;
  logic_.fill(input.columns, input.billManagement);

  plan_ = new QComboBox;
  plan_->setObjectName(QStringLiteral("PlanCombo"));
  plan_->setEditable(true);
  plan_->setMinimumWidth(160);
  save_ = new QPushButton(QStringLiteral("保存方案"));
  del_ = new QPushButton(QStringLiteral("删除方案"));
  // Deleting stays off until a scheme is picked from the list, and goes off again after a
  // deletion. Saving does not change it.
  del_->setEnabled(false);
  auto *top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("汇总方案：")));
  top->addWidget(plan_, 1);
  top->addWidget(save_);
  top->addWidget(del_);

  grid_ = new QTableWidget(0, 4);
  grid_->setObjectName(QStringLiteral("MSHFlexGrid1"));
  grid_->setToolTip(QStringLiteral("双击修改数值"));
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("序号"), QStringLiteral("列名"), QStringLiteral("分组"), QStringLiteral("汇总类型")});
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setFixedHeight(450 / kTwips);
  grid_->verticalHeader()->setDefaultSectionSize(360 / kTwips);
  const int widths[] = {450, 1860, 450, 870};
  for (int c = 0; c < 4; ++c)
    grid_->setColumnWidth(c, widths[c] / kTwips);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A child of the viewport, so the cell rectangles from visualItemRect() can be used as its
  // geometry without conversion.
  typeBox_ = new QComboBox(grid_->viewport());
  typeBox_->setObjectName(QStringLiteral("SComboBox1"));
  typeBox_->hide();

  up_ = new QPushButton(QStringLiteral("↑"));
  down_ = new QPushButton(QStringLiteral("↓"));
  for (QPushButton *b : {up_, down_}) {
    b->setFixedWidth(28);
    b->setEnabled(false);
  }
  auto *side = new QVBoxLayout;
  side->addStretch();
  side->addWidget(up_);
  side->addWidget(down_);
  side->addStretch();
  auto *middle = new QHBoxLayout;
  middle->addWidget(grid_, 1);
  middle->addLayout(side);

  const OkCancelRow buttons = okCancelRow();
  QHBoxLayout *bottom = buttons.layout;
  QPushButton *okButton = buttons.ok;
  QPushButton *cancelButton = buttons.cancel;

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);
  resize(300 + 120, 360);

  connect(grid_, &QTableWidget::cellDoubleClicked, this, &FrmBill_Summary::doubleClickCell);
  // chooseType() writes to the current row, so a box left open from another row would change the
  // wrong one.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
    hideTypeBox();
    updateMoveButtons();
  });
  // The box is placed once, from the cell's rectangle at the double-click, so a scroll closes it
  // instead of placing it again.
  connect(grid_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, &FrmBill_Summary::hideTypeBox);
  connect(typeBox_, &QComboBox::activated, this, [this](int i) { chooseType(typeBox_->itemText(i)); });
  connect(up_, &QPushButton::clicked, this, [this] {
    const int r = grid_->currentRow();
    // The selection follows the moved row: moving row 3 up makes row 2 current, so a second click
    // moves the same row again.
    if (logic_.moveUp(r))
      refresh(r - 1);
  });
  connect(down_, &QPushButton::clicked, this, [this] {
    const int r = grid_->currentRow();
    if (logic_.moveDown(r))
      refresh(r + 1);
  });
  connect(plan_, &QComboBox::activated, this, [this](int i) {
    logic_.loadScheme(plan_->itemText(i));
    del_->setEnabled(true);
    refresh(grid_->currentRow());
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    if (logic_.saveScheme(plan_->currentText())) {
      // Read before clear(), because refilling an empty combo selects its first item and
      // overwrites the typed name.
      const QString name = logic_.shownSchemes().isEmpty() ? QString() : plan_->currentText();
      plan_->clear();
      plan_->addItems(logic_.shownSchemes());
      plan_->setCurrentText(name);
    }
  });
  connect(del_, &QPushButton::clicked, this, [this] {
    if (!logic_.deleteScheme(plan_->currentText()))
      return;
    plan_->clear();
    plan_->addItems(logic_.shownSchemes());
    // addItems() has selected the first scheme; without this reset the box would name a scheme
    // that was not picked.
    plan_->setCurrentIndex(-1);
    plan_->setEditText(QString());
    del_->setEnabled(false);
    refresh(grid_->currentRow());
  });
  connect(okButton, &QPushButton::clicked, this, &FrmBill_Summary::ok);
  connect(cancelButton, &QPushButton::clicked, this, &FrmBill_Summary::cancel);
  // Minus one draws the rows without choosing a current cell.
  refresh(-1);
}

void FrmBill_Summary::showEvent(QShowEvent *event) {
  // Every activation starts without an answer and with the stored schemes.
  logic_.DialogResult = false;
  const QString text = plan_->currentText();
  plan_->clear();
  plan_->addItems(logic_.schemeNames());
  // Undoes the selection made by addItems() and puts back the typed text. Neither call emits
  // activated, so no scheme is loaded by showing the dialog.
  plan_->setCurrentIndex(-1);
  plan_->setEditText(text);
  QDialog::showEvent(event);
}

void FrmBill_Summary::refresh(int current) {
  // With the table's signals blocked, currentCellChanged does not arrive during the rebuild; that
  // is why the box is hidden and the move buttons are updated by direct calls here.
  const QSignalBlocker block(grid_);
  hideTypeBox();
  const QList<SummaryRow> &rows = logic_.rows();
  grid_->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QString texts[] = {QString::number(r + 1), rows.at(r).column,
                             rows.at(r).group ? QStringLiteral("√") : QString(), rows.at(r).type};
    for (int c = 0; c < 4; ++c) {
      auto *item = new QTableWidgetItem(texts[c]);
      item->setTextAlignment(c == 1 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                    : Qt::Alignment(Qt::AlignCenter));
      if (c == 0)
        item->setBackground(QColor(228, 236, 247));
      else if (c == 1)
        item->setBackground(QColor(245, 245, 220));
      // The table takes ownership of the item and deletes the one it replaces.
      grid_->setItem(r, c, item);
    }
  }
  // A row outside the list leaves the current cell alone. The column is kept, with 0 standing in
  // when there was none.
  if (current >= 0 && current < rows.size())
    grid_->setCurrentCell(current, std::max(grid_->currentColumn(), 0));
  updateMoveButtons();
}

void FrmBill_Summary::updateMoveButtons() {
  // This is -1 when no cell is current, and is passed on as it is to both checks.
  const int r = grid_->currentRow();
  up_->setEnabled(logic_.canMoveUp(r));
  down_->setEnabled(logic_.canMoveDown(r));
}

void FrmBill_Summary::hideTypeBox() {
  typeBox_->hide();
}

void FrmBill_Summary::doubleClickCell(int row, int column) {
  if (row < 0 || row >= logic_.rows().size())
    return;
  if (column == 2) {
    logic_.toggleGroup(row);
    refresh(row);
  } else if (column == 3) {
    // Must come before show(): chooseType() relies on the current row, and a change of current
    // cell hides the box.
    grid_->setCurrentCell(row, column);
    const QSignalBlocker block(typeBox_);
    typeBox_->clear();
    typeBox_->addItems(logic_.typeChoices(row));
    // The box is not editable, so a type that is not among the choices leaves the first one
    // selected.
    typeBox_->setCurrentText(logic_.rows().at(row).type);
    const QRect cell = grid_->visualItemRect(grid_->item(row, column));
    // Inset so the cell's edges stay visible: a cell 24 high gets a box 22 high, starting one
    // pixel down.
    typeBox_->setGeometry(cell.left(), cell.top() + 1, cell.width() - 2, cell.height() - 2);
    typeBox_->show();
  }
}

void FrmBill_Summary::chooseType(const QString &type) {
  const int row = grid_->currentRow();
  logic_.setType(row, type);
  {
    const QSignalBlocker block(typeBox_);
    typeBox_->setCurrentText(type);
  }
  // Only this cell is rewritten, since refresh() would hide the box. There is no item when no row
  // is current.
  if (QTableWidgetItem *item = grid_->item(row, 3))
    item->setText(type);
}

void FrmBill_Summary::ok() {
  // On false the dialog stays open.
  if (logic_.ok(input_.source, input_.billManagement, input_.keys, input_.listed, input_.held))
    accept();
}

void FrmBill_Summary::cancel() {
  logic_.cancel();
  reject();
}

} // namespace tq::query
