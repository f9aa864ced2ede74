/*
 * Holds one print set-up together with the paper list of the printer it names, and checks papers,
 * orientations and copy counts before storing them. The constructor and select() replace name and
 * list together, because takes() judges a paper by that list alone. Orientation is kept apart from
 * the paper and combined with it only when the sheet's size is asked.
 */
#include "print/preview/current_printer.h"

#include "platform/printing/paper_numbers.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"

#include <QSizeF>

namespace tq {

CurrentPrinter &CurrentPrinter::instance() {
  // Construction reads the printer list, so the UI service must be ready before the first call.
  static CurrentPrinter printer;
  return printer;
}

CurrentPrinter::CurrentPrinter() {
  setup_.paper = QPageSize(QPageSize::A4);
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  if (const printing::PrinterInfo *p = printing::defaultPrinter(printers)) {
    setup_.printer = p->name;
    papers_ = p->paperSizes;
    // papers_ must be filled by now, as takes() reads it.
    if (!takes(setup_.paper) && p->defaultPaper.isValid())
      setup_.paper = p->defaultPaper;
  }
}

bool CurrentPrinter::select(const QString &deviceName) {
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  const printing::PrinterInfo *p = printing::findPrinter(printers, deviceName);
  // Leaves before any member is written, so a failed call keeps the old printer and its papers.
  if (!p)
    return false;
  setup_.printer = p->name;
  papers_ = p->paperSizes;
  if (!takes(setup_.paper))
    setup_.paper = p->defaultPaper.isValid() ? p->defaultPaper : QPageSize(QPageSize::A4);
  return true;
}

bool CurrentPrinter::takes(const QPageSize &paper) const {
  // Comes before the empty-list case, which would otherwise accept an invalid paper.
  if (!paper.isValid())
    return false;
  if (papers_.isEmpty())
    return true;
  // Equivalence compares sizes, so a paper listed under another name still matches.
  for (const QPageSize &p : papers_)
    if (p.isEquivalentTo(paper))
      return true;
  return false;
}

int CurrentPrinter::PaperSize() const {
  return printing::paperNumber(setup_.paper);
}

bool CurrentPrinter::setPaperSize(int number) {
  const QPageSize paper = printing::paperOfNumber(number);
  if (!takes(paper))
    return false;
  setup_.paper = paper;
  return true;
}

int CurrentPrinter::Orientation() const {
  return setup_.orientation == QPageLayout::Landscape ? 2 : 1;
}

bool CurrentPrinter::setOrientation(int orientation) {
  if (orientation != 1 && orientation != 2)
    return false;
  setup_.orientation = orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
  return true;
}

bool CurrentPrinter::setCopies(int copies) {
  if (copies < 1)
    return false;
  setup_.copies = copies;
  return true;
}

double CurrentPrinter::sheetWidthTwips() const {
  const QSizeF mm = setup_.paper.size(QPageSize::Millimeter);
  // A4 is 210 x 297 mm: landscape takes the 297, about 16838 twips.
  return mmToTwips(setup_.orientation == QPageLayout::Landscape ? mm.height() : mm.width());
}

double CurrentPrinter::sheetHeightTwips() const {
  const QSizeF mm = setup_.paper.size(QPageSize::Millimeter);
  // The other side of the same swap: landscape A4 is 210 mm high, about 11906 twips.
  return mmToTwips(setup_.orientation == QPageLayout::Landscape ? mm.width() : mm.height());
}

} // namespace tq
