#include "print/settings/paper_form_helpers.h"

#include "platform/printing/paper_forms.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/current_printer.h"

#include <cmath>

namespace tq {

std::int16_t PaperFormHelpers::NumberPrt(const QString &StrPrt, CurrentPrinter &printer) {
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  const printing::PrinterInfo *info = printing::findPrinter(printers, printer.DeviceName());
  if (!info)
    return 0;
  return std::int16_t(printing::formPosition(printing::FormRegistry::instance().forms(*info), StrPrt));
}

std::int16_t PaperFormHelpers::NumberPrt(const QString &StrPrt) {
  return NumberPrt(StrPrt, CurrentPrinter::instance());
}

std::int16_t PaperFormHelpers::MovePaperWidth(const QString &position, double pageHeight,
                                              CurrentPrinter &printer) {
  double width = 210;
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  if (const printing::PrinterInfo *info = printing::findPrinter(printers, printer.DeviceName()))
    for (const QPageSize &p : info->paperSizes)
      if (p.name() == QStringLiteral("A3")) {
        width = 297;
        break;
      }
  const double room = roundHalfEven(width - pageHeight);
  if (position == QStringLiteral("靠左"))
    return std::int16_t(room);
  if (position == QStringLiteral("居中"))
    return std::int16_t(std::trunc(room / 2));
  return 0;
}

void PaperFormHelpers::DelPrtForm(const QString &templateName, bool queryWindowOpen,
                                  CurrentPrinter &printer) {
  if (NumberPrt(templateName, printer) == 0 || queryWindowOpen)
    return;
  printing::FormRegistry::instance().remove(templateName);
}

} // namespace tq
