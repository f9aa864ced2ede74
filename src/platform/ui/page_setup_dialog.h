#pragma once

#include "platform/printing/print_setup.h"

#include <QDialog>
#include <QList>
#include <QPageSize>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace tq {

// The page set-up dialog: the paper (the printer's own papers, then the
// program's paper forms), the orientation and the margins in millimetres.
// It opens on the set-up it is given and, accepted unchanged, gives it back:
// Qt's own dialog shows a print queue's default paper whatever the printer
// was set to.
class PageSetupDialog : public QDialog {
  Q_OBJECT

public:
  PageSetupDialog(const printing::PrinterInfo &printer, const printing::PrintSetup &initial,
                  QWidget *parent = nullptr);

  // The set-up as the dialog shows it: the caller's, with the chosen paper,
  // orientation and margins.
  printing::PrintSetup setup() const;

  QComboBox *paperBox() const { return paper_; }
  QRadioButton *portrait() const { return portrait_; }
  QRadioButton *landscape() const { return landscape_; }
  // Left, top, right, bottom.
  QDoubleSpinBox *margin(int edge) const { return margins_[edge]; }

private:
  printing::PrintSetup initial_;
  QList<QPageSize> papers_;
  QComboBox *paper_ = nullptr;
  QRadioButton *portrait_ = nullptr;
  QRadioButton *landscape_ = nullptr;
  QDoubleSpinBox *margins_[4] = {};
};

} // namespace tq
