/*
 * Splits the range in two: the base class gets a very wide one, so typed numbers pass, while low_
 * and high_ bind the arrows alone.
 */
#include "platform/controls/number_spin_box.h"

#include "platform/ui/numeric_text.h"

#include <algorithm>

namespace tq {

namespace {
// Wide enough for any count a clerk types; the owner judges it.
constexpr int kTyped = 999999999;
} // namespace

NumberSpinBox::NumberSpinBox(int minimum, int maximum, QWidget *parent)
    : QSpinBox(parent), low_(minimum), high_(maximum) {
  setRange(-kTyped, kTyped);
  setValue(minimum);
}

void NumberSpinBox::stepBy(int steps) {
  // In a box of 1 to 365 a typed 400 goes to 365 on either arrow. std::clamp needs low_ not above
  // high_.
  setValue(std::clamp(value() + steps, low_, high_));
  selectAll();
}

QValidator::State NumberSpinBox::validate(QString &input, int &pos) const {
  // input is the editor's own text, so full-width digits are replaced as they are typed.
  input = halfWidthNumber(input);
  return QSpinBox::validate(input, pos);
}

int NumberSpinBox::valueFromText(const QString &text) const {
  return QSpinBox::valueFromText(halfWidthNumber(text));
}

QAbstractSpinBox::StepEnabled NumberSpinBox::stepEnabled() const {
  StepEnabled e = StepNone;
  if (value() < high_)
    e |= StepUpEnabled;
  if (value() > low_)
    e |= StepDownEnabled;
  return e;
}

} // namespace tq
