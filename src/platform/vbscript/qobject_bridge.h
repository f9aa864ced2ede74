#pragma once

#include "platform/vbscript/value.h"

#include <QObject>

namespace tq::vbscript {

// Host objects for scripts: a QObject's properties and its Q_INVOKABLE
// methods and public slots, found by name without case. Only members its
// own classes declare are reachable: what Qt's classes add (QObject's and
// QWidget's properties and slots) stays hidden, except Visible and
// SetFocus, which the system names for its windows and elements. A class names its default member with
// Q_CLASSINFO("DefaultMember", "Value") and may name a method that returns
// the items of For Each with Q_CLASSINFO("Enumerator", "items").
// A member "X" that takes arguments is assigned through a method "setX"
// with one more parameter, the value: Grid.CellValue(1, 2) = "a" calls
// setCellValue(1, 2, "a").
Value wrapQObject(QObject *object);

// A host object that also has members naming other objects, found when a
// script asks for one (a form's elements by their control names: My.金额_Name)
// rather than each set on it beforehand. Its declared members come first.
class NamedObjects {
public:
  virtual ~NamedObjects() = default;
  // The object of that name, matched without case; null when there is none.
  virtual QObject *namedObject(const QString &name) const = 0;
};

// The QObject a script object stands for, or null.
QObject *bridgedQObject(const ScriptObject &object);

// Called by a host method or property setter to refuse a call from a
// script: once the member returns, the script's call fails with this error
// (the description of the number when none is given) and by-reference
// arguments keep what they held. Outside a script call it has no effect.
void raiseHostError(int number, const QString &description = QString());

} // namespace tq::vbscript
