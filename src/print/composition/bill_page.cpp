#include "print/composition/bill_page.h"

#include "elements/element_row.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"
#include "print/composition/bill_page_source.h"
#include "print/composition/cell_element_layout.h"
#include "print/composition/layout_step.h"
#include "print/composition/print_font_parts.h"
#include "print/composition/shape_element_layout.h"
#include "print/composition/text_element_layout.h"
#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/paper_form_helpers.h"
#include "print/settings/printer_schemes.h"

#include <QObject>

namespace tq {

namespace {

constexpr int kTabKey = 9;

// Whether the row's 是否打印 says "1", as a text or a number.
bool printed(const ElementRow &row) {
  const QVariant v = row.value(QStringLiteral("p是否打印"));
  if (v.isNull() || !v.isValid())
    return false;
  const QString t = v.toString().trimmed();
  bool ok = false;
  return t == QLatin1String("1") || (t.toDouble(&ok) == 1 && ok);
}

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

  const QString line = QStringLiteral("直线");
  const QString rectangle = QStringLiteral("矩形");
  for (const ElementRow &row : bill_.elementRows()) {
    if (!printed(row))
      continue;
    const QString kind = row.kind();
    if (kind == line || kind == rectangle) {
      // Lines and rectangles have no live element worth asking and no font.
      QObject none;
      const PrtFontParts noFont;
      ShapeElementLayout::line(LayoutStep(row, none, noFont, engine, false), kind == rectangle);
      continue;
    }
    QObject *element = bill_.liveElement(row.name());
    if (!element)
      continue;
    const PrtFontParts font = PrtFontParts::parse(element->property("PrtFont").toString());
    const LayoutStep step(row, *element, font, engine, bill_.SysFont());
    if (kind == QStringLiteral("标签"))
      TextElementLayout::label(step);
    else if (kind == QStringLiteral("编辑框"))
      TextElementLayout::editBox(step);
    else if (kind == QStringLiteral("下拉框"))
      TextElementLayout::dropDown(step);
    else if (kind == QStringLiteral("日期"))
      TextElementLayout::date(step);
    else if (kind == QStringLiteral("金额明细"))
      CellElementLayout::amountDetail(step);
    else if (kind == QStringLiteral("间隔框"))
      CellElementLayout::spacingBox(step);
    else if (kind == QStringLiteral("检查框"))
      TextElementLayout::checkMark(step);
    else if (kind == QStringLiteral("二维码") || kind == QStringLiteral("图片"))
      ShapeElementLayout::picture(step);
    else if (kind == QStringLiteral("表格"))
      ShapeElementLayout::grid(step);
  }
  return Result::Drawn;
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
