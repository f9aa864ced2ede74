/*
 * Shows the custom paper form as a dialog: a name, two size boxes and an OK and cancel row. The
 * widgets hold the input until OK copies it into the form object, which does the checking and the
 * work and decides whether the dialog closes.
 */
#include "print/settings/frm_custom_paper.h"

#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/window_routines.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

FrmCustomPaper::FrmCustomPaper(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmCustomPaper"));
  setWindowTitle(CustomPaperForm::kCaption);
  SetFormIcon(this);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("PName"));
  const auto sizeBox = [this](const QString &name, double value) {
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    // The range keeps sizes positive, and its top of 10000 mm becomes 10000000 thousandths, which
    // fits the form's 32-bit sizes.
    box->setRange(1, 10000);
    box->setDecimals(1);
    box->setValue(value);
    return box;
  };
  QDoubleSpinBox *width = sizeBox(QStringLiteral("PWidth"), 210);
  QDoubleSpinBox *height = sizeBox(QStringLiteral("PHeight"), 297);
  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("自定义打印纸名称："), this), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("纸张宽"), this), 1, 0);
  grid->addWidget(width, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("纸张高"), this), 1, 2);
  grid->addWidget(height, 1, 3);
  const OkCancelRow row = okCancelRow();
  QPushButton *ok = row.ok;
  ok->setDefault(true);
  QPushButton *cancel = row.cancel;
  QHBoxLayout *buttons = row.layout;
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // The box pointers are captured by value because they are locals here; the boxes themselves
  // belong to the dialog.
  connect(ok, &QPushButton::clicked, this, [this, width, height] {
    form_.name = name_->text();
    form_.width = QString::number(width->value(), 'g', 12);
    form_.height = QString::number(height->value(), 'g', 12);
    // On false the dialog stays open with the input intact for correction.
    if (form_.ok())
      accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmCustomPaper::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Clears the result on showing, so that cancelling leaves it empty for the caller.
  form_.Activate();
}

} // namespace tq
