/*
 * Holds one table's rows for editing: load() asks the store for the catalogue columns and the
 * sort, keeps the columns the physical table has, and opens one SELECT into rs_. Field 0 is the
 * key ID and columns_ runs parallel to the fields, which idAt(), loadRenamed() and the loops that
 * start at 1 rely on. Edits stay in rs_ until saveBatch() writes them. clear() leaves the filter
 * text in place, so reload() and loadRenamed() use it again.
 */
#include "datatables/data_table_records.h"

#include <QHash>

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QHash>
#include <QSet>

namespace tq::datatables {

DataTableRecords::DataTableRecords(db::Database &db) : db_(db), store_(db) {}

void DataTableRecords::clear() {
  rs_.close();
  table_.clear();
  columns_.clear();
  sortClause_.clear();
}

// Edits are carried over by ID and not by position, since the new read may order the rows
// differently. The old recordset is copied first because load() closes rs_. If the field counts
// differ, the fresh rows stand without the old edits.
bool DataTableRecords::loadRenamed(const QString &table) {
  const db::Recordset before = rs_;
  if (!load(table))
    return false;
  if (before.fieldCount() != rs_.fieldCount())
    return true;
  QHash<qint64, int> byId;
  for (int r = 0; r < rs_.recordCount(); ++r)
    byId.insert(rs_.value(r, 0).toLongLong(), r);
  for (int r = 0; r < before.recordCount(); ++r) {
    const db::Recordset::RowState state = before.rowState(r);
    if (state == db::Recordset::RowState::Unchanged)
      continue;
    int target = -1;
    if (state == db::Recordset::RowState::Added)
      target = rs_.addRow();
    else
      target = byId.value(before.value(r, 0).toLongLong(), -1);
    if (target < 0)
      continue;
    // An added row hands over all its data fields, an edited one just those that differ from their
    // original value, so its other fields keep what was read now.
    for (int f = 1; f < before.fieldCount(); ++f)
      if (state == db::Recordset::RowState::Added || before.value(r, f) != before.originalValue(r, f))
        rs_.setValue(target, f, before.value(r, f));
  }
  return true;
}

bool DataTableRecords::load(const QString &table) {
  clear();
  error_.clear();
  if (!DataTableStore::isUsableTableName(table)) {
    error_ = QStringLiteral("资料表名称不可用：") + table;
    return false;
  }
  // The grid's columns follow 排序; a catalogue row whose column the table
  // lacks (or the reverse) would break the load, so only columns both know
  // are read.
  QSet<QString> physical;
  for (const db::ColumnInfo &c : db::columns(db_, DataTableStore::physicalName(table)))
    physical.insert(c.name.toCaseFolded());
  if (physical.isEmpty()) {
    error_ = QStringLiteral("资料表不存在：") + table;
    return false;
  }
  QList<DataColumn> cols;
  // This entry stands in when the catalogue has no ID row, so field 0 is the key in either case.
  DataColumn key;
  key.name = data::col::ID;
  key.shown = false;
  QSet<QString> taken;
  for (const DataColumn &c : store_.columns(table)) {
    const QString folded = c.name.toCaseFolded();
    // Of two names that differ in letter case alone, the first wins.
    if (!physical.contains(folded) || taken.contains(folded))
      continue;
    taken.insert(folded);
    if (c.name.compare(data::col::ID, Qt::CaseInsensitive) == 0) {
      key = c;
    } else {
      cols << c;
    }
  }
  cols.prepend(key);
  QStringList names;
  for (const DataColumn &c : cols)
    names << db::quoteName(c.name);

  sortClause_ = store_.sortClause(table);
  const QString sql =
      QStringLiteral("SELECT %1 FROM %2")
          .arg(names.join(QStringLiteral(", ")), db::quoteName(DataTableStore::physicalName(table))) +
      filterText_ + sortClause_;
  if (!rs_.open(db_, sql)) {
    error_ = rs_.lastError();
    return false;
  }
  // Set after the open has succeeded, so a failed load leaves the name and the columns empty.
  table_ = table;
  columns_ = cols;
  return true;
}

bool DataTableRecords::reload() {
  // load() takes its argument by reference and clears table_ first, so passing table_ itself would
  // empty the name.
  const QString table = table_;
  return load(table);
}

QStringList DataTableRecords::dataColumnNames() const {
  QStringList out;
  for (int i = 1; i < columns_.size(); ++i)
    out << columns_.at(i).name;
  return out;
}

qint64 DataTableRecords::idAt(int record) const {
  if (record < 0 || record >= rs_.recordCount())
    return 0;
  return rs_.value(record, 0).toLongLong();
}

// For the texts A1, b2, a1 and row 2 the result is 0; for row 0 it is 2.
int DataTableRecords::findDuplicate(const QStringList &texts, int row) {
  if (row < 0 || row >= texts.size() || texts.at(row).isEmpty())
    return -1;
  const QString &text = texts.at(row);
  for (int i = 0; i < texts.size(); ++i)
    if (i != row && texts.at(i).compare(text, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QString DataTableRecords::duplicateMessage(const QString &column, const QString &text, int rowNumber) {
  return QStringLiteral("列【%1】已设置了无重复,【%2】内容已在第%3行存在！").arg(column, text).arg(rowNumber);
}

int DataTableRecords::addRecord() {
  const int row = rs_.addRow();
  if (rs_.fieldCount() > 1)
    rs_.setValue(row, 1, QVariant());
  return row;
}

QString DataTableRecords::overLongValue() const {
  for (int r = 0; r < rs_.recordCount(); ++r) {
    // Rows without a pending change are not tested, so a long value already stored does not block
    // a save.
    if (rs_.rowState(r) == db::Recordset::RowState::Unchanged)
      continue;
    for (int f = 1; f < rs_.fieldCount(); ++f)
      if (rs_.value(r, f).toString().size() > DataTableStore::kMaxValueLength)
        return QStringLiteral("第%1行列【%2】的内容超过%3个字符，不能保存！")
            .arg(r + 1)
            .arg(rs_.fieldName(f))
            .arg(DataTableStore::kMaxValueLength);
  }
  return {};
}

bool DataTableRecords::saveBatch() {
  error_.clear();
  if (!rs_.isOpen())
    return true;
  const QString tooLong = overLongValue();
  if (!tooLong.isEmpty()) {
    error_ = tooLong;
    return false;
  }
  if (rs_.updateBatch())
    return true;
  // Someone else changed rows we changed: our values win, as the user who
  // saves has them in front of him.
  if (rs_.conflictCount() > 0 && rs_.resyncConflicts() && rs_.updateBatch())
    return true;
  error_ = rs_.lastError();
  return false;
}

} // namespace tq::datatables
