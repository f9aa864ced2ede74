#include "elements/amount_date/value_element.h"

namespace tq {

void ValueElement::setText(const QString &v) {
  text_ = v;
  markChanged("Text");
}

} // namespace tq
