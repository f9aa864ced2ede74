#pragma once

#include "elements/element_row.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace tq::db {
class Database;
}

namespace tq::bill {

// The guards of a bill's data that the bill window runs: required fields
// before a save or print, and the remembered values stored when the window
// closes.
class RequiredFields {
public:
  using ElementLookup = std::function<QObject *(const QString &elementName)>;

  // True when a text field or drop-down list marked required shows an empty
  // text; the first such element, in the order of the rows, has been named
  // in a message. False when every required one holds something.
  static bool CheckDate(const QList<ElementRow> &rows, const ElementLookup &element);

  // Writes the current value of every text field, drop-down list and check
  // mark whose MT13 is 1 into MT14 of its row, so that the next bill of the
  // template starts with it. Each value is written by itself, in place; a
  // value written before a failure stays written. False when a write failed.
  static bool storeRememberedValues(db::Database &db, const QString &templateName,
                                    const QList<ElementRow> &rows, const ElementLookup &element);
};

} // namespace tq::bill
