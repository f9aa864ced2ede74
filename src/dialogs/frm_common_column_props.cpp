/*
 * Shows the rows of ColumnPropsLogic in a grid and passes the user's edits back to it. The logic
 * holds the data: toggles and moves change it first and fill() then redraws the grid, while the
 * width editor writes to both at once. Closing by button, Esc or the window's close box goes
 * through closeEvent(), which may ask about unsaved changes and refuse. The grid's columns stand
 * in the order of ColumnPropsLogic::Column, so their indexes are cast to that enum.
 */
#include "dialogs/frm_common_column_props.h"

#include "dialogs/close_question.h"
#include "platform/ui/ui_service.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace tq::dialogs {

namespace {

const QString kMark = QStringLiteral("√");
// One width per grid column, in enum order; together they take 331 of the grid's 340 pixels.
constexpr int kWidths[] = {30, 103, 42, 30, 30, 66, 30}; // wide enough for the width editor's spin buttons

} // namespace

FrmCommon_ColumnProps::FrmCommon_ColumnProps(db::Database &db, const QString &key, QWidget *parent)
    : QDialog(parent), logic_(db, key) {
  setObjectName(QStringLiteral("Frm公共_列属性"));
  setWindowTitle(key);
  setFixedSize(440, 320);
  grid_ = new QTableWidget(0, 7, this);
  grid_->setGeometry(8, 8, 340, 304);
  grid_->setToolTip(QStringLiteral("双击修改数值"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("列名"), QStringLiteral("无重复"),
                                    QStringLiteral("保护"), QStringLiteral("显示"), QStringLiteral("列宽"),
                                    QStringLiteral("分类")});
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setFixedHeight(30);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 0; c < 7; ++c)
    grid_->setColumnWidth(c, kWidths[c]);
  // A child of the viewport, because visualItemRect() gives the cell in viewport coordinates.
  width_ = new QSpinBox(grid_->viewport());
  width_->setRange(-99999, 99999);
  width_->setGroupSeparatorShown(true);
  width_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  width_->hide();
  auto *ok = new QPushButton(QStringLiteral("确  定"), this);
  ok->setGeometry(356, 8, 76, 26);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  cancel->setGeometry(356, 40, 76, 26);
  up_ = new QPushButton(QStringLiteral("↑"), this);
  up_->setGeometry(356, 254, 76, 26);
  down_ = new QPushButton(QStringLiteral("↓"), this);
  down_->setGeometry(356, 286, 76, 26);
  // An account book's columns keep the book's order.
  if (logic_.store() == ColumnPropsLogic::Store::Cashier) {
    up_->hide();
    down_->hide();
  }
  connect(ok, &QPushButton::clicked, this, &FrmCommon_ColumnProps::ok);
  connect(cancel, &QPushButton::clicked, this, &FrmCommon_ColumnProps::cancel);
  connect(up_, &QPushButton::clicked, this, &FrmCommon_ColumnProps::moveUp);
  connect(down_, &QPushButton::clicked, this, &FrmCommon_ColumnProps::moveDown);
  // doubleClick() counts grid rows from 1, the table from 0.
  connect(grid_, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { doubleClick(row + 1, column); });
  // Choosing a cell is no change: only toggles, moves and new widths are.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
    // Moving to another cell ends a width edit, so the editor does not stay over a cell that is no
    // longer current.
    closeEditor();
    updateButtons();
  });
  connect(grid_, &QTableWidget::itemSelectionChanged, this, &FrmCommon_ColumnProps::updateButtons);
  // Each new value goes straight into the row, so closing the editor has nothing left to store.
  // With editRow_ at -1 the signal is ignored.
  connect(width_, &QSpinBox::valueChanged, this, [this](int v) {
    if (editRow_ >= 0 && editRow_ < logic_.rows.size()) {
      const QString width = QString::number(v);
      // Compared without separators, so a stored "1,200" and an editor value of 1200 do not count
      // as a change.
      if (QString(logic_.rows.at(editRow_).width).remove(QLatin1Char(',')) != width)
        logic_.changed = true;
      logic_.rows[editRow_].width = width;
      grid_->item(editRow_, ColumnPropsLogic::Width)
          ->setText(ColumnPropsLogic::formatWidth(QString::number(v)));
    }
  });
  logic_.LoadColumnProps();
  fill();
  // Loading is not an edit; without this reset a close could ask about changes nobody made.
  logic_.changed = false;
  updateButtons();
  // The dialog opens with no row current: the grid taking the first focus
  // would make row 1 current.
  ok->setFocus();
}

int FrmCommon_ColumnProps::selectedRow() const {
  const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void FrmCommon_ColumnProps::fill() {
  // Rebuilding would otherwise fire the cell and selection signals while the grid is half filled.
  // Since they are held back, the buttons are not refreshed from here.
  const QSignalBlocker block(grid_);
  const int current = grid_->currentRow();
  grid_->setRowCount(int(logic_.rows.size()));
  for (int r = 0; r < logic_.rows.size(); ++r) {
    const ColumnPropRow &row = logic_.rows.at(r);
    const QStringList texts{QString::number(r + 1),          row.name,
                            row.unique ? kMark : QString(),  row.protect ? kMark : QString(),
                            row.shown ? kMark : QString(),   ColumnPropsLogic::formatWidth(row.width),
                            row.classify ? kMark : QString()};
    for (int c = 0; c < 7; ++c) {
      auto *item = new QTableWidgetItem(texts.at(c));
      item->setTextAlignment(c == ColumnPropsLogic::Name    ? Qt::AlignLeft | Qt::AlignVCenter
                             : c == ColumnPropsLogic::Width ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignCenter);
      if (c == ColumnPropsLogic::No)
        item->setBackground(QColor(228, 236, 247));
      else if (c == ColumnPropsLogic::Name)
        item->setBackground(QColor(245, 245, 220));
      // The table owns its items and deletes the one it replaces.
      grid_->setItem(r, c, item);
    }
  }
  for (int c = 0; c < 7; ++c)
    grid_->setColumnHidden(c, !logic_.columnShown(ColumnPropsLogic::Column(c)));
  if (current >= 0 && current < grid_->rowCount())
    grid_->setCurrentCell(current, grid_->currentColumn());
}

void FrmCommon_ColumnProps::updateButtons() {
  // ↑ and ↓ move the selected row only; a row made current by focus alone is not chosen.
  const int r = selectedRow();
  // Without a selection r is -1 and both buttons are off. With three rows, row 0 can only go down
  // and row 2 only up.
  up_->setEnabled(r > 0);
  down_->setEnabled(r >= 0 && r + 1 < grid_->rowCount());
}

void FrmCommon_ColumnProps::closeEditor() {
  width_->hide();
  editRow_ = -1;
}

void FrmCommon_ColumnProps::doubleClick(int gridRow, int column) {
  const int row = gridRow - 1;
  if (row < 0 || row >= logic_.rows.size())
    return;
  if (column == ColumnPropsLogic::Width) {
    // This must come before editRow_ is set: a change of cell fires currentCellChanged, whose
    // handler calls closeEditor() and resets editRow_ to -1.
    grid_->setCurrentCell(row, column);
    editRow_ = row;
    const QRect cell = grid_->visualItemRect(grid_->item(row, column));
    width_->setGeometry(cell.adjusted(1, 1, -1, -1));
    // toInt() does not take "1,200" in the default C locale, so the separators come out first.
    width_->setValue(QString(logic_.rows.at(row).width).remove(QLatin1Char(',')).toInt());
    width_->show();
    return;
  }
  logic_.toggle(row, ColumnPropsLogic::Column(column));
  // Redraws every row, because setting 分类 on one row can clear it on another.
  fill();
}

void FrmCommon_ColumnProps::moveUp() {
  const int r = selectedRow();
  if (!logic_.moveUp(r))
    return;
  fill();
  // The selection follows the moved row, so repeated clicks carry the same row further up. A
  // current column of -1 becomes 0, as the cell must exist.
  grid_->setCurrentCell(r - 1, qMax(0, grid_->currentColumn()));
}

void FrmCommon_ColumnProps::moveDown() {
  const int r = selectedRow();
  if (!logic_.moveDown(r))
    return;
  fill();
  grid_->setCurrentCell(r + 1, qMax(0, grid_->currentColumn()));
}

void FrmCommon_ColumnProps::ok() {
  closeEditor();
  // A failed save keeps the dialog open with the edits still in the grid.
  if (logic_.SaveColumnProps())
    close();
}

// Sets the result first, then closes the ordinary way, so unsaved changes still pass through the
// question in closeEvent().
void FrmCommon_ColumnProps::cancel() {
  logic_.DialogResult = false;
  close();
}

void FrmCommon_ColumnProps::closeEvent(QCloseEvent *event) {
  closeEditor();
  if (!mayCloseAfterAsking(
          logic_.changed, [this] { return logic_.SaveColumnProps(); }, logic_.DialogResult)) {
    event->ignore();
    return;
  }
  event->accept();
  // done() ends exec() with the right code. reject() cannot be used for this, as it is overridden
  // to call close() and would lead back here.
  done(logic_.DialogResult ? Accepted : Rejected);
}

} // namespace tq::dialogs
