#include "bill/script/element_value.h"

#include "elements/amount_date/value_element.h"
#include "elements/picture_code/s_code.h"
#include "elements/text/combo_box.h"
#include "elements/text/slabel.h"
#include "elements/text/stextbox.h"

#include <QMetaProperty>
#include <QObject>

namespace tq::bill {

namespace {

// The accessors of a class that declares Value itself. An object whose
// Value property is declared by C is a C, so the casts hold.
template <typename C> QString getOf(const QObject *o) {
  return static_cast<const C *>(o)->Value();
}
template <typename C> void setOf(QObject *o, const QString &v) {
  static_cast<C *>(o)->setValue(v);
}

struct Accessors {
  const QMetaObject *declaredBy;
  QString (*get)(const QObject *);
  void (*set)(QObject *, const QString &);
};

template <typename C> Accessors accessorsOf() {
  return {&C::staticMetaObject, &getOf<C>, &setOf<C>};
}

} // namespace

void ElementValue::resolve(const QMetaObject *meta) {
  meta_ = meta;
  index_ = meta->indexOfProperty("Value");
  get_ = nullptr;
  set_ = nullptr;
  if (index_ < 0)
    return;
  // The property a derived class declares anew is its own, and goes the
  // meta-object way.
  const QMetaObject *declaredBy = meta->property(index_).enclosingMetaObject();
  static const Accessors known[] = {accessorsOf<STextBox>(), accessorsOf<SLabel>(), accessorsOf<SComboBox>(),
                                    accessorsOf<ValueElement>(), accessorsOf<SCode>()};
  for (const Accessors &a : known) {
    if (a.declaredBy == declaredBy) {
      get_ = a.get;
      set_ = a.set;
      return;
    }
  }
}

QString ElementValue::read(const QObject *o) {
  const QMetaObject *meta = o->metaObject();
  if (meta != meta_)
    resolve(meta);
  if (get_)
    return get_(o);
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
