/*
 * Keeps an ordered list of named items in memory and writes it back to its table on request.
 * open() reads the rows by 排序; the commands then work on items_, deleted_ and selected_ alone,
 * marking stored rows that need an UPDATE as dirty. save() carries out the pending work in one
 * transaction, deletions first and then an UPDATE or INSERT where an item needs one. ok() and
 * close() are the ways out of the dialog, and both set ResultDlg after a successful save.
 */
#include "cashier/item_list.h"

#include "cashier/ledger.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

namespace tq::cashier {

bool ItemList::open(const QString &table, const QString &caption) {
  items_.clear();
  deleted_.clear();
  selected_ = -1;
  changed_ = false;
  ResultDlg = false;
  caption_ = caption;
  // The name becomes part of the SQL text, so only a known table gets past this point. The working
  // copy is already emptied by then.
  if (!isItemListTable(table))
    return false;
  table_ = table;
  const auto rows = db_.select(
      QStringLiteral("SELECT ID, 项目名称, 排序 FROM %1 ORDER BY 排序, ID").arg(db::quoteName(table_)));
  if (!rows)
    return false;
  for (int r = 0; r < rows->size(); ++r)
    items_.push_back(
        {rows->value(r, 0).toLongLong(), rows->value(r, 1).toString(), rows->value(r, 2).toInt(), false});
  if (!items_.empty())
    selected_ = 0;
  return true;
}

QStringList ItemList::lines() const {
  QStringList out;
  for (const Item &i : items_)
    out << i.name;
  return out;
}

void ItemList::select(int line) {
  selected_ = (line >= 0 && line < int(items_.size())) ? line : -1;
}

bool ItemList::upEnabled() const {
  return deleteEnabled() && selected_ > 0;
}

bool ItemList::downEnabled() const {
  return deleteEnabled() && selected_ < int(items_.size()) - 1;
}

void ItemList::add() {
  const auto answer =
      UiService::instance().inputBox(caption_ + QStringLiteral("："), QStringLiteral("新增"), QString());
  if (answer && !answer->isEmpty()) {
    items_.push_back({0, *answer, int(items_.size()), true});
    selected_ = int(items_.size()) - 1;
  }
  changed_ = true;
}

void ItemList::rename() {
  if (selected_ < 0)
    return;
  Item &item = items_[selected_];
  const auto answer =
      UiService::instance().inputBox(caption_ + QStringLiteral("："), QStringLiteral("修改"), item.name);
  if (answer && !answer->isEmpty() && *answer != item.name) {
    item.name = *answer;
    item.dirty = true;
  }
  changed_ = true;
}

void ItemList::remove() {
  if (selected_ < 0)
    return;
  // Only a stored item needs a DELETE; one with id 0 was never written and just disappears.
  if (items_[selected_].id)
    deleted_.push_back(items_[selected_].id);
  items_.erase(items_.begin() + selected_);
  // When the last line goes, the selection moves to the new last one, or to -1 when nothing is
  // left: one item, selected_ 0, size now 0.
  if (selected_ >= int(items_.size()))
    selected_ = int(items_.size()) - 1;
  changed_ = true;
}

void ItemList::move(int delta) {
  const int to = selected_ + delta;
  if (selected_ < 0 || to < 0 || to >= int(items_.size()))
    return;
  std::swap(items_[selected_], items_[to]);
  selected_ = to;
  renumber();
  changed_ = true;
}

// Only items whose place differs are marked. Moving the second of three items with orders 0, 1, 2
// up gives 1, 0, 2, so two rows are rewritten and the third is left alone.
void ItemList::renumber() {
  for (int i = 0; i < int(items_.size()); ++i)
    if (items_[i].order != i) {
      items_[i].order = i;
      items_[i].dirty = true;
    }
}

bool ItemList::save() {
  const QString t = db::quoteName(table_);
  // New ids are collected apart and copied into items_ only after the commit, so a failed save
  // leaves no item with the id of a row that does not exist.
  std::vector<qint64> newIds(items_.size(), 0);
  bool ok = !table_.isEmpty();
  {
    db::Transaction tx(db_);
    // ok is tested before each statement, so the first failure stops the ones after it.
    for (qint64 id : deleted_)
      ok = ok && db_.exec(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(t), {id});
    for (std::size_t i = 0; ok && i < items_.size(); ++i) {
      const Item &item = items_[i];
      if (item.id && item.dirty) {
        ok = db_.exec(QStringLiteral("UPDATE %1 SET 项目名称=?, 排序=? WHERE ID=?").arg(t),
                      {item.name, item.order, item.id});
        // Someone else deleted the row meanwhile: the dialog's values win, so
        // the item is stored again.
        if (ok && db_.changes() == 0) {
          ok = db_.exec(QStringLiteral("INSERT INTO %1 (项目名称, 排序) VALUES (?, ?)").arg(t),
                        {item.name, item.order});
          newIds[i] = db_.lastInsertId();
        }
      } else if (!item.id) {
        ok = db_.exec(QStringLiteral("INSERT INTO %1 (项目名称, 排序) VALUES (?, ?)").arg(t),
                      {item.name, item.order});
        newIds[i] = db_.lastInsertId();
      }
    }
    ok = ok && tx.commit();
  }
  if (!ok) {
    ui::error(QStringLiteral("保存失败：") + db_.lastError());
    return false;
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (newIds[i])
      items_[i].id = newIds[i];
    items_[i].dirty = false;
  }
  deleted_.clear();
  changed_ = false;
  return true;
}

bool ItemList::ok() {
  if (!save())
    return false;
  ResultDlg = true;
  return true;
}

bool ItemList::close() {
  if (!changed_)
    return true;
  switch (UiService::instance().messageBox(QStringLiteral("是否保存对数据更改？"), MsgButtons::YesNoCancel,
                                           MsgIcon::Information)) {
  case MsgAnswer::Yes:
    if (!save())
      return false;
    ResultDlg = true;
    return true;
  case MsgAnswer::No:
    ResultDlg = false;
    return true;
  default:
    // Cancel leaves the working copy as it is and keeps the dialog open.
    return false;
  }
}

} // namespace tq::cashier
