#pragma once

#include "bill/query_window_link.h"
#include "data/query_window_state.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

namespace tq::test {

// The query window as both windows share it: its caption, and a grid over
// a table's rows in ID order standing on one of them.
class FakeQuery : public bill::QueryWindowLink, public data::QueryWindowState {
public:
  FakeQuery(db::Database &db, const QString &mode, const QString &templateName, const QString &table)
      : db_(db), mode_(mode), template_(templateName), table_(table) {
    bill::QueryWindowLink::setCurrent(this);
    data::QueryWindowState::setCurrent(this);
    addTable();
    row_ = rows_.size();
  }
  ~FakeQuery() override {
    data::QueryWindowState::clear(this);
    bill::QueryWindowLink::clear(this);
  }

  QString caption() const override { return mode_ + QStringLiteral(" - ") + template_; }
  QString templateName() const override { return template_; }
  QString mode() const override { return mode_; }
  QString tableName() const override { return table_; }
  int recordCount() const override { return int(rows_.size()); }
  int myRow() const override { return row_; }
  void setMyRow(int row) override { row_ = row; }
  QStringList columnHeaders() const override { return rows_.columns; }
  QVariant currentValue(const QString &field) const override {
    if (row_ >= 1 && unsaved.contains(field))
      return unsaved.value(field);
    return row_ >= 1 && row_ <= rows_.size() ? rows_.value(row_ - 1, field) : QVariant();
  }
  bool hasUnsavedEdits() const override { return !unsaved.isEmpty(); }
  qint64 currentRecordId() const override { return currentValue(QStringLiteral("ID")).toLongLong(); }
  void addTable() override {
    ++refreshes;
    rows_ = *db_.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY ID").arg(table_));
  }
  int refreshes = 0;
  // The clerk's grid edits of the current record, not saved yet.
  QVariantMap unsaved;

private:
  db::Database &db_;
  QString mode_, template_, table_;
  db::Rows rows_;
  int row_ = 0;
};

// Every column of a record as SQLite holds it (quote() tells 0 from 0.0,
// '' from NULL, "88.50" from "88.5", text from bytes).
inline QString rowAsStored(db::Database &db, const QString &table, qint64 id) {
  QStringList columns;
  for (const db::ColumnInfo &c : db::columns(db, table))
    columns << QStringLiteral("quote(%1)").arg(db::quoteName(c.name));
  return db
      .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                  .arg(columns.join(u"||'|'||"), db::quoteName(table)),
              {id})
      .toString();
}

} // namespace tq::test
