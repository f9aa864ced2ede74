/*
 * Draws two calibration lines with their instructions and prints them as an A4 job. The print
 * routine opens the job, sets the painter's start and units, and only then calls the drawing
 * routine, which scales down further to twips. Failures at opening, starting or ending the job
 * meet in one warning at the end.
 */
#include "print/settings/calibration_sheet.h"

#include "platform/printing/pdf_printer.h"
#include "platform/printing/print_setup.h"
#include "platform/printing/printers.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/bill_page_renderer.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

namespace tq {

const QString CalibrationSheet::kTopText =
    QStringLiteral("↑测量顶边距校准线与纸张顶边的物理距离，填入【顶边距】中。");
const QString CalibrationSheet::kLeftText =
    QStringLiteral("←测量左边距校准线与纸张左边的物理距离，填入【左边距】中。");

void CalibrationSheet::draw(QPainter &painter) {
  painter.save();
  // Positions in twips: 567 twips are 10 mm.
  painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12 * 20); // 12 points, in twips
  painter.setFont(font);
  // A pen of width 0 is cosmetic: it stays one device pixel wide, whereas a width of 1 would be
  // scaled with the twips.
  painter.setPen(QPen(Qt::black, 0));
  // The huge rectangle serves only to place the text's top left corner.
  constexpr double kFar = 1e6;
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
  painter.drawText(QRectF(1600, 624, kFar, kFar), flags, kTopText);
  painter.drawText(QRectF(567, 1560, kFar, kFar), flags, kLeftText);
  painter.drawLine(QPointF(567, 1134), QPointF(567, 2264));
  painter.drawLine(QPointF(1134, 567), QPointF(2264, 567));
  painter.restore();
}

bool CalibrationSheet::print(const QString &printer) {
  printing::PrintSetup setup;
  setup.printer = printer;
  setup.paper = QPageSize(QPageSize::A4);
  setup.fullPage = false;
  std::unique_ptr<QPrinter> job = UiService::instance().startPrintJob(setup, QStringLiteral("打印校准"));
  // No job on a PDF printer means the user chose no file, so no warning follows.
  if (!job && printing::isPdfPrinter(printer))
    return false; // no file chosen
  QPainter painter;
  QString reason = job ? printing::jobRefusal(*job) : QString();
  // The checks run left to right, so the painter begins only on an existing job that was not
  // refused.
  bool ok = job && reason.isEmpty() && painter.begin(job.get());
  if (ok) {
    // The lines are measured from where the bill will start.
    printing::startAtSheetBorder(painter, *job, setup);
    BillPageRenderer::useLogicalUnits(painter);
    draw(painter);
    reason = printing::endPrintJob(painter, *job);
    ok = reason.isEmpty();
  }
  if (!ok)
    ui::warn(printing::failedPrintMessage(printer, reason));
  return ok;
}

} // namespace tq
