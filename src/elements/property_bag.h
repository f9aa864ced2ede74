#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tq {

// The settings of an element placed on one of the program's own windows, kept
// with the window as key-value pairs. The key is the property name; a value
// equal to its default is left out, and a missing key reads as its default,
// so an empty bag gives an element in its initial state.
class PropertyBag {
public:
  // Stores value under key unless it equals defaultValue (compared in the
  // default's type); an equal value removes an earlier entry.
  void WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue);
  // The stored value converted to the default's type, or the default.
  QVariant ReadProperty(const QString &key, const QVariant &defaultValue) const;

  bool contains(const QString &key) const { return values_.contains(key); }
  QStringList keys() const { return values_.keys(); }
  bool isEmpty() const { return values_.isEmpty(); }

  // A byte form for storing the bag with its window.
  QByteArray toBytes() const;
  static PropertyBag fromBytes(const QByteArray &bytes);

private:
  QMap<QString, QVariant> values_;
};

} // namespace tq
