/*
 * Reads and writes an element's "Value" by the most direct way its class offers, and looks that
 * way up again when an object's class differs from the one remembered.
 */
#include "bill/script/element_value.h"

#include "elements/row_values.h"

#include <QMetaProperty>
#include <QObject>

namespace tq::bill {

void ElementValue::resolve(const QMetaObject *meta) {
  meta_ = meta;
  index_ = meta->indexOfProperty("Value");
  get_ = rowvalue::valueGetter(meta);
  set_ = rowvalue::valueSetter(meta);
}

QString ElementValue::read(const QObject *o) {
  const QMetaObject *meta = o->metaObject();
  if (meta != meta_)
    resolve(meta);
  if (get_)
    return get_(o);
  // A class that declares no Value is asked for a dynamic property; an absent one reads as an
  // empty string.
  return (index_ >= 0 ? meta->property(index_).read(o) : o->property("Value")).toString();
}

void ElementValue::write(QObject *o, const QString &value) {
  const QMetaObject *meta = o->metaObject();
  if (meta != meta_)
    resolve(meta);
  if (set_)
    set_(o, value);
  else if (index_ >= 0)
    meta->property(index_).write(o, value);
  else
    o->setProperty("Value", value);
}

} // namespace tq::bill
