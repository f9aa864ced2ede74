/*
 * Keeps a list of names in memory with one optional selection, and writes their order back as
 * position numbers. The mode given at construction picks the table that load() and save() work on.
 * Moves touch only memory until save() runs.
 */
#include "datatables/reorder_list.h"

#include "platform/db/database.h"

namespace tq::datatables {

ReorderList::ReorderList(db::Database &db, const QString &mode)
    : db_(db), folders_(mode == QStringLiteral("重排票夹")) {}

bool ReorderList::load() {
  names_.clear();
  selected_ = -1;
  ResultItem.clear();
  const auto rows =
      db_.select(folders_ ? QStringLiteral("SELECT 票据种类 FROM 票据种类表 ORDER BY 排序 ASC")
                          : QStringLiteral("SELECT 表名 FROM 资料总表 WHERE 列名 = 'ID' ORDER BY 表排序"));
  if (!rows) {
    error_ = db_.lastError();
    return false;
  }
  for (int i = 0; i < rows->size(); ++i)
    names_ << rows->value(i, 0).toString();
  return true;
}

void ReorderList::select(int index) {
  // An index outside the list becomes -1, meaning no selection.
  selected_ = index >= 0 && index < names_.size() ? index : -1;
}

// With A, B, C and index 2 selected, moving by -1 gives A, C, B and selects index 1. A move past
// either end changes nothing.
void ReorderList::move(int by) {
  const int to = selected_ + by;
  if (selected_ < 0 || to < 0 || to >= names_.size())
    return;
  names_.move(selected_, to);
  selected_ = to;
  changed_ = true;
}

void ReorderList::moveUp() {
  move(-1);
}

void ReorderList::moveDown() {
  move(1);
}

bool ReorderList::save() {
  const QString sql = folders_
                          ? QStringLiteral("UPDATE 票据种类表 SET 排序 = ? WHERE 票据种类 = ?")
                          : QStringLiteral("UPDATE 资料总表 SET 表排序 = ? WHERE 表名 = ? AND 列名 = 'ID'");
  db::Transaction t(db_);
  bool ok = t.isActive();
  // Stops at the first failed update, which also keeps commit() from being called.
  for (int i = 0; ok && i < names_.size(); ++i)
    ok = db_.exec(sql, {i, names_.at(i)});
  if (!ok || !t.commit()) {
    error_ = db_.lastError();
    return false;
  }
  if (folders_)
    ResultItem = selected_ >= 0 ? names_.at(selected_) : QString();
  else
    ResultItem = QString::number(selected_);
  DialogResult = true;
  changed_ = false;
  return true;
}

} // namespace tq::datatables
