/*
 * Keeps settings in a map, converting values towards their default's type both when stored and
 * when read, and streams the whole map to bytes and back.
 */
#include "elements/property_bag.h"

#include <QDataStream>
#include <QIODevice>

namespace tq {

namespace {
QVariant inTypeOf(const QVariant &value, const QVariant &like) {
  if (!like.isValid() || value.metaType() == like.metaType())
    return value;
  // A failed convert loses the content, so it runs on a copy and the original is returned instead.
  QVariant v = value;
  if (!v.convert(like.metaType()))
    return value;
  return v;
}
} // namespace

void PropertyBag::WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue) {
  const QVariant v = inTypeOf(value, defaultValue);
  // Without a valid default, the value is stored as given.
  if (defaultValue.isValid() && v == defaultValue)
    values_.remove(key);
  else
    values_.insert(key, v);
}

QVariant PropertyBag::ReadProperty(const QString &key, const QVariant &defaultValue) const {
  const auto it = values_.constFind(key);
  if (it == values_.constEnd())
    return defaultValue;
  return inTypeOf(*it, defaultValue);
}

QByteArray PropertyBag::toBytes() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  out << values_;
  return bytes;
}

PropertyBag PropertyBag::fromBytes(const QByteArray &bytes) {
  PropertyBag bag;
  QDataStream in(bytes);
  // Must match the version set in toBytes, or stored values may be misread.
  in.setVersion(QDataStream::Qt_6_4);
  in >> bag.values_;
  if (in.status() != QDataStream::Ok)
    bag.values_.clear();
  return bag;
}

} // namespace tq
