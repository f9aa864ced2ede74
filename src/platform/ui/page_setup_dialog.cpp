/*
 * Builds the page set-up form from a printer's data and an initial set-up, and reads the result
 * back from the widgets on request. The constructor fills papers_ in the same order as the combo
 * box, so the box's index is all that links a shown name to its page size. setup() starts from the
 * stored initial set-up and replaces only paper, orientation and margins.
 */
#include "platform/ui/page_setup_dialog.h"

#include "platform/printing/paper_forms.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ok_cancel_row.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tq {

namespace {

// A margin box that reads what it is typed as every number field reads it:
// full-width digits, as an input method gives them, are the digits they show.
class MarginSpinBox : public QDoubleSpinBox {
public:
  using QDoubleSpinBox::QDoubleSpinBox;

  // Rewrites the input in place, so the base class sees ASCII digits and accepts them. Folding
  // swaps one character for one, which keeps pos valid.
  QValidator::State validate(QString &input, int &pos) const override {
    input = halfWidthNumber(input);
    return QDoubleSpinBox::validate(input, pos);
  }
  // Folds again because the text passed here need not have gone through validate().
  double valueFromText(const QString &text) const override {
    return QDoubleSpinBox::valueFromText(halfWidthNumber(text));
  }
};

} // namespace

PageSetupDialog::PageSetupDialog(const printing::PrinterInfo &printer, const printing::PrintSetup &initial,
                                 QWidget *parent)
    : QDialog(parent), initial_(initial) {
  setWindowTitle(QStringLiteral("页面设置"));

  // names and papers_ grow in step: entry i of one belongs to entry i of the other, and anything
  // added to one has to be added to the other at the same place.
  QStringList names;
  for (const QPageSize &p : printer.paperSizes) {
    papers_ << p;
    names << p.name();
  }
  for (const printing::PaperForm &f : printing::FormRegistry::instance().userForms()) {
    papers_ << f.pageSize();
    names << f.name;
  }
  // The paper the set-up has, the printer's default one when it has none; a
  // paper neither offers (a template's own size) is offered first.
  const QPageSize wanted = initial.paper.isValid()          ? initial.paper
                           : printer.defaultPaper.isValid() ? printer.defaultPaper
                                                            : QPageSize(QPageSize::A4);
  // Two passes, strict then loose. The first takes a standard size by its measurements but a
  // custom one only if the name agrees too, so that of two forms with equal measurements the named
  // one is picked. The second settles for equal size under another name.
  qsizetype at = -1;
  for (qsizetype i = 0; i < papers_.size() && at < 0; ++i)
    if (papers_[i].isEquivalentTo(wanted) &&
        (papers_[i].id() != QPageSize::Custom || names[i] == wanted.name()))
      at = i;
  for (qsizetype i = 0; i < papers_.size() && at < 0; ++i)
    if (papers_[i].isEquivalentTo(wanted))
      at = i;
  // Put at the front of both lists to keep them in step; the box is filled only afterwards.
  if (at < 0) {
    papers_.prepend(wanted);
    names.prepend(wanted.name());
    at = 0;
  }

  auto *paperGroup = new QGroupBox(QStringLiteral("纸张"), this);
  paper_ = new QComboBox(paperGroup);
  paper_->setObjectName(QStringLiteral("CmbPaper"));
  paper_->setMinimumWidth(240);
  paper_->addItems(names);
  paper_->setCurrentIndex(int(at));
  auto *paperForm = new QFormLayout(paperGroup);
  paperForm->addRow(QStringLiteral("大小(&Z):"), paper_);

  auto *orientationGroup = new QGroupBox(QStringLiteral("方向"), this);
  portrait_ = new QRadioButton(QStringLiteral("纵向(&O)"), orientationGroup);
  landscape_ = new QRadioButton(QStringLiteral("横向(&A)"), orientationGroup);
  (initial.orientation == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
  auto *orientationLayout = new QVBoxLayout(orientationGroup);
  orientationLayout->addWidget(portrait_);
  orientationLayout->addWidget(landscape_);

  auto *marginGroup = new QGroupBox(QStringLiteral("页边距(毫米)"), this);
  auto *marginGrid = new QGridLayout(marginGroup);
  const QMarginsF m = initial.marginsMm;
  // The order left, top, right, bottom is shared with margin() and setup(), which use the same
  // indices.
  const double values[4] = {m.left(), m.top(), m.right(), m.bottom()};
  const QString captions[4] = {QStringLiteral("左(&L):"), QStringLiteral("上(&T):"),
                               QStringLiteral("右(&R):"), QStringLiteral("下(&B):")};
  for (int edge = 0; edge < 4; ++edge) {
    margins_[edge] = new MarginSpinBox(marginGroup);
    // Decimals and range are set before the value, because setValue() rounds and clamps to those
    // in force; under the default maximum of 99.99 a margin of 150 would be cut.
    margins_[edge]->setDecimals(2);
    margins_[edge]->setRange(0, 500);
    margins_[edge]->setValue(values[edge]);
    auto *label = new QLabel(captions[edge], marginGroup);
    label->setBuddy(margins_[edge]);
    // Two edges to a row, each taking a label column and a box column: edge 3 lands in row 1,
    // columns 2 and 3.
    marginGrid->addWidget(label, edge / 2, (edge % 2) * 2);
    marginGrid->addWidget(margins_[edge], edge / 2, (edge % 2) * 2 + 1);
  }

  const OkCancelRow buttons = okCancelRow();
  buttons.ok->setDefault(true);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(paperGroup);
  auto *middle = new QHBoxLayout;
  middle->addWidget(orientationGroup);
  middle->addWidget(marginGroup, 1);
  layout->addLayout(middle);
  layout->addLayout(buttons.layout);
}

printing::PrintSetup PageSetupDialog::setup() const {
  printing::PrintSetup s = initial_;
  // With no current entry the index is -1, and value() then falls back to the initial paper.
  s.paper = papers_.value(paper_->currentIndex(), initial_.paper);
  s.orientation = landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
  s.marginsMm =
      QMarginsF(margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value());
  return s;
}

} // namespace tq
