#include "bill/continuous/template_paper.h"

#include "platform/printing/paper_forms.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/current_printer.h"
#include "print/settings/paper_form_helpers.h"

namespace tq::bill {

TemplatePaper::TemplatePaper(const QString &templateName, double pageWidthMm, double pageHeightMm,
                             CurrentPrinter &printer)
    : name_(templateName), size_(formSize(pageWidthMm, pageHeightMm)), printer_(printer) {}

FormSize TemplatePaper::formSize(double pageWidthMm, double pageHeightMm) {
  return FormSize{std::int32_t(roundHalfEven(pageWidthMm * 1000)),
                  std::int32_t(roundHalfEven(pageHeightMm * 1000))};
}

std::int16_t TemplatePaper::NumberPrt(const QString &StrPrt) const {
  return PaperFormHelpers::NumberPrt(StrPrt, printer_);
}

int TemplatePaper::paperNumber() const {
  const int at = NumberPrt(name_);
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  const printing::PrinterInfo *info = printing::findPrinter(printers, printer_.DeviceName());
  if (!info)
    return 0;
  const QList<printing::PaperForm> forms = printing::FormRegistry::instance().forms(*info);
  if (at > 0)
    return at <= forms.size() ? forms.at(at - 1).number : 0;
  // A page of a size the printer already lists (A4, say) prints on that paper.
  for (const printing::PaperForm &form : forms)
    if (form.width == size_.cx && form.height == size_.cy)
      return form.number;
  return 0;
}

bool TemplatePaper::AddTemplatePaper() {
  if (NumberPrt(name_) != 0)
    return true;
  // A paper of the page's size under another name (A4, say) serves as well:
  // no form is added, and the job prints on that paper.
  const int result = AddCustomPaper::SetCustomPaper(name_, size_, area(), printer_);
  if (result == AddCustomPaper::Added || result == AddCustomPaper::Existing)
    return true;
  ui::info(failureText());
  return false;
}

bool TemplatePaper::paperStep() {
  if (!AddTemplatePaper())
    return false;
  // Selecting finds the form by its size: a form of the template's name
  // whose size no longer fits the page is not taken.
  if (AddCustomPaper::SetCustomPaper(name_, size_, area(), printer_) == AddCustomPaper::Existing)
    return true;
  ui::info(failureText());
  return false;
}

void TemplatePaper::DelPrtForm() {
  if (NumberPrt(name_) <= 0)
    return;
  printing::FormRegistry::instance().remove(name_);
}

} // namespace tq::bill
