/*
 * Puts the print system's queues and the PDF file printer behind one set of calls. A PrintSetup
 * goes onto a QPrinter through applySetup and comes back through readSetup; the margin helpers
 * build a short-lived printer the same way to learn its border. A job is asked for its refusal
 * before drawing, moved to the sheet's border once its painter has begun, and closed by
 * endPrintJob. The refusal and the ending follow the printer's runtime type, and nothing is kept
 * between calls.
 */
#include "platform/printing/printers.h"

#include "platform/printing/pdf_printer.h"
#include "platform/printing/print_queue.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tq::printing {

QList<PrinterInfo> installedPrinters() {
  QList<PrinterInfo> out;
  const QString defaultName = QPrinterInfo::defaultPrinterName();
  for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
    PrinterInfo p;
    p.name = info.printerName();
    // When the system names no default, no queue is marked, and defaultPrinter then takes the
    // first entry.
    p.isDefault = !defaultName.isEmpty() && p.name == defaultName;
    p.paperSizes = info.supportedPageSizes();
    p.defaultPaper = info.defaultPageSize();
    out << p;
  }
  // out.isEmpty() is read before the entry is appended; asked afterwards it would always be false.
  out << pdfPrinterInfo(out.isEmpty());
  return out;
}

void applySetup(QPrinter &printer, const PrintSetup &setup) {
  printer.setCopyCount(qMax(1, setup.copies));
  printer.setFullPage(setup.fullPage);
  if (setup.paper.isValid())
    printer.setPageSize(setup.paper);
  printer.setPageOrientation(setup.orientation);
  // Margins come after paper and orientation, because the minimum margins read below belong to the
  // layout just set. All-zero margins count as not given.
  if (!setup.marginsMm.isNull())
    printer.setPageMargins(setup.marginsMm, QPageLayout::Millimeter);
  else if (printer.outputFormat() == QPrinter::NativeFormat)
    // A printer's drawing starts where its own border ends: Qt's default of
    // 10 points would move everything in where the border is narrower.
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
  switch (setup.duplex) {
  case Duplex::None:
    printer.setDuplex(QPrinter::DuplexNone);
    break;
  case Duplex::LongSide:
    printer.setDuplex(QPrinter::DuplexLongSide);
    break;
  case Duplex::ShortSide:
    printer.setDuplex(QPrinter::DuplexShortSide);
    break;
  }
  // A range of 2 to 2 prints one page; 0 to 0, or a reversed 5 to 3, falls back to all pages.
  if (setup.fromPage > 0 && setup.toPage >= setup.fromPage) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(setup.fromPage, setup.toPage);
  } else {
    printer.setPrintRange(QPrinter::AllPages);
  }
}

PrintSetup readSetup(const QPrinter &printer, const PrintSetup &base) {
  PrintSetup s = base;
  // The dialogs' own "print to file" is the PDF printer.
  s.printer = printer.outputFormat() == QPrinter::PdfFormat ? kPdfPrinterName : printer.printerName();
  s.copies = printer.copyCount();
  if (printer.printRange() == QPrinter::PageRange) {
    s.fromPage = printer.fromPage();
    s.toPage = printer.toPage();
  } else {
    s.fromPage = 0;
    s.toPage = 0;
  }
  const QPageLayout layout = printer.pageLayout();
  s.paper = layout.pageSize();
  s.orientation = layout.orientation();
  // Margins that were null in base come back as the layout's actual ones, so applying the result
  // again sets them outright unless all are zero.
  s.marginsMm = layout.margins(QPageLayout::Millimeter);
  // Duplex has no automatic value, so DuplexAuto is read as long side and stays that when applied
  // again.
  switch (printer.duplex()) {
  case QPrinter::DuplexLongSide:
  case QPrinter::DuplexAuto:
    s.duplex = Duplex::LongSide;
    break;
  case QPrinter::DuplexShortSide:
    s.duplex = Duplex::ShortSide;
    break;
  default:
    s.duplex = Duplex::None;
    break;
  }
  return s;
}

std::unique_ptr<QPrinter> openInstalledPrinter(const PrintSetup &setup) {
  if (isPdfPrinter(setup.printer))
    return pdfDialogPrinter(setup);
  const QPrinterInfo info =
      setup.printer.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(setup.printer);
  if (info.isNull()) {
    // Without an installed printer the default one is the PDF printer.
    if (setup.printer.isEmpty())
      return pdfDialogPrinter(setup);
    return nullptr;
  }
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  applySetup(*printer, setup);
  return printer;
}

QMarginsF printableMarginsMm(const PrintSetup &setup) {
  if (setup.printer.isEmpty() || isPdfPrinter(setup.printer))
    return {};
  const QPrinterInfo info = QPrinterInfo::printerInfo(setup.printer);
  if (info.isNull())
    return {};
  QPrinter printer(info, QPrinter::HighResolution);
  applySetup(printer, setup);
  return printer.pageLayout().margins(QPageLayout::Millimeter);
}

QMarginsF sheetBorderMm(const PrintSetup &setup) {
  PrintSetup portrait = setup;
  portrait.orientation = QPageLayout::Portrait;
  const QMarginsF m = printableMarginsMm(portrait);
  // Portrait margins of left 3, top 4, right 5, bottom 12 become left 12, top 3, right 4, bottom 5
  // in landscape.
  if (setup.orientation != QPageLayout::Landscape)
    return m;
  // Turned counter-clockwise: the portrait foot becomes the left edge, the
  // portrait left edge the top.
  return QMarginsF(m.bottom(), m.left(), m.top(), m.right());
}

void startAtSheetBorder(QPainter &painter, const QPrinter &printer, const PrintSetup &setup) {
  constexpr double kMmPerPoint = 25.4 / 72;
  const QMarginsF border = sheetBorderMm(setup);
  // Works in mm: a paint rectangle starting at 9 points lies at 3.175 mm, so a 3 mm border needs a
  // shift of -0.175 mm, about -4 dots at 600 dpi.
  const QPointF start = QPointF(printer.pageLayout().paintRectPoints().topLeft()) * kMmPerPoint;
  const QPointF shift = QPointF(border.left(), border.top()) - start;
  if (shift.isNull())
    return;
  painter.translate(shift.x() * printer.logicalDpiX() / 25.4, shift.y() * printer.logicalDpiY() / 25.4);
}

QString jobRefusal(const QPrinter &printer) {
  if (const auto *queue = dynamic_cast<const QueueJobPrinter *>(&printer))
    return queue->refusal();
  if (const auto *pdf = dynamic_cast<const PdfFilePrinter *>(&printer))
    return pdf->refusal();
  return {};
}

QString endPrintJob(QPainter &painter, QPrinter &printer) {
  // The queue job must get its painter still active: its end() closes the painter itself and
  // reports an inactive one as an unfinished job.
  if (auto *queue = dynamic_cast<QueueJobPrinter *>(&printer))
    return queue->end(painter);
  // The painter ends before finish() looks at the file; for a PDF, the answer of finish() alone
  // decides.
  const bool ended = painter.isActive() && painter.end();
  if (auto *pdf = dynamic_cast<PdfFilePrinter *>(&printer))
    return pdf->finish();
  if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
    return QStringLiteral("打印作业没有完成，请检查打印机后重新打印");
  return {};
}

QString failedPrintMessage(const QString &printer, const QString &reason) {
  if (reason.isEmpty())
    return QStringLiteral("打印机“%1”打印失败，请检查打印机后重新打印。").arg(printer);
  // Both places are filled in one pass, so a "%2" inside a printer's name stays as it is. The full
  // stop is added here, so a reason should come without one.
  return QStringLiteral("打印机“%1”打印失败：%2。").arg(printer, reason);
}

} // namespace tq::printing
