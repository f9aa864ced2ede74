/*
 * Holds the logic of a dialog that edits column widths, order and flags kept in several different
 * tables. The key given to the constructor selects the store, LoadColumnProps fills rows from it,
 * and toggle and the move methods edit rows in memory only. SaveColumnProps writes them back in
 * one transaction, where each row's source, not the store, decides which table is updated. This
 * lets status rows and element rows share one list.
 */
#include "dialogs/column_props_logic.h"

#include "dialogs/dialog_key.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/ui/ui_service.h"

#include <QLocale>

namespace tq::dialogs {

namespace {

// The text test is needed because "true" converts to the number 0. Null and empty values count as
// no, and any nonzero number, such as the -1 that flag() writes, as yes.
bool yes(const QVariant &v) {
  return v.toInt() != 0 || v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

int flag(bool on) {
  return on ? -1 : 0;
}

} // namespace

// A key without a dash selects the Cashier store whatever its kind. Those rows are later looked up
// by the whole key, the other stores' rows by the name parsed from it.
ColumnPropsLogic::ColumnPropsLogic(db::Database &db, const QString &key) : db_(db), key_(key) {
  const DialogKey k = DialogKey::parse(key);
  name_ = k.name;
  mode_ = k.kind;
  if (!k.hasDash)
    store_ = Store::Cashier;
  else if (mode_ == QStringLiteral("资料表"))
    store_ = Store::DataTable;
  else if (mode_ == QStringLiteral("票据查询") || mode_ == QStringLiteral("批量套打"))
    store_ = Store::Query;
  else if (mode_ == QStringLiteral("票据管理"))
    store_ = Store::BillManagement;
}

// Old commas are dropped before grouping, so "1,2345" becomes "12,345". Text that is no whole
// number comes back unchanged, so what was typed is not lost.
QString ColumnPropsLogic::formatWidth(const QString &text) {
  bool ok = false;
  const qlonglong n = QString(text).remove(QLatin1Char(',')).toLongLong(&ok);
  return ok ? QLocale(QLocale::English).toString(n) : text;
}

// toggle() asks this too, so a flag that is not shown for the store cannot be changed either.
bool ColumnPropsLogic::columnShown(Column column) const {
  switch (column) {
  case Unique:
  case Protect:
    return store_ == Store::DataTable;
  case Shown:
  case Classify:
    return store_ != Store::Cashier;
  default:
    return true;
  }
}

// Appends to rows without clearing them, because the bill management list already holds its status
// rows when this runs.
void ColumnPropsLogic::listElements(const QString &recordTable) {
  const QStringList columns = db::columnNames(db_, recordTable);
  const auto found = db_.select(
      QStringLiteral(
          "SELECT 控件名称, 显示, 列宽, 分类 FROM 模板明细表 WHERE 票据模板名称 = ? ORDER BY 排序"),
      {name_});
  if (!found)
    return;
  for (int i = 0; i < found->size(); ++i) {
    const QString name = found->value(i, 0).toString();
    // An element is listed only if the record table has a column of that name in the same letter
    // case. The key column is skipped in any case.
    if (name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 || !columns.contains(name))
      continue;
    ColumnPropRow r;
    r.source = ColumnPropRow::Source::Element;
    r.name = name;
    r.shown = yes(found->value(i, 1));
    r.width = QString::number(found->value(i, 2).toLongLong());
    r.classify = yes(found->value(i, 3));
    rows << r;
  }
}

void ColumnPropsLogic::LoadColumnProps() {
  rows.clear();
  switch (store_) {
  case Store::Cashier: {
    const auto found =
        db_.select(QStringLiteral("SELECT 列名, 列宽 FROM 列属性 WHERE 所属窗体 = ? ORDER BY 排序"), {key_});
    // A failed select ends the loop at once, so the list stays empty instead of the missing result
    // being read.
    for (int i = 0; found && i < found->size(); ++i) {
      ColumnPropRow r;
      r.source = ColumnPropRow::Source::CashierColumn;
      r.name = found->value(i, 0).toString();
      r.width = QString::number(found->value(i, 1).toLongLong());
      rows << r;
    }
    break;
  }
  case Store::DataTable: {
    // The key column is left out here, so saving neither changes its flags nor renumbers it.
    const auto found = db_.select(QStringLiteral("SELECT 列名, 无重复, 保护, 显示, 列宽, 分类 FROM 资料总表 "
                                                 "WHERE 表名 = ? AND UPPER(列名) <> 'ID' ORDER BY 排序"),
                                  {name_});
    for (int i = 0; found && i < found->size(); ++i) {
      ColumnPropRow r;
      r.name = found->value(i, 0).toString();
      r.unique = yes(found->value(i, 1));
      r.protect = yes(found->value(i, 2));
      r.shown = yes(found->value(i, 3));
      r.width = QString::number(found->value(i, 4).toLongLong());
      r.classify = yes(found->value(i, 5));
      rows << r;
    }
    break;
  }
  case Store::Query:
    listElements(mode_ + QLatin1Char('_') + name_);
    break;
  case Store::BillManagement: {
    // Every status column is listed, shown or not, so that hiding one can be
    // undone here.
    const auto found =
        db_.select(QStringLiteral("SELECT 控件名称, 显示, 列宽 FROM 票据管理属性 ORDER BY 排序"));
    for (int i = 0; found && i < found->size(); ++i) {
      ColumnPropRow r;
      r.source = ColumnPropRow::Source::Status;
      r.name = found->value(i, 0).toString();
      r.shown = yes(found->value(i, 1));
      r.width = QString::number(found->value(i, 2).toLongLong());
      rows << r;
    }
    listElements(QStringLiteral("票据查询_") + name_);
    break;
  }
  case Store::None:
    break;
  }
}

void ColumnPropsLogic::toggle(int row, Column column) {
  if (row < 0 || row >= rows.size() || !columnShown(column))
    return;
  ColumnPropRow &r = rows[row];
  switch (column) {
  case Unique:
    r.unique = !r.unique;
    break;
  case Protect:
    r.protect = !r.protect;
    break;
  case Shown:
    r.shown = !r.shown;
    break;
  case Classify:
    // Status rows have no 分类: loading does not read it and saving does not write it. Returning
    // here also leaves changed as it was.
    if (r.source == ColumnPropRow::Source::Status)
      return;
    if (r.classify) {
      r.classify = false;
    } else {
      // Turning the flag on for one row clears it on every other, so at most one row classifies
      // afterwards. Turning it off may leave none.
      for (ColumnPropRow &other : rows)
        other.classify = false;
      r.classify = true;
    }
    break;
  default:
    // Columns without a flag leave before changed is set, so a click on them does not lead to a
    // save question.
    return;
  }
  changed = true;
}

// Order is just the position in rows; 排序 is derived from it on saving. The first row cannot move
// up, and a refused move does not mark a change.
bool ColumnPropsLogic::moveUp(int row) {
  if (row <= 0 || row >= rows.size())
    return false;
  rows.swapItemsAt(row, row - 1);
  changed = true;
  return true;
}

bool ColumnPropsLogic::moveDown(int row) {
  if (row < 0 || row + 1 >= rows.size())
    return false;
  rows.swapItemsAt(row, row + 1);
  changed = true;
  return true;
}

bool ColumnPropsLogic::SaveColumnProps() {
  // The grids take 列宽 × 15 as twips: an empty or negative width is no width.
  QList<qlonglong> widths;
  // All widths are checked before the transaction starts, so one bad entry means nothing is
  // written. "1,200" is read as 1200 and 0 is accepted. Each row adds one entry, which keeps
  // widths and rows on the same index.
  for (const ColumnPropRow &r : rows) {
    bool ok = false;
    const qlonglong w = QString(r.width).remove(QLatin1Char(',')).trimmed().toLongLong(&ok);
    if (!ok || w < 0) {
      ui::warn(QStringLiteral("列\"%1\"的列宽须为不小于0的整数。").arg(r.name));
      return false;
    }
    widths << w;
  }
  db::Transaction t(db_);
  // If the transaction did not start, no update runs and the failure message below is shown. The
  // first failing update ends the loop in the same way, without a commit.
  bool ok = t.isActive();
  for (int i = 0; ok && i < rows.size(); ++i) {
    const ColumnPropRow &r = rows.at(i);
    // Numbers start again from 1 on each save, closing gaps and removing duplicates among the rows
    // listed.
    const int order = i + 1;
    switch (r.source) {
    case ColumnPropRow::Source::CashierColumn:
      ok = db_.exec(QStringLiteral("UPDATE 列属性 SET 列宽 = ?, 排序 = ? WHERE 所属窗体 = ? AND 列名 = ?"),
                    {widths.at(i), order, key_, r.name});
      break;
    case ColumnPropRow::Source::DataColumn:
      ok = db_.exec(
          QStringLiteral("UPDATE 资料总表 SET 无重复 = ?, 保护 = ?, 显示 = ?, 列宽 = ?, 分类 = ?, 排序 = ? "
                         "WHERE 表名 = ? AND 列名 = ?"),
          {flag(r.unique), flag(r.protect), flag(r.shown), widths.at(i), flag(r.classify), order, name_,
           r.name});
      break;
    case ColumnPropRow::Source::Element:
      ok = db_.exec(QStringLiteral("UPDATE 模板明细表 SET 显示 = ?, 列宽 = ?, 排序 = ?, 分类 = ? "
                                   "WHERE 票据模板名称 = ? AND 控件名称 = ?"),
                    {flag(r.shown), widths.at(i), order, flag(r.classify), name_, r.name});
      break;
    case ColumnPropRow::Source::Status:
      // 排序 is not written for status rows, yet they still count in i: after three of them the
      // first element is saved with 4.
      ok = db_.exec(QStringLiteral("UPDATE 票据管理属性 SET 显示 = ?, 列宽 = ? WHERE 控件名称 = ?"),
                    {flag(r.shown), widths.at(i), r.name});
      break;
    }
  }
  if (!ok || !t.commit()) {
    ui::error(QStringLiteral("保存列属性失败：%1").arg(db_.lastError()));
    return false;
  }
  // Set only once the commit has succeeded, so a refused or failed save leaves the edits marked as
  // changed and can be tried again.
  DialogResult = true;
  changed = false;
  return true;
}

} // namespace tq::dialogs
