/*
 * Answers questions about the current printer's papers and works out how far a bill must shift
 * sideways for its feed position. The printer is found by matching its device name against the
 * installed printers, and a printer that is not found is no error: lookups give 0 and the paper
 * counts as 210 mm wide. The template variants read the database or the form registry and then use
 * the same calculations.
 */
#include "print/settings/paper_form_helpers.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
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
  // Only a size named exactly "A3" widens the paper; other sizes leave it at 210.
  if (const printing::PrinterInfo *info = printing::findPrinter(printers, printer.DeviceName()))
    for (const QPageSize &p : info->paperSizes)
      if (p.name() == QStringLiteral("A3")) {
        width = 297;
        break;
      }
  // Rounded before it is halved. A page height of 210 on A3 leaves 87: 87 for 靠左, 43 for 居中. A
  // page higher than the paper is wide gives a negative offset, and trunc() then cuts toward zero,
  // so -5 becomes -2.
  const double room = roundHalfEven(width - pageHeight);
  if (position == QStringLiteral("靠左"))
    return std::int16_t(room);
  if (position == QStringLiteral("居中"))
    return std::int16_t(std::trunc(room / 2));
  return 0;
}

std::int16_t PaperFormHelpers::MovePaperWidth(db::Database &db, const QString &templateName,
                                              CurrentPrinter &printer) {
  const auto rows =
      db.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                    .arg(db::quoteName(QStringLiteral("进纸位置")), db::quoteName(QStringLiteral("页高")),
                         db::quoteName(data::tbl::TemplateHeaders), db::quoteName(data::col::TemplateName)),
                {templateName});
  // A failed query and an unknown template both end here.
  if (!rows || rows->isEmpty())
    return 0;
  return MovePaperWidth(rows->value(0, 0).toString(), rows->value(0, 1).toDouble(), printer);
}

void PaperFormHelpers::DelPrtForm(const QString &templateName, bool queryWindowOpen,
                                  CurrentPrinter &printer) {
  // The form carries the template's name; when the current printer does not list it, the registry
  // is left alone.
  if (NumberPrt(templateName, printer) == 0 || queryWindowOpen)
    return;
  printing::FormRegistry::instance().remove(templateName);
}

} // namespace tq
