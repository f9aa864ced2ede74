#include "elements/amount_date/value_element.h"

namespace tq {

void ValueElement::setText(const QString &v) {
  text_ = v;
  markChanged("Text");
}

QList<Element::PersistedProperty>
ValueElement::storedSettings(std::initializer_list<PersistedProperty> own,
                             std::initializer_list<PersistedProperty> afterPrint) const {
  QList<PersistedProperty> list{
      {QStringLiteral("BackStyle"), 2},
      {QStringLiteral("BackColor"), kDefaultBackColor},
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("ForeColor"), kDefaultForeColor},
      {QStringLiteral("Enabled"), true},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("ReadOnly"), false},
      {QStringLiteral("Required"), false},
  };
  list.append(QList<PersistedProperty>(own));
  list.append(printPlacement());
  list.append(QList<PersistedProperty>(afterPrint));
  return list;
}

QList<Element::PersistedProperty> ValueElement::printPlacement() {
  return {
      {QStringLiteral("PrtLeft"), 0.0},
      {QStringLiteral("PrtTop"), 0.0},
      {QStringLiteral("PrtWidth"), 0.0},
      {QStringLiteral("PrtHeight"), 0.0},
      {QStringLiteral("PrtFont"), defaultPrtFont()},
      {QStringLiteral("PrtFontColor"), 0},
  };
}

} // namespace tq
