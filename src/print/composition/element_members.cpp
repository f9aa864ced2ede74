#include "print/composition/element_members.h"

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

#include <cstring>
#include <utility>

namespace tq {

namespace {

// The member's index in the class, -1 for none (then a dynamic property).
// Found again by where the name stands, the usual literal; its letters are
// checked, so a name that comes from elsewhere is never taken for another.
int memberIndex(const QMetaObject *meta, const char *name) {
  struct Place {
    QByteArray name;
    int index = -1;
  };
  thread_local QHash<std::pair<const QMetaObject *, const char *>, Place> places;
  Place &place = places[{meta, name}];
  if (place.name.isNull() || std::strcmp(place.name.constData(), name) != 0)
    place = Place{QByteArray(name), meta->indexOfProperty(name)};
  return place.index;
}

} // namespace

QVariant readMember(const QObject &element, const char *name) {
  const QMetaObject *meta = element.metaObject();
  const int at = name && meta ? memberIndex(meta, name) : -1;
  return at < 0 ? element.property(name) : meta->property(at).read(&element);
}

bool writeMember(QObject &element, const char *name, const QVariant &value) {
  const QMetaObject *meta = element.metaObject();
  const int at = name && meta ? memberIndex(meta, name) : -1;
  return at < 0 ? element.setProperty(name, value) : meta->property(at).write(&element, value);
}

} // namespace tq
