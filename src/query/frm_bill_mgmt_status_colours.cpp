/*
 * Shows statuses in a two-column grid and lets the user recolour them by double-click. The rows
 * held by the StatusColours logic are the data, and refresh() redraws the grid from them after a
 * change. OK closes the dialog only when save() succeeds; Cancel closes it without calling save().
 */
#include "query/frm_bill_mgmt_status_colours.h"

#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"
#include "platform/ui/window_routines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tq::query {

FrmBillMgmt_StatusColours::FrmBillMgmt_StatusColours(db::Database &db, QWidget *parent)
    : QDialog(parent), logic_(db) {
  setObjectName(windowName());
  setWindowTitle(QStringLiteral("状态属性"));
  SetFormIcon(this);

  grid_ = new QTableWidget(0, 2);
  grid_->setObjectName(QStringLiteral("fpSpread1"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("状态名称"), QStringLiteral("状态颜色")});
  // Cell editing is off, so a double-click is left to the colour chooser and names cannot be typed
  // over.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A selection highlight would cover the back colour that the second column exists to show.
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  auto *restore = new QPushButton(QStringLiteral("恢复默认值"));
  const OkCancelRow buttons = okCancelRow({restore});
  QHBoxLayout *bottom = buttons.layout;
  QPushButton *okButton = buttons.ok;
  QPushButton *cancelButton = buttons.cancel;
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addLayout(bottom);
  resize(320, 290);

  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { doubleClickRow(row); });
  connect(restore, &QPushButton::clicked, this, &FrmBillMgmt_StatusColours::restoreDefaults);
  connect(okButton, &QPushButton::clicked, this, &FrmBillMgmt_StatusColours::ok);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Must come before refresh(), which draws only what is already in logic_.rows.
  logic_.load();
  refresh();
}

// Makes new items each time. The table owns them and deletes the ones they replace, so no item
// pointer may be kept across a call.
void FrmBillMgmt_StatusColours::refresh() {
  grid_->setRowCount(int(logic_.rows.size()));
  for (int r = 0; r < logic_.rows.size(); ++r) {
    grid_->setItem(r, 0, new QTableWidgetItem(logic_.rows.at(r).name));
    auto *colour = new QTableWidgetItem;
    colour->setBackground(fromWinColor(logic_.rows.at(r).colour));
    grid_->setItem(r, 1, colour);
  }
}

void FrmBillMgmt_StatusColours::doubleClickRow(int row) {
  // This method is public, so the row is checked here too: with 4 rows, 0 to 3 pass, while -1 and
  // 4 do nothing.
  if (row < 0 || row >= logic_.rows.size())
    return;
  // The chooser opens on the row's present colour. An empty result leaves both the logic and the
  // grid as they were.
  const std::optional<QColor> chosen =
      UiService::instance().chooseColor(fromWinColor(logic_.rows.at(row).colour));
  if (!chosen)
    return;
  logic_.setColour(row, toWinColor(*chosen));
  refresh();
}

void FrmBillMgmt_StatusColours::restoreDefaults() {
  logic_.restoreDefaults();
  refresh();
}

void FrmBillMgmt_StatusColours::ok() {
  if (logic_.save())
    accept();
}

} // namespace tq::query
