#include "print/preview/my_print_set.h"

#include "platform/printing/paper_numbers.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/current_printer.h"

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

float wholeMm(double mm) {
  return float(roundHalfEven(mm));
}

// The dialog hands back hundredths of a millimetre.
float fromHundredths(double mm) {
  return wholeMm(roundHalfEven(mm * 100) / 100);
}

} // namespace

MyPrintSet::MyPrintSet(CurrentPrinter &printer) : printer_(printer) {}

MyPrintSet::MyPrintSet() : MyPrintSet(CurrentPrinter::instance()) {}

void MyPrintSet::setLeftMargin(float tt) {
  left_ = wholeMm(tt);
}
void MyPrintSet::setTopMargin(float tt) {
  top_ = wholeMm(tt);
}
void MyPrintSet::setRightMargin(float tt) {
  right_ = wholeMm(tt);
}
void MyPrintSet::setBottomMargin(float tt) {
  bottom_ = wholeMm(tt);
}

void MyPrintSet::setMin(int v) {
  setInRange(0, v);
}

void MyPrintSet::setFromPage(int v) {
  setInRange(1, v);
}

void MyPrintSet::setToPage(int v) {
  setInRange(2, v);
}

void MyPrintSet::setMax(int v) {
  setInRange(3, v);
}

// The range keeps min <= from <= to <= max: the value set raises the ones
// after it to it and lowers the ones before it to it.
void MyPrintSet::setInRange(int place, int v) {
  v = std::max(v, 0);
  int *const range[] = {&min_, &from_, &to_, &max_};
  for (int i = 0; i < 4; ++i)
    *range[i] = i < place ? std::min(*range[i], v) : i > place ? std::max(*range[i], v) : v;
}

void MyPrintSet::setDocumentPages(int pageCount) {
  pageCount = std::max(pageCount, 1);
  min_ = 1;
  from_ = 1;
  to_ = pageCount;
  max_ = pageCount;
}

void MyPrintSet::takeChoice(const printing::PrintSetup &choice) {
  // Names are matched whole: a printer whose name merely begins like the
  // chosen one is never taken for it.
  if (!choice.printer.isEmpty() && choice.printer != printer_.DeviceName())
    printer_.select(choice.printer);
  printer_.setCopies(choice.copies);
  printer_.setDuplex(choice.duplex);
  printer_.setOrientation(choice.orientation == QPageLayout::Landscape ? 2 : 1);
  printer_.setPaperSize(printing::paperNumber(choice.paper));
}

bool MyPrintSet::ShowPageSet() {
  printing::PrintSetup initial = printer_.setup();
  initial.marginsMm = QMarginsF(left_, top_, right_, bottom_);
  const std::optional<printing::PrintSetup> chosen = UiService::instance().pageSetupDialog(initial);
  if (!chosen)
    return false;
  left_ = fromHundredths(chosen->marginsMm.left());
  top_ = fromHundredths(chosen->marginsMm.top());
  right_ = fromHundredths(chosen->marginsMm.right());
  bottom_ = fromHundredths(chosen->marginsMm.bottom());
  Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  takeChoice(*chosen);
  return true;
}

bool MyPrintSet::ShowPrinter() {
  const int last = std::max(max_, 1);
  printing::PrintSetup initial = printer_.setup();
  initial.minPage = 1;
  initial.maxPage = last;
  // Opens on "all pages"; a range the user picks lies within 1..max.
  initial.fromPage = 0;
  initial.toPage = 0;
  initial.offerSelection = !(Flags & PD_NOSELECTION);
  initial.offerPrintToFile = !(Flags & PD_DISABLEPRINTTOFILE);
  const std::optional<printing::PrintSetup> chosen = UiService::instance().printDialog(initial);
  if (!chosen) {
    if (CancelError)
      throw PrintDialogCancelled{};
    return false;
  }
  const bool range = chosen->fromPage > 0;
  Flags = range ? (Flags | PD_PAGENUMS) : (Flags & ~PD_PAGENUMS);
  copies_ = std::max(chosen->copies, 1);
  // "All pages" comes back as no range; a range is kept within the document.
  from_ = range ? std::clamp(chosen->fromPage, 1, last) : 1;
  to_ = range ? std::clamp(chosen->toPage, from_, last) : last;
  takeChoice(*chosen);
  return true;
}

} // namespace tq
