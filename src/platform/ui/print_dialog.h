#pragma once

#include "platform/printing/print_setup.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace tq {

// The print dialog: the printers of this machine as the service lists them
// (the installed ones and the PDF printer), the page range and the number
// of copies. Paper and orientation stay as the caller's set-up has them.
// The stock dialog lists only the print system's printers, so a machine
// with a real printer could not print a report to a PDF file.
class PrintDialog : public QDialog {
  Q_OBJECT

public:
  PrintDialog(const QList<printing::PrinterInfo> &printers, const printing::PrintSetup &initial,
              QWidget *parent = nullptr);

  // The set-up as the dialog shows it: the caller's, with the chosen printer,
  // copies and page range (0 and 0 for all pages).
  printing::PrintSetup setup() const;

  QComboBox *printerBox() const { return printer_; }
  QRadioButton *allPages() const { return all_; }
  QRadioButton *pageRange() const { return range_; }
  QSpinBox *fromPage() const { return from_; }
  QSpinBox *toPage() const { return to_; }
  QSpinBox *copies() const { return copies_; }

private:
  printing::PrintSetup initial_;
  QComboBox *printer_ = nullptr;
  QRadioButton *all_ = nullptr;
  QRadioButton *range_ = nullptr;
  QSpinBox *from_ = nullptr;
  QSpinBox *to_ = nullptr;
  QSpinBox *copies_ = nullptr;
};

} // namespace tq
