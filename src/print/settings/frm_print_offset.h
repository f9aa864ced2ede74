#pragma once

#include "print/settings/print_offset.h"

#include <QDialog>

class QLineEdit;
class QTimer;

namespace tq {

// The print offset dialog "Frm票据打印_预览移动": two margins in mm and four
// buttons that nudge them while held.
class FrmPrintOffset : public QDialog {
public:
  explicit FrmPrintOffset(QWidget *parent = nullptr);

  PrintOffset &offset() { return offset_; }
  // Shows the values the caller set, as each showing does.
  void activate();
  QTimer *timer() const { return timer_; }
  // What every timer tick does: the fields' texts nudged once.
  void tick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void showTexts();

  PrintOffset offset_;
  QLineEdit *top_ = nullptr;
  QLineEdit *left_ = nullptr;
  QTimer *timer_ = nullptr;
};

} // namespace tq
