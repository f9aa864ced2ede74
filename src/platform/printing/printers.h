#pragma once

#include "platform/printing/print_setup.h"

#include <QList>
#include <memory>

class QPrinter;

namespace tq::printing {

// The printers of this machine: those the print system reports, then the
// PDF printer, which is always there (the default when it is alone).
QList<PrinterInfo> installedPrinters();

// Applies a set-up to a printer: copies, paper, orientation, margins, duplex.
// Settings the printer refuses are left as they were.
void applySetup(QPrinter &printer, const PrintSetup &setup);
// Reads back what a print or page set-up dialog left on a printer, keeping
// the fields of base that a printer does not hold.
PrintSetup readSetup(const QPrinter &printer, const PrintSetup &base);

// A printer object for the named printer (the default one when the name is
// empty) with the set-up applied, for dialogs; the PDF printer's has no file
// yet. nullptr when there is no such printer.
std::unique_ptr<QPrinter> openInstalledPrinter(const PrintSetup &setup);

} // namespace tq::printing
