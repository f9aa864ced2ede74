#pragma once

#include "platform/printing/print_setup.h"

#include <QList>
#include <memory>

class QPrinter;

namespace tq::printing {

// The printers installed on this machine, as the print system reports them.
QList<PrinterInfo> installedPrinters();

// Applies a set-up to a printer: copies, paper, orientation, margins, duplex.
// Settings the printer refuses are left as they were.
void applySetup(QPrinter &printer, const PrintSetup &setup);
// Reads back what a print or page set-up dialog left on a printer, keeping
// the fields of base that a printer does not hold.
PrintSetup readSetup(const QPrinter &printer, const PrintSetup &base);

// A printer object for the named installed printer (the default one when the
// name is empty) with the set-up applied; nullptr when there is no such printer.
std::unique_ptr<QPrinter> openInstalledPrinter(const PrintSetup &setup);

} // namespace tq::printing
