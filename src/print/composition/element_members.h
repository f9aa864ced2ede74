#pragma once

#include <QVariant>

class QObject;

namespace tq {

// A live element's member by name, as QObject::property and setProperty
// read and write it (a dynamic property where the class declares none).
// Composing a page asks each element the same members page after page:
// where a member stands in its class is looked up once per class.
QVariant readMember(const QObject &element, const char *name);
bool writeMember(QObject &element, const char *name, const QVariant &value);

} // namespace tq
