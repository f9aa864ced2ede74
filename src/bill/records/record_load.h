#pragma once

#include "elements/element_row.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tq::db {
class Database;
}
namespace tq::data {
class QueryWindowState;
}

class QObject;

namespace tq::bill {

class BillHost;

// Loads the query window's current record into the bill form and decides
// the navigation commands for its place among the records.
class RecordLoad {
public:
  // Which of 最前, 上一, 下一, 最后 may run.
  struct Navigation {
    bool first = false, previous = false, next = false, last = false;
    bool operator==(const Navigation &) const = default;
  };
  // One record (or none) leaves nothing to move to; on the first row there
  // is no going back, on the last no going on.
  static Navigation navigation(int recordCount, int myRow);

  // Fills the elements from the current record when the query window lists
  // this template's records; in bill management it also draws the stamp.
  // A record from another template's table, or no record at all, loads
  // nothing. The form keeps the record's ID as the bill's own.
  static void LoadNote(BillHost &host, db::Database &db, data::QueryWindowState *query);

  // Every column of a stored record by lower-case name; empty when there
  // is no such record or it cannot be read.
  static QVariantMap storedRow(db::Database &db, const QString &table, qint64 id);
  // The columns only bill management writes (the bill number and the four
  // statuses): a bill form neither writes nor compares them.
  static bool isManagementColumn(const QString &column);
  // Whether a stored record (storedRow) differs from the record the form
  // loaded or last stored in any column but its ID and the management
  // columns; a record that could not be read differs.
  static bool differsFromLoaded(const BillHost &host, const QVariantMap &stored);

  // What an element shows of its record's value (its value, grid value, or
  // picture path and bytes), to tell an edited element from an untouched one.
  static QVariant shownValue(const ElementRow &row, QObject *e);
  // A text field left empty, and not being edited, shows its grey prompt
  // again, as a bill just opened shows it.
  static void showPromptWhenEmpty(QObject *e);

  // The status a stamp shows: the first of 出票, 报销, 核销, 作废 that holds
  // a value, else "空白票".
  static QString stampStatus(const QVariant &issued, const QVariant &claimed, const QVariant &settled,
                             const QVariant &voided);
};

} // namespace tq::bill
