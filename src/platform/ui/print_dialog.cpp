/*
 * Offers printer, page range and copies for a print job, starting from a given set-up, and hands
 * back a copy of it with the choices put in. The constructor brings the incoming values into the
 * ranges the boxes allow and ties the two page boxes together. A page range of 0 to 0 stands for
 * all pages, both when read from the set-up and when setup() writes it.
 */
#include "platform/ui/print_dialog.h"

#include "platform/ui/ok_cancel_row.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tq {

PrintDialog::PrintDialog(const QList<printing::PrinterInfo> &printers, const printing::PrintSetup &initial,
                         QWidget *parent)
    : QDialog(parent), initial_(initial) {
  setWindowTitle(QStringLiteral("打印"));

  auto *printerGroup = new QGroupBox(QStringLiteral("打印机"), this);
  printer_ = new QComboBox(printerGroup);
  printer_->setObjectName(QStringLiteral("CmbPrinter"));
  printer_->setMinimumWidth(260);
  for (const printing::PrinterInfo &p : printers)
    printer_->addItem(p.name);
  // The set-up's printer, else the default one.
  const printing::PrinterInfo *chosen = printing::findPrinter(printers, initial.printer);
  if (!chosen)
    chosen = printing::defaultPrinter(printers);
  // Without a chosen printer the box stays on its first entry, if it has one.
  if (chosen)
    printer_->setCurrentIndex(printer_->findText(chosen->name, Qt::MatchExactly | Qt::MatchCaseSensitive));
  auto *printerForm = new QFormLayout(printerGroup);
  printerForm->addRow(QStringLiteral("名称(&N):"), printer_);

  // Keeps the limits at 1 or more and in order, whatever the set-up holds: 0 and 0 give 1 to 1.
  const int first = std::max(1, initial.minPage);
  const int last = std::max(first, initial.maxPage);
  auto *rangeGroup = new QGroupBox(QStringLiteral("页面范围"), this);
  all_ = new QRadioButton(QStringLiteral("全部(&A)"), rangeGroup);
  range_ = new QRadioButton(QStringLiteral("页码范围(&G)"), rangeGroup);
  from_ = new QSpinBox(rangeGroup);
  to_ = new QSpinBox(rangeGroup);
  // The limits come before the values, since setValue() clamps to the limits in force.
  for (QSpinBox *s : {from_, to_})
    s->setRange(first, last);
  // A start of 0 or an end before the start, such as 5 to 3, counts as no range, and all pages are
  // selected.
  const bool ranged = initial.fromPage > 0 && initial.toPage >= initial.fromPage;
  from_->setValue(ranged ? initial.fromPage : first);
  to_->setValue(ranged ? initial.toPage : last);
  (ranged ? range_ : all_)->setChecked(true);
  auto *rangeRow = new QHBoxLayout;
  rangeRow->addWidget(range_);
  rangeRow->addWidget(new QLabel(QStringLiteral("从"), rangeGroup));
  rangeRow->addWidget(from_);
  rangeRow->addWidget(new QLabel(QStringLiteral("到"), rangeGroup));
  rangeRow->addWidget(to_);
  rangeRow->addStretch();
  auto *rangeLayout = new QVBoxLayout(rangeGroup);
  rangeLayout->addWidget(all_);
  rangeLayout->addLayout(rangeRow);
  const auto syncRange = [this] {
    from_->setEnabled(range_->isChecked());
    to_->setEnabled(range_->isChecked());
  };
  connect(range_, &QRadioButton::toggled, this, syncRange);
  // Called once by hand, because the button was checked before the connection existed.
  syncRange();
  // A range runs forward: each end follows the other.
  connect(from_, &QSpinBox::valueChanged, this, [this](int v) { to_->setValue(std::max(to_->value(), v)); });
  // With 2 to 5, setting the start to 7 lifts the end to 7. The handlers do not chase each other,
  // as valueChanged is sent only when the value really changes.
  connect(to_, &QSpinBox::valueChanged, this,
          [this](int v) { from_->setValue(std::min(from_->value(), v)); });

  auto *copiesGroup = new QGroupBox(QStringLiteral("副本"), this);
  copies_ = new QSpinBox(copiesGroup);
  copies_->setRange(1, 999);
  copies_->setValue(std::clamp(initial.copies, 1, 999));
  auto *copiesForm = new QFormLayout(copiesGroup);
  copiesForm->addRow(QStringLiteral("份数(&C):"), copies_);

  const OkCancelRow buttons = okCancelRow();
  buttons.ok->setDefault(true);
  // With no printer to choose, the dialog can only be cancelled.
  buttons.ok->setEnabled(printer_->count() > 0);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(printerGroup);
  auto *lower = new QHBoxLayout;
  lower->addWidget(rangeGroup, 1);
  lower->addWidget(copiesGroup);
  layout->addLayout(lower);
  layout->addLayout(buttons.layout);
}

printing::PrintSetup PrintDialog::setup() const {
  printing::PrintSetup s = initial_;
  s.printer = printer_->currentText();
  s.copies = copies_->value();
  // The page boxes keep their numbers while disabled, so the radio button and not the boxes
  // decides whether a range is handed back.
  if (range_->isChecked()) {
    s.fromPage = from_->value();
    s.toPage = to_->value();
  } else {
    s.fromPage = 0;
    s.toPage = 0;
  }
  return s;
}

} // namespace tq
