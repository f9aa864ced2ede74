#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tq::data {

// What the query window shares with the bill form while it is loaded: the
// template and mode it shows, the table its grid lists, and the record it
// stands on. The query window fills it in; the bill form reads it and moves
// it, so that neither window includes the other.
class QueryWindowState {
public:
  virtual ~QueryWindowState();

  virtual QString templateName() const = 0;
  // "票据查询", "票据管理", "批量套打", ...
  virtual QString mode() const = 0;
  // The table whose rows the grid lists (票据查询_<template>, 批量套打_<template>).
  virtual QString tableName() const = 0;

  virtual int recordCount() const = 0;
  // 1-based grid row of the current record (MyRow); 0 when there is none.
  virtual int myRow() const = 0;
  // Moves the record set and MyRow to a 1-based row.
  virtual void setMyRow(int row) = 0;
  // The header texts of the grid's columns, first to last: the names of
  // the fields shown.
  virtual QStringList columnHeaders() const = 0;
  // A field of the current record; a null QVariant for Null or no record.
  virtual QVariant currentValue(const QString &field) const = 0;
  // The ID of the current record; 0 when there is none.
  virtual qint64 currentRecordId() const = 0;
  // Runs its query again (AddTable).
  virtual void addTable() = 0;
  // Puts the grid in row-selection mode.
  virtual void setRowMode() {}
  // Whether the clerk's edits in the grid wait to be saved or cancelled.
  virtual bool hasUnsavedEdits() const { return false; }

  // Whether the grid lists the records of this template's record table
  // (票据查询_<template>) in the query or the management mode: only then
  // are its records the template's bills.
  bool listsRecordsOf(const QString &templateName) const;

  // The query window loaded now; nullptr when none is.
  static QueryWindowState *current();
  static void setCurrent(QueryWindowState *state);
  // Clears the registration only when it is still this state's.
  static void clear(QueryWindowState *state);
};

} // namespace tq::data
