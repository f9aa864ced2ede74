/*
 * Carries out the window's commands that create, rename, copy, delete, protect and reorder tables,
 * and that add, rename and delete columns. Apart from reordering, a command starts with
 * CheckLimit, whose true ends it, and hands its change to a DataTableOperations object. The tab
 * bar is the window's list of tables: a tab's text is the table's name and its data is the
 * protection flag. Column commands work on the loaded recordset and on marks_, the field indices
 * of the marked columns, and end by reloading the table.
 */
#include "datatables/frm_bill_data_tables.h"

#include "data/template_stamp.h"
#include "datatables/data_table_operations.h"
#include "datatables/data_table_store.h"
#include "datatables/data_tables_command_bars.h"
#include "datatables/frm_bill_reorder_folders.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/ui_service.h"

#include <QTabBar>
#include <QTreeWidget>

// The commands on tables and columns: each asks, checks, changes the account
// set in one transaction, and the window follows only when it succeeded.
namespace tq {

namespace {

QString existsMessage(const QString &name) {
  return QStringLiteral("表名\"%1\"已存在，请重新命名！").arg(name);
}

} // namespace

void FrmBill_DataTables::NewTable() {
  if (CheckLimit(QStringLiteral("新增表")))
    return;
  // Comes before the prompt: when it answers false, nothing has been asked or changed yet.
  if (!askSaveFirst(currentTable()))
    return;
  // A prompt that returns no value becomes an empty name, so it ends the command in the same quiet
  // way as an empty entry.
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("新增表名称："), QStringLiteral("新增表"), QString())
                           .value_or(QString());
  if (name.isEmpty())
    return;
  datatables::DataTableOperations ops(db_);
  if (ops.tableExists(name)) {
    ui::warn(existsMessage(name));
    return;
  }
  // The tab count is the new table's place. With three tabs it is 3, the same index that addTab
  // gives the new tab below.
  if (!ops.createTable(name, tabs_->count())) {
    ui::warn(QStringLiteral("新增表失败：") + ops.lastError());
    return;
  }
  const int i = tabs_->addTab(name);
  // The flag that RenameTable, DeleteTable, CopyTable and protectTable read; a new table starts
  // unprotected.
  tabs_->setTabData(i, false);
  selectTab(i);
}

void FrmBill_DataTables::RenameTable() {
  if (CheckLimit(QStringLiteral("修改表")) || tabs_->count() == 0)
    return;
  const int index = tabs_->currentIndex();
  const QString old = currentTable();
  // Protection is read from the tab, not from the database; protectTable keeps the tab's flag in
  // step.
  if (tabs_->tabData(index).toBool()) {
    ui::warn(QStringLiteral("表\"%1\"已设置了保护,请在操作菜单中点击去掉表的保护属性后再修改！").arg(old));
    return;
  }
  if (!askSaveFirst(old))
    return;
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("修改表名称："), QStringLiteral("修改表"), old)
                           .value_or(QString());
  // An unchanged name must end here, or the test below would find the table itself and warn that
  // it exists.
  if (name.isEmpty() || name == old)
    return;
  datatables::DataTableOperations ops(db_);
  if (ops.tableExists(name)) {
    ui::warn(existsMessage(name));
    return;
  }
  if (!ops.renameTable(old, name)) {
    ui::warn(QStringLiteral("修改表失败：") + ops.lastError());
    return;
  }
  {
    // The block ends with these braces, so the tab bar can signal again before the rows are
    // reloaded.
    const QSignalBlocker block(tabs_);
    tabs_->setTabText(index, name);
  }
  // The rows are read again under the new name, so that later saves reach
  // the renamed table; edits left unsaved come along.
  grid_->hide();
  // A failed read is reported but does not end the command: the table already has its new name, so
  // the marks are cleared and the grid is bound again either way.
  if (!records_.loadRenamed(name))
    ui::error(QStringLiteral("资料表【%1】无法读取：%2").arg(name, records_.lastError()));
  marks_.clear();
  rebindGrid();
}

void FrmBill_DataTables::CopyTable() {
  if (CheckLimit(QStringLiteral("新增表")) || tabs_->count() == 0)
    return;
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("复制表名称："), QStringLiteral("复制表"), QString())
                           .value_or(QString());
  if (name.isEmpty())
    return;
  const QString from = currentTable();
  if (!askSaveFirst(from))
    return;
  datatables::DataTableOperations ops(db_);
  if (ops.tableExists(name)) {
    ui::warn(existsMessage(name));
    return;
  }
  // This question cannot cancel the command: any answer but Yes copies the table without its rows.
  const bool withRows =
      UiService::instance().messageBox(QStringLiteral("是否复制表内数据？"), MsgButtons::YesNo,
                                       MsgIcon::Question) == MsgAnswer::Yes;
  if (!ops.copyTable(from, name, withRows, tabs_->count())) {
    ui::warn(QStringLiteral("复制表失败：") + ops.lastError());
    return;
  }
  // The current tab is still the source here. Its flag has to be read before selectTab moves to
  // the copy, which takes over the flag and the icon.
  const bool isProtected = tabs_->tabData(tabs_->currentIndex()).toBool();
  const int i = tabs_->addTab(isProtected ? datatables::protectedTableIcon() : QIcon(), name);
  tabs_->setTabData(i, isProtected);
  selectTab(i);
  ui::info(QStringLiteral("复制表成功！"));
}

void FrmBill_DataTables::DeleteTable() {
  if (CheckLimit(QStringLiteral("删除表")) || tabs_->count() == 0)
    return;
  const int index = tabs_->currentIndex();
  const QString name = currentTable();
  if (tabs_->tabData(index).toBool()) {
    ui::warn(QStringLiteral("表\"%1\"已设置了保护,请在操作菜单中点击去掉表的保护属性后再删除！").arg(name));
    return;
  }
  if (UiService::instance().messageBox(QStringLiteral("确定删除表\"%1\"及所含数据吗？").arg(name),
                                       MsgButtons::OkCancel, MsgIcon::Information) != MsgAnswer::Ok)
    return;
  datatables::DataTableOperations ops(db_);
  if (!ops.deleteTable(name)) {
    ui::warn(QStringLiteral("删除表失败：") + ops.lastError());
    return;
  }
  // Unsaved changes of the dropped table have nowhere to go.
  DataModified = false;
  // Emptied before another tab is selected, so that no row of the dropped table is left behind.
  records_.clear();
  {
    // Removing the current tab makes a tab bar choose a neighbour and announce it. With signals
    // blocked, the selection below is the one the window follows.
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  // The last table is gone: the grid is bound to the emptied records, then grid and tree are
  // hidden and the tree's state is reset.
  if (tabs_->count() == 0) {
    rebindGrid();
    grid_->hide();
    tree_->hide();
    treeShown_ = false;
    setClassButton(false);
    return;
  }
  // Shows the table that moved into the freed place, or the last one. Deleting index 2 of three
  // tabs leaves two, and min(2, 1) selects index 1.
  selectTab(std::min(index, int(tabs_->count()) - 1));
}

void FrmBill_DataTables::NewColumn() {
  if (CheckLimit(QStringLiteral("新增列")) || !needTable())
    return;
  if (!askSaveFirst(currentTable()))
    return;
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("新增列名称："), QStringLiteral("新增列"), QString())
                           .value_or(QString());
  if (name.isEmpty())
    return;
  // The new name is compared with all loaded fields, ID included, without regard to case; the
  // warning shows the existing spelling.
  const db::Recordset &rs = records_.recordset();
  for (int f = 0; f < rs.fieldCount(); ++f)
    if (rs.fieldName(f).compare(name, Qt::CaseInsensitive) == 0) {
      ui::warn(QStringLiteral("列\"%1\"已存在！").arg(rs.fieldName(f)));
      return;
    }
  datatables::DataTableOperations ops(db_);
  if (!ops.addColumn(currentTable(), name)) {
    ui::warn(QStringLiteral("新增列失败：") + ops.lastError());
    return;
  }
  // The loaded recordset still has the old columns, so the table has to be read again.
  reloadAfterStructure();
}

void FrmBill_DataTables::RenameColumn() {
  if (CheckLimit(QStringLiteral("修改列")) || !needTable())
    return;
  if (!askSaveFirst(currentTable()))
    return;
  const db::Recordset &rs = records_.recordset();
  // Without a mark, min_element below would return the end iterator, which must not be
  // dereferenced.
  if (rs.fieldCount() == 0 || marks_.isEmpty())
    return;
  // Of several marked columns the one with the lowest index is renamed: marks 4, 2 and 7 give
  // field 2.
  const int field = *std::min_element(marks_.begin(), marks_.end());
  if (field < 0 || field >= rs.fieldCount())
    return;
  const QString old = rs.fieldName(field);
  datatables::DataTableOperations ops(db_);
  if (ops.isColumnProtected(currentTable(), old)) {
    ui::warn(QStringLiteral("列\"%1\"已设置了保护,请在列属性中去掉保护后再修改！").arg(old));
    // Just the protected column loses its mark, so the other marked columns stay marked for the
    // next attempt.
    marks_.remove(field);
    repaintColumnMarks();
    return;
  }
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("修改列名称："), QStringLiteral("修改列"), old)
                           .value_or(QString());
  // A change of case alone counts as no change and ends the command.
  if (name.isEmpty() || name.compare(old, Qt::CaseInsensitive) == 0)
    return;
  for (int f = 0; f < rs.fieldCount(); ++f)
    if (f != field && rs.fieldName(f).compare(name, Qt::CaseInsensitive) == 0) {
      ui::warn(QStringLiteral("列\"%1\"已存在！").arg(rs.fieldName(f)));
      return;
    }
  if (!ops.renameColumn(currentTable(), old, name)) {
    ui::warn(QStringLiteral("修改列失败：") + ops.lastError());
    return;
  }
  reloadAfterStructure();
}

void FrmBill_DataTables::DeleteColumn() {
  if (CheckLimit(QStringLiteral("删除列")) || !needTable())
    return;
  if (!askSaveFirst(currentTable()))
    return;
  const db::Recordset &rs = records_.recordset();
  // marks_ has no order to rely on here; sorted, the names are listed to the user and dropped in
  // column order.
  QList<int> fields(marks_.begin(), marks_.end());
  std::sort(fields.begin(), fields.end());
  datatables::DataTableOperations ops(db_);
  // Every marked column's protection is tested before any is dropped, so a
  // refusal leaves the table whole.
  QStringList names;
  for (int f : fields) {
    // Field 0 is the key and cannot be dropped, and a mark past the last field is stale. Marks 0,
    // 2 and 3 give the names of fields 2 and 3.
    if (f <= 0 || f >= rs.fieldCount())
      continue;
    const QString name = rs.fieldName(f);
    if (ops.isColumnProtected(currentTable(), name)) {
      ui::warn(QStringLiteral("列\"%1\"已设置了保护,请在列属性中去掉保护后再删除！").arg(name));
      marks_.remove(f);
      repaintColumnMarks();
      return;
    }
    names << name;
  }
  // A column goes with all its values: the clerk is told which before.
  if (!names.isEmpty()) {
    if (UiService::instance().messageBox(
            QStringLiteral("确定删除列%1及所含数据吗？").arg(data::listedNames(names)), MsgButtons::OkCancel,
            MsgIcon::Information) != MsgAnswer::Ok)
      return;
  }
  // With no names left, nothing was asked and nothing is dropped; the table is merely reloaded.
  if (!names.isEmpty() && !ops.dropColumns(currentTable(), names)) {
    ui::warn(QStringLiteral("删除列失败：") + ops.lastError());
    return;
  }
  reloadAfterStructure();
}

void FrmBill_DataTables::protectTable() {
  if (CheckLimit(QStringLiteral("保护")) || tabs_->count() == 0)
    return;
  const int index = tabs_->currentIndex();
  // The command is a switch: the new state is the opposite of the tab's flag.
  const bool on = !tabs_->tabData(index).toBool();
  datatables::DataTableOperations ops(db_);
  if (!ops.setProtected(currentTable(), on)) {
    ui::warn(QStringLiteral("保护未能保存：") + ops.lastError());
    return;
  }
  // Follows the successful store, because the rename and delete commands decide by this flag.
  tabs_->setTabData(index, on);
  tabs_->setTabIcon(index, on ? datatables::protectedTableIcon() : QIcon());
}

void FrmBill_DataTables::runReorder() {
  FrmBill_ReorderFolders dialog(db_, QStringLiteral("重排资料表"), this);
  dialog.exec();
  if (!dialog.DialogResult() || dialog.ResultItem().isEmpty())
    return;
  // The tab at the selected name's new place; without a selection the
  // table shown before stays shown.
  const int position = dialog.ResultItem().toInt();
  // The position is an index into this list, read after the dialog has closed: "2" means the third
  // table. A negative or too large position falls back to the current table.
  const QList<datatables::DataTableEntry> tables = datatables::DataTableStore(db_).tables();
  const QString keep = SelTab;
  // SelTab is changed just for the LoadTableTabs call and gets its former value back afterwards.
  SelTab = position >= 0 && position < tables.size() ? tables.at(position).name : currentTable();
  LoadTableTabs();
  SelTab = keep;
}

} // namespace tq
