/*
 * Passes the surface's key and focus events to handlers that subclasses supply, toggles the caret
 * on a timer, and holds the unit-order warning back until warnOfUnitOrder is called.
 */
#include "elements/amount_date/digit_cell_element.h"

#include "elements/amount_date/money_surface.h"
#include "platform/ui/ui_service.h"

#include <QKeyEvent>

namespace tq {

DigitCellElement::DigitCellElement(int maxUnit, int minUnit, QWidget *parent)
    : CellElement(parent), max_(maxUnit), min_(minUnit) {
  // One event gives keyDown first, then keyPress with the first character of its text, if it has
  // any.
  surface_->onKey = [this](QKeyEvent *e) {
    keyDown(e->key());
    if (!e->text().isEmpty())
      keyPress(e->text().at(0));
  };
  surface_->onFocusIn = [this] { focusIn(); };
  surface_->onFocusOut = [this] { focusOut(); };

  cursorTimer_.setInterval(500);
  connect(&cursorTimer_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    surface_->update();
  });
}

void DigitCellElement::setMaxUnit(int v) {
  max_ = v;
  // Lower units have higher numbers. Both setters recompute this, so correcting the other end in
  // time withdraws the warning.
  orderWarningDue_ = max_ > min_;
  markChanged("Max");
}

void DigitCellElement::setMinUnit(int v) {
  min_ = v;
  orderWarningDue_ = max_ > min_;
  markChanged("Min");
}

void DigitCellElement::setNegative(bool v) {
  negative_ = v;
  markChanged("Negative");
}

void DigitCellElement::redraw() {
  raiseEvent(&DigitCellElement::Resize, "Resize");
  update();
  surface_->update();
}

void DigitCellElement::warnOfUnitOrder() {
  if (!orderWarningDue_)
    return;
  orderWarningDue_ = false;
  ui::warn(QStringLiteral("最高位不能小于最低位！"));
}

} // namespace tq
