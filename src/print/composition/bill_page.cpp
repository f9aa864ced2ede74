/*
 * Lays one filled bill out on the preview engine and answers questions about its paper form.
 * DrawPrt reads the bill through BillPageSource, sets the engine up from the default printer
 * scheme, then hands the element rows and a live-element lookup to ElementLayout. The form helpers
 * pass the bill's name or measures, with the printer held in printer_, on to PaperFormHelpers.
 */
#include "print/composition/bill_page.h"

#include "elements/element_row.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"
#include "print/composition/bill_page_source.h"
#include "print/composition/element_layout.h"
#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/paper_form_helpers.h"
#include "print/settings/printer_schemes.h"

#include <QFileInfo>
#include <QObject>

namespace tq {

namespace {

constexpr int kTabKey = 9;

} // namespace

BillPage::BillPage(BillPageSource &bill, db::Database &db)
    : bill_(bill), db_(db), printer_(&CurrentPrinter::instance()) {}

BillPage::Result BillPage::DrawPrt(PreviewEngine &engine) {
  SendKeyStroke(kTabKey, false);
  if (bill_.CheckDate())
    return Result::Incomplete;

  const QString name = bill_.templateName();
  // The scheme's set-up lands in the engine only when there is one; a
  // template without offsets prints without them.
  const float moveDown = engine.MoveDown;
  const float moveRight = engine.MoveRight;
  engine.MoveDown = 0;
  engine.MoveRight = 0;
  // With an old MoveDown of 3, a scheme found without offsets for this template leaves 0, while a
  // missing scheme gets the 3 back before the user is told.
  if (!PrinterSchemes(db_).fillPreview(engine, name)) {
    engine.MoveDown = moveDown;
    engine.MoveRight = moveRight;
    ui::warn(noSchemeText());
    return Result::NoScheme;
  }
  engine.PageWidth = float(bill_.header().pageWidth);
  engine.PageHeight = float(bill_.header().pageHeight);
  engine.Caption = PreviewEngine::kSingleBillPrefix + name;
  engine.ClearDim();
  engine.PageCount = 1;
  engine.ModifyNote = false;
  engine.Background = printedBackground(bill_.header());

  // pageNum keeps its default 0, the single page set by PageCount above.
  ElementLayout layout;
  layout.sysFont = bill_.SysFont();
  layout.layOutPage(bill_.elementRows(), engine,
                    [this](const QString &name) { return bill_.liveElement(name); });
  return Result::Drawn;
}

QImage BillPage::printedBackground(const data::TemplateHeader &header) {
  if (!header.printBackground || header.blankBackground)
    return {};
  // An embedded picture wins over a linked file even when its bytes cannot be decoded; the image
  // is then null.
  if (header.embedded)
    return QImage::fromData(header.backgroundPicture);
  if (!header.filePath.isEmpty() && QFileInfo(header.filePath).isFile())
    return QImage(header.filePath);
  return {};
}

std::int16_t BillPage::NumberPrt(const QString &StrPrt) const {
  return PaperFormHelpers::NumberPrt(StrPrt, *printer_);
}

std::int16_t BillPage::MovePaperWidth(const QString &PrtName) const {
  Q_UNUSED(PrtName);
  const data::TemplateHeader &h = bill_.header();
  return PaperFormHelpers::MovePaperWidth(h.feedPosition, h.pageHeight, *printer_);
}

void BillPage::DelPrtForm(bool queryWindowOpen) const {
  PaperFormHelpers::DelPrtForm(bill_.templateName(), queryWindowOpen, *printer_);
}

} // namespace tq
