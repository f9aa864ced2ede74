/*
 * Builds a modal dialog that collects a printer, a paper type with its error and a record range,
 * and turns them into a print job with a preview. The constructor lays out the controls and fills
 * the printer list; each show then runs activate(), which rereads the template row, picks a
 * printer and loads that printer's error. A click on 预览 passes the choices through
 * ContinuousPrintJob::check, runs the job through runProgress and opens showPreview if pages were
 * composed. Two flags steer this flow: activating_ mutes the printer list's handler, and running_
 * blocks a second job. Closing goes through done(), which removes the template's paper form once.
 */
#include "bill/continuous/frm_bill_continuous_print.h"

#include "bill/continuous/continuous_print.h"
#include "bill/continuous/continuous_progress_dialog.h"
#include "bill/continuous/continuous_scheme.h"
#include "bill/continuous/template_paper.h"
#include "data/check_limit.h"
#include "data/opener.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"
#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::bill {

namespace {

// Plain text keeps Qt from guessing at rich text: a template name holding something like <b> is
// shown literally in the paper label.
QLabel *plainLabel(const QString &text, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// A pair of arrows that steps a row field between 0 and the record count.
QWidget *upDown(const QString &name, QLineEdit *buddy, int upper, QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(name);
  auto *v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  for (const int step : {1, -1}) {
    auto *b = new QToolButton(box);
    b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(16, 11);
    b->setAutoRepeat(true);
    // Text that gives no number counts as 0, and the result is clamped to 0..upper: with upper 5,
    // a field at 5 stays at 5 on the up arrow, and an unreadable one becomes 1. The buddy is the
    // connection's context, so the handler goes away with the field.
    QObject::connect(b, &QToolButton::clicked, buddy, [buddy, step, upper] {
      const auto v = numericValue(buddy->text());
      const int next = qBound(0, int(v.value_or(0)) + step, upper);
      buddy->setText(QString::number(next));
    });
    v->addWidget(b);
  }
  return box;
}

} // namespace

// The records must already be loaded in print: both the upper limit of the row arrows and the
// last-row field are taken from their count here and are not refreshed later.
FrmBill_ContinuousPrint::FrmBill_ContinuousPrint(std::unique_ptr<ContinuousPrint> print,
                                                 const QList<int> &selectedRows, bool preselectSelected,
                                                 QWidget *parent)
    : QDialog(parent), print_(std::move(print)), selectedRows_(selectedRows) {
  setObjectName(windowName());
  setWindowTitle(captionPrefix() + print_->templateName());
  setModal(true);
  SetFormIcon(this);
  buildControls();

  // The job is a local of BtnPrint_Click, so whatever is put in place of this function must be
  // finished with it on return. exec() meets that by blocking until the progress dialog closes.
  runProgress = [this](ContinuousPrintJob &job) {
    ContinuousProgressDialog dialog(job, this);
    dialog.exec();
    return dialog.JobIncomplete();
  };
  showPreview = [this] {
    data::OpenRequest r;
    r.kind = data::OpenRequest::Kind::Dialog;
    r.window = QStringLiteral("FrmPreview");
    r.parent = this;
    data::Opener::instance().open(r);
  };

  const int count = print_->records().recordCount();
  last_->setText(QString::number(count));
  ranges_[2]->setEnabled(!selectedRows_.isEmpty());
  // With nothing selected the request is ignored and 全部 stays checked, so the window does not
  // start on a disabled choice.
  if (preselectSelected && !selectedRows_.isEmpty())
    ranges_[2]->setChecked(true);
  printer_->clear();
  // The first name added to the empty list makes it current, which already fires printerChanged()
  // once; activate() settles the real choice when the window is shown.
  for (const QString &name : installedPrinters())
    printer_->addItem(name);
  syncEnabled();
}

// Defaulted here and not in the header, where ContinuousPrint is merely declared: the unique_ptr
// needs the complete type to delete it.
FrmBill_ContinuousPrint::~FrmBill_ContinuousPrint() = default;

void FrmBill_ContinuousPrint::buildControls() {
  auto *printerBox = new QGroupBox(QStringLiteral("打印机"), this);
  printerBox->setObjectName(QStringLiteral("GroupBox4"));
  printer_ = new QComboBox(printerBox);
  printer_->setObjectName(QStringLiteral("CmbPrinter"));
  printer_->setMinimumWidth(260);
  paper_ = plainLabel(QString(), printerBox);
  paper_->setObjectName(QStringLiteral("LblPaper"));
  auto *paperType = new QButtonGroup(this);
  paperType_[0] = new QRadioButton(QStringLiteral("单页纸"), printerBox);
  paperType_[1] = new QRadioButton(QStringLiteral("连续纸"), printerBox);
  for (int i = 0; i < 2; ++i) {
    paperType_[i]->setObjectName(QStringLiteral("RadioButton1_%1").arg(i));
    paperType->addButton(paperType_[i], i);
  }
  paperType_[0]->setChecked(true);
  error_ = new QDoubleSpinBox(printerBox);
  error_->setObjectName(QStringLiteral("DitEdit"));
  error_->setRange(-999.99, 999.99);
  error_->setDecimals(2);
  error_->setSingleStep(0.5);
  error_->setValue(0);

  auto *pg = new QGridLayout(printerBox);
  pg->addWidget(plainLabel(QStringLiteral("打 印 机："), printerBox), 0, 0);
  pg->addWidget(printer_, 0, 1, 1, 4);
  pg->addWidget(plainLabel(QStringLiteral("纸张大小："), printerBox), 1, 0);
  pg->addWidget(paper_, 1, 1, 1, 4);
  auto *typeLabel = plainLabel(QStringLiteral("打印类型："), printerBox);
  typeLabel->setObjectName(QStringLiteral("Label13"));
  pg->addWidget(typeLabel, 2, 0);
  pg->addWidget(paperType_[0], 2, 1);
  pg->addWidget(paperType_[1], 2, 2);
  auto *errorRow = new QHBoxLayout;
  errorRow->addWidget(plainLabel(QStringLiteral("微调："), printerBox));
  errorRow->addWidget(error_);
  errorRow->addWidget(plainLabel(QStringLiteral("毫米"), printerBox));
  pg->addLayout(errorRow, 2, 3, 1, 2);

  auto *rangeBox = new QGroupBox(QStringLiteral("打印范围"), this);
  rangeBox->setObjectName(QStringLiteral("GroupBox5"));
  auto *rangeGroup = new QButtonGroup(this);
  const QStringList rangeTexts{QStringLiteral("全部"), QStringLiteral("部分"), QStringLiteral("选定")};
  // The button ids follow the array order (0 全部, 1 部分, 2 选定), on which range(), setRange() and
  // syncEnabled() rely.
  for (int i = 0; i < 3; ++i) {
    ranges_[i] = new QRadioButton(rangeTexts.at(i), rangeBox);
    ranges_[i]->setObjectName(QStringLiteral("RadioButton2_%1").arg(i));
    rangeGroup->addButton(ranges_[i], i);
  }
  ranges_[0]->setChecked(true);
  partBox_ = new QGroupBox(rangeBox);
  partBox_->setObjectName(QStringLiteral("PartBox"));
  first_ = new QLineEdit(QStringLiteral("1"), partBox_);
  first_->setObjectName(QStringLiteral("FEdit"));
  last_ = new QLineEdit(QStringLiteral("1"), partBox_);
  last_->setObjectName(QStringLiteral("LEdit"));
  for (QLineEdit *e : {first_, last_})
    e->setMaximumWidth(70);
  const int count = print_->records().recordCount();
  auto *ph = new QHBoxLayout(partBox_);
  ph->addWidget(plainLabel(QStringLiteral("第"), partBox_));
  ph->addWidget(first_);
  ph->addWidget(upDown(QStringLiteral("FUpDown"), first_, count, partBox_));
  ph->addWidget(plainLabel(QStringLiteral("行 至"), partBox_));
  ph->addWidget(last_);
  ph->addWidget(upDown(QStringLiteral("LUpDown"), last_, count, partBox_));
  ph->addWidget(plainLabel(QStringLiteral("行"), partBox_));
  ph->addStretch(1);
  auto *hint = plainLabel(QStringLiteral("按住Ctrl键后点击选择"), rangeBox);
  hint->setObjectName(QStringLiteral("Label5"));
  auto *rg = new QGridLayout(rangeBox);
  rg->addWidget(ranges_[0], 0, 0);
  rg->addWidget(ranges_[1], 1, 0);
  rg->addWidget(partBox_, 1, 1);
  rg->addWidget(ranges_[2], 2, 0);
  rg->addWidget(hint, 2, 1);

  btnPrint_ = new QPushButton(QStringLiteral("预览"), this);
  btnPrint_->setObjectName(QStringLiteral("BtnPrint"));
  btnPrint_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("取  消"), this);
  btnCancel_->setObjectName(QStringLiteral("BtnCancel"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnCancel_);

  auto *all = new QVBoxLayout(this);
  all->addWidget(printerBox);
  all->addWidget(rangeBox);
  all->addLayout(buttons);

  // idClicked answers clicks, not setChecked(), so code that checks a button itself has to call
  // syncEnabled() afterwards, as the constructor and setRange() do.
  connect(paperType, &QButtonGroup::idClicked, this, [this](int) { syncEnabled(); });
  connect(rangeGroup, &QButtonGroup::idClicked, this, [this](int) { syncEnabled(); });
  connect(printer_, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!activating_)
      printerChanged();
  });
  connect(btnPrint_, &QPushButton::clicked, this, &FrmBill_ContinuousPrint::BtnPrint_Click);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmBill_ContinuousPrint::syncEnabled() {
  // The error is kept for continuous paper only; the row fields for 部分.
  error_->setEnabled(paperType_[1]->isChecked());
  partBox_->setEnabled(ranges_[1]->isChecked());
}

// Asked of the UI service on each call. The list in the window stays as the constructor filled it,
// while BtnPrint_Click checks the choice against a fresh answer.
QStringList FrmBill_ContinuousPrint::installedPrinters() const {
  QStringList names;
  for (const printing::PrinterInfo &p : UiService::instance().printers())
    names << p.name;
  return names;
}

ContinuousPrintJob::Range FrmBill_ContinuousPrint::range() const {
  if (ranges_[1]->isChecked())
    return ContinuousPrintJob::Range::Part;
  if (ranges_[2]->isChecked())
    return ContinuousPrintJob::Range::Selected;
  return ContinuousPrintJob::Range::All;
}

// The enum value is used as the index into ranges_, so the order of Range must match the buttons.
// A disabled button can still be checked this way.
void FrmBill_ContinuousPrint::setRange(ContinuousPrintJob::Range r) {
  ranges_[int(r)]->setChecked(true);
  syncEnabled();
}

void FrmBill_ContinuousPrint::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  activate();
}

void FrmBill_ContinuousPrint::activate() {
  // If the row can't be read, the paper text, printer and error keep what they showed before.
  if (!print_->readTemplateRow())
    return;
  const data::TemplateHeader &h = print_->TemplateRow();
  // Up to 15 significant digits without trailing zeros: 210.0 shows as 210 and 241.3 as 241.3.
  const auto mm = [](double v) { return QString::number(v, 'g', 15); };
  paper_->setText(print_->templateName() + QStringLiteral(" - ") + mm(h.pageWidth) +
                  QStringLiteral(" mm X ") + mm(h.pageHeight) + QStringLiteral(" mm"));

  QStringList items;
  for (int i = 0; i < printer_->count(); ++i)
    items << printer_->itemText(i);
  const QString chosen =
      ContinuousScheme(print_->db()).choosePrinter(h.printerName, items, print_->printer().DeviceName());
  // setCurrentIndex() signals only when the index really changes. Muting the handler and calling
  // printerChanged() afterwards reads the error exactly once in either case. When no printer was
  // chosen, at is -1 and the list keeps its current entry.
  activating_ = true;
  const int at = int(items.indexOf(chosen));
  if (at >= 0)
    printer_->setCurrentIndex(at);
  activating_ = false;
  printerChanged();
}

void FrmBill_ContinuousPrint::printerChanged() {
  // The spin box rounds to two decimals and clamps to ±999.99, so a stored 1.234 shows, and is
  // handed to the next job, as 1.23.
  error_->setValue(ContinuousScheme(print_->db()).continuousError(printer_->currentText()));
}

void FrmBill_ContinuousPrint::BtnPrint_Click() {
  // The progress dialog runs its own event loop, so a further click could arrive while a job is
  // still under way. The flag stays set until the preview has returned and activate() is done.
  if (running_)
    return;
  // The right is read afresh: it may have been taken away since the window
  // opened.
  if (data::CheckLimit(QStringLiteral("票据打印")))
    return;
  // The row fields go in as raw text, since the window does not validate them itself; an empty
  // result ends the click before running_ is set.
  std::optional<ContinuousPrintJob::Settings> s =
      ContinuousPrintJob::check(range(), first_->text(), last_->text(), printer_->currentText(),
                                installedPrinters(), print_->records().recordCount());
  if (!s)
    return;
  s->error = error_->value();
  s->selectedRows = selectedRows_;
  ContinuousPrintJob job(*print_, PreviewEngine::instance(), *s);
  running_ = true;
  const bool incomplete = runProgress(job);
  // A job left incomplete, or one that composed no page, opens no preview and leaves the window's
  // choices untouched.
  if (!incomplete && job.composedPages() > 0) {
    showPreview();
    // Coming back from the preview, a window of its own, the window reads
    // its template and printer again. A message box or the progress dialog
    // gives the activation back too, but must leave the clerk's choices be.
    activate();
  }
  running_ = false;
}

void FrmBill_ContinuousPrint::done(int result) {
  // done() can be reached more than once, and the form is removed on the first pass only. Removal
  // goes by the template's name; the page size merely completes the constructor's arguments.
  if (!closed_) {
    closed_ = true;
    const data::TemplateHeader &h = print_->TemplateRow();
    TemplatePaper(print_->templateName(), h.pageWidth, h.pageHeight, print_->printer()).DelPrtForm();
  }
  QDialog::done(result);
}

} // namespace tq::bill
