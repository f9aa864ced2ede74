/*
 * Moves columns between a candidate list and an ordered result list, each result with a direction.
 * SortDialogLogic holds the data: a button handler changes it first, and refresh then rebuilds
 * both lists from it. Buttons and title colours follow the list in use. Both ok and cancel end in
 * close, so closeEvent is where the result code is set from logic_.DialogResult.
 */
#include "dialogs/frm_common_sort.h"

#include "dialogs/close_question.h"
#include "platform/ui/ui_service.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tq::dialogs {

FrmCommon_Sort::FrmCommon_Sort(db::Database &db, const QString &caption, const QStringList &candidates,
                               QWidget *parent)
    : QDialog(parent), logic_(db, caption) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("Frm公共_排序"));
  logic_.candidates = candidates;
  group1_ = new QGroupBox(QStringLiteral("候选序列"));
  group2_ = new QGroupBox(QStringLiteral("排序结果"));
  candidates_ = new QListWidget;
  chosen_ = new QTableWidget(0, 2);
  chosen_->horizontalHeader()->hide();
  chosen_->verticalHeader()->hide();
  chosen_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  chosen_->setColumnWidth(1, 80);
  chosen_->verticalHeader()->setDefaultSectionSize(30);
  chosen_->setSelectionBehavior(QAbstractItemView::SelectRows);
  chosen_->setSelectionMode(QAbstractItemView::SingleSelection);
  chosen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  (new QVBoxLayout(group1_))->addWidget(candidates_);
  (new QVBoxLayout(group2_))->addWidget(chosen_);
  add_ = new QPushButton(QStringLiteral(">"));
  del_ = new QPushButton(QStringLiteral("<"));
  up_ = new QPushButton(QStringLiteral("↑"));
  down_ = new QPushButton(QStringLiteral("↓"));
  auto *ok = new QPushButton(QStringLiteral("确  定"));
  auto *cancel = new QPushButton(QStringLiteral("取  消"));
  auto *middle = new QVBoxLayout;
  middle->addStretch();
  for (QPushButton *b : {add_, del_, up_, down_}) {
    b->setFixedWidth(40);
    b->setEnabled(false);
    middle->addWidget(b);
  }
  middle->addStretch();
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto *lists = new QHBoxLayout;
  lists->addWidget(group1_);
  lists->addLayout(middle);
  lists->addWidget(group2_);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);
  resize(520, 340);

  connect(add_, &QPushButton::clicked, this, &FrmCommon_Sort::add);
  connect(del_, &QPushButton::clicked, this, &FrmCommon_Sort::remove);
  connect(up_, &QPushButton::clicked, this, &FrmCommon_Sort::moveUp);
  connect(down_, &QPushButton::clicked, this, &FrmCommon_Sort::moveDown);
  connect(ok, &QPushButton::clicked, this, &FrmCommon_Sort::ok);
  connect(cancel, &QPushButton::clicked, this, &FrmCommon_Sort::cancel);
  connect(candidates_, &QListWidget::itemDoubleClicked, this, &FrmCommon_Sort::add);
  connect(chosen_, &QTableWidget::cellDoubleClicked, this, &FrmCommon_Sort::remove);
  connect(chosen_, &QTableWidget::itemSelectionChanged, this, [this] {
    logic_.changed = true;
    updateButtons();
  });
  // Only the buttons of the list in use are enabled, and its title is red. This handler turns to
  // the candidates; updateButtons turns to the results.
  connect(candidates_, &QListWidget::currentRowChanged, this, [this] {
    add_->setEnabled(true);
    del_->setEnabled(false);
    up_->setEnabled(false);
    down_->setEnabled(false);
    group1_->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
    group2_->setStyleSheet(QString());
  });

  logic_.LoadSort();
  refresh(-1);
  // Cleared last, so that loading and filling the lists does not count as a change when the dialog
  // closes.
  logic_.changed = false;
}

void FrmCommon_Sort::refresh(int chosenRow) {
  // Rebuilding the lists moves their current rows and selection. Unblocked, that would run the
  // handlers above, switching buttons and colours and marking the sort as changed. updateButtons
  // is called at the end instead.
  const QSignalBlocker b1(candidates_);
  const QSignalBlocker b2(chosen_);
  const int candidate = candidates_->currentRow();
  candidates_->clear();
  candidates_->addItems(logic_.candidates);
  // Keeps the place in the list when entries go: if row 3 of 4 was taken, qMin(3, 2) selects the
  // new last row.
  if (candidate >= 0 && candidates_->count() > 0)
    candidates_->setCurrentRow(qMin(candidate, candidates_->count() - 1));
  // Going through zero rows drops the old direction boxes, whose handlers hold the row numbers of
  // the former order.
  chosen_->setRowCount(0);
  chosen_->setRowCount(int(logic_.chosen.size()));
  for (int r = 0; r < logic_.chosen.size(); ++r) {
    auto *name = new QTableWidgetItem(logic_.chosen.at(r).column);
    name->setBackground(palette().button());
    chosen_->setItem(r, 0, name);
    auto *box = new QComboBox;
    box->addItems({QStringLiteral("↑升"), QStringLiteral("↓降")});
    box->setCurrentText(SortDialogLogic::directionText(logic_.chosen.at(r).direction));
    // Connected after the text is set, so filling does not call setDirection. The captured r stays
    // right only while the order stands, so every reordering has to go through refresh.
    connect(box, &QComboBox::currentTextChanged, this,
            [this, r](const QString &text) { logic_.setDirection(r, text); });
    chosen_->setCellWidget(r, 1, box);
  }
  if (chosenRow >= 0 && chosenRow < chosen_->rowCount())
    chosen_->selectRow(chosenRow);
  updateButtons();
}

void FrmCommon_Sort::updateButtons() {
  const int row = chosen_->currentRow();
  const int n = chosen_->rowCount();
  // Qt keeps the current row apart from the selection, so a row can be current without being
  // selected; both are needed here.
  const bool onChosen = chosen_->selectionModel()->hasSelection() && row >= 0;
  if (onChosen) {
    add_->setEnabled(false);
    group2_->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
    group1_->setStyleSheet(QString());
  }
  del_->setEnabled(onChosen);
  // With 3 rows, row 0 can only move down, and row 2 only up, since 2 + 1 < 3 fails.
  up_->setEnabled(onChosen && row > 0);
  down_->setEnabled(onChosen && row + 1 < n);
}

void FrmCommon_Sort::add() {
  // The current result row is read before refresh empties the table, so the same row is selected
  // again afterwards.
  if (logic_.add(candidates_->currentRow()))
    refresh(chosen_->currentRow());
}

void FrmCommon_Sort::remove() {
  // With -1 no result row is selected, which leaves the remove and move buttons off until the user
  // picks one.
  if (logic_.remove(chosen_->currentRow()))
    refresh(-1);
}

void FrmCommon_Sort::moveUp() {
  const int row = chosen_->currentRow();
  // The selection follows the moved entry, so repeated presses carry the same column further up.
  if (logic_.moveUp(row))
    refresh(row - 1);
}

void FrmCommon_Sort::moveDown() {
  const int row = chosen_->currentRow();
  if (logic_.moveDown(row))
    refresh(row + 1);
}

void FrmCommon_Sort::ok() {
  // A failed save leaves the dialog open with the choices intact.
  if (logic_.SaveSort())
    close();
}

void FrmCommon_Sort::cancel() {
  // Set before close, because closeEvent passes this value on and derives the result code from it.
  logic_.DialogResult = false;
  close();
}

void FrmCommon_Sort::closeEvent(QCloseEvent *event) {
  // A false answer keeps the dialog open. The save is handed over as a callback, so it runs only
  // if the helper calls it.
  if (!mayCloseAfterAsking(
          logic_.changed, [this] { return logic_.SaveSort(); }, logic_.DialogResult)) {
    event->ignore();
    return;
  }
  event->accept();
  // DialogResult is read after the helper has run, so a change made by a save during the question
  // counts.
  done(logic_.DialogResult ? Accepted : Rejected);
}

} // namespace tq::dialogs
