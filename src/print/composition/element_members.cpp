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
int memberIndex(const QMetaObject *meta, const char *name) {
  using Key = std::pair<const QMetaObject *, QByteArray>;
  thread_local QHash<Key, int> places;
  const Key asked(meta, QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
  if (const auto it = places.constFind(asked); it != places.cend())
    return *it;
  const int at = meta->indexOfProperty(name);
  places.insert(Key(meta, QByteArray(name)), at);
  return at;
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
