/*
 * Turns a template's element rows into draw records on the preview engine. A PagePlan first
 * filters the rows and binds each to its live element; laying out a page then walks the kept rows
 * in template order, builds a LayoutStep for each and sends it to the text, cell or shape layout
 * by its kind. The plan holds elements through QPointer and keeps the last parsed font per row, so
 * one plan can serve many pages.
 */
#include "print/composition/element_layout.h"

#include "elements/element.h"
#include "elements/element_row.h"
#include "print/composition/cell_element_layout.h"
#include "print/composition/print_font_parts.h"
#include "print/composition/shape_element_layout.h"
#include "print/composition/text_element_layout.h"

#include <QObject>

#include <algorithm>

namespace tq {

void ElementLayout::layOutPage(const QList<ElementRow> &rows, PreviewEngine &engine,
                               const LiveElement &liveElement) const {
  // The plan lives for this call only, so settings and members are read anew each time; a caller
  // with many pages can keep a PagePlan instead.
  PagePlan(rows, liveElement, *this).layOutPage(engine, pageNum);
}

PagePlan::PagePlan(const QList<ElementRow> &rows, const ElementLayout::LiveElement &liveElement,
                   const ElementLayout &how)
    : how_(how) {
  rows_.reserve(std::size_t(rows.size()));
  for (const ElementRow &row : rows) {
    RowSettings settings(row);
    if (!settings.isPrinted || settings.kind == PrintedKind::None)
      continue;
    QObject *element = nullptr;
    if (settings.kind != PrintedKind::Line && settings.kind != PrintedKind::Rectangle) {
      element = liveElement(settings.name);
      if (!element)
        continue;
    }
    rows_.emplace_back(std::move(settings), element);
  }
}

// Rows dropped by the constructor do not count against this, and a plan without rows is standing.
// A QPointer turns null when its element is destroyed, which is what the test sees.
bool PagePlan::standing() const {
  return std::all_of(rows_.cbegin(), rows_.cend(), [](const Row &row) {
    return !row.element.isNull() || row.settings.kind == PrintedKind::Line ||
           row.settings.kind == PrintedKind::Rectangle;
  });
}

void PagePlan::layOutPage(PreviewEngine &engine, std::int32_t pageNum) const {
  for (const Row &row : rows_)
    layOut(row, engine, pageNum);
}

void PagePlan::layOut(const Row &row, PreviewEngine &engine, std::int32_t pageNum) const {
  const PrintedKind kind = row.settings.kind;
  if (kind == PrintedKind::Line || kind == PrintedKind::Rectangle) {
    // Lines and rectangles have no live element worth asking and no font.
    QObject none;
    const PrtFontParts noFont;
    LayoutStep step(row.settings, row.members, none, noFont, engine, false);
    step.pageNum = pageNum;
    ShapeElementLayout::line(step, kind == PrintedKind::Rectangle);
    return;
  }
  QObject *element = row.element.data();
  if (!element)
    return;
  const QString fontText = row.members.element ? static_cast<const Element *>(element)->PrtFont()
                                               : row.members.prtFont.read(*element).toString();
  // The very text read last (mostly) needs no look at its characters.
  const bool same = fontText.size() == row.fontText.size() &&
                    (fontText.isSharedWith(row.fontText) || fontText == row.fontText);
  // fontRead covers the first page: an empty font text equals the fresh row's empty fontText and
  // would otherwise leave font unparsed.
  if (!row.fontRead || !same) {
    row.font = PrtFontParts::parse(fontText);
    row.fontText = fontText;
    row.fontRead = true;
  }
  LayoutStep step(row.settings, row.members, *element, row.font, engine, how_.sysFont);
  step.pageNum = pageNum;
  step.gridDigitsByWidth = how_.gridDigitsByWidth;
  switch (kind) {
  case PrintedKind::Label:
    TextElementLayout::label(step);
    break;
  case PrintedKind::EditBox:
    TextElementLayout::editBox(step);
    break;
  case PrintedKind::DropDown:
    TextElementLayout::dropDown(step);
    break;
  case PrintedKind::Date:
    TextElementLayout::date(step);
    break;
  case PrintedKind::Amount:
    CellElementLayout::amountDetail(step);
    break;
  case PrintedKind::SpacingBox:
    CellElementLayout::spacingBox(step);
    break;
  case PrintedKind::CheckMark:
    TextElementLayout::checkMark(step);
    break;
  case PrintedKind::Picture:
    ShapeElementLayout::picture(step);
    break;
  case PrintedKind::Grid:
    ShapeElementLayout::grid(step);
    break;
  // None is filtered out by the constructor, and the two shapes have returned above.
  case PrintedKind::None:
  case PrintedKind::Line:
  case PrintedKind::Rectangle:
    break;
  }
}

} // namespace tq
