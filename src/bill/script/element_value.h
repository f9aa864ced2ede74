#pragma once

#include <QString>

struct QMetaObject;
class QObject;

namespace tq::bill {

// An element's Value member, read and written through the accessors of the
// element class that declares it where that is one of the element classes,
// else through the meta-object system. The formula reads and writes every
// element's Value for every record of a run; a meta-object call costs far
// more than the accessor it ends in.
//
// Kept with one element row: the way in is found once for each class the
// row's element turns out to have.
class ElementValue {
public:
  QString read(const QObject *o);
  void write(QObject *o, const QString &value);

private:
  void resolve(const QMetaObject *meta);

  const QMetaObject *meta_ = nullptr;
  int index_ = -1; // the Value property, -1 when the class has none
  QString (*get_)(const QObject *) = nullptr;
  void (*set_)(QObject *, const QString &) = nullptr;
};

} // namespace tq::bill
