#pragma once

#include "print/settings/custom_paper.h"

#include <QDialog>

class QLineEdit;

namespace tq {

// The custom paper dialog "FrmCustomPaper": a paper name and size in mm.
class FrmCustomPaper : public QDialog {
public:
  explicit FrmCustomPaper(QWidget *parent = nullptr);
  CustomPaperForm &form() { return form_; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  CustomPaperForm form_;
  QLineEdit *name_ = nullptr;
};

} // namespace tq
