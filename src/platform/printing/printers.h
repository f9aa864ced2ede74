#pragma once

#include "platform/printing/print_setup.h"

#include <QList>
#include <memory>

class QPainter;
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

// The unprintable border of the set-up's printer on its paper, in the
// set-up's orientation, mm: where a job's drawing starts when it does not
// start at the paper's corner. None for the PDF printer and for a printer
// the print system does not know.
QMarginsF printableMarginsMm(const PrintSetup &setup);
// The paper's unprintable border as the sheet lies in the set-up's
// orientation, mm: a landscape sheet is the portrait one turned a quarter
// counter-clockwise, so its border is the portrait one turned with it. Qt
// keeps the portrait margins when the layout turns; this does not.
QMarginsF sheetBorderMm(const PrintSetup &setup);
// Moves a painter just begun on a job of the set-up to where the sheet's
// border ends. Qt starts drawing at its layout's paint rectangle in whole
// points (3 mm drawn from 9 points), and keeps the portrait margins on a
// turned sheet; everything a job draws from the border starts here, so that
// a calibration sheet and the bills measured on it share one origin.
void startAtSheetBorder(QPainter &painter, const QPrinter &printer, const PrintSetup &setup);

// Why a job on this printer cannot begin (its queue refuses jobs, the print
// system does not answer, the PDF file's folder takes no file); empty when
// it can.
QString jobRefusal(const QPrinter &printer);
// Ends a job's painter and says whether the job is whole: a PDF file
// complete on disk and in its place, a job the print system took. Empty
// when it is; why not otherwise. Nothing may count as printed before this
// has answered empty.
QString endPrintJob(QPainter &painter, QPrinter &printer);
// What the user is told of a job that failed on the printer, with the
// reason when there is one; a reason says what went wrong and what to do.
QString failedPrintMessage(const QString &printer, const QString &reason = QString());

} // namespace tq::printing
