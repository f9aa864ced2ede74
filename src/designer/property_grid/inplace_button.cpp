// The in-place buttons of the property grid: tick buttons of check items,
// the data-table lists, the picture path's file dialog and the script editor.
#include "designer/property_grid/property_edit.h"

#include "data/names.h"
#include "data/session.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/ui_service.h"

#include <QFileInfo>

namespace tq::designer {

namespace {
// Handles clicks on the buttons inside the property grid and fills the lists that come from the
// data table catalogue. A click toggles a check item, or fills a list, or opens the file dialog or
// the script editor. Toggles, chosen paths and edited scripts then pass through
// PropertyGrid1_ValueChanged like typed values, and lastFailed_ carries its outcome back to the
// click. Lists can also be filled on opening, which does not mark the design as modified.
const QString kNone = QStringLiteral("<无>");
} // namespace

PropertyEdit::Done PropertyEdit::editScriptItem(const QString &caption, PropItem *item) {
  if (caption != QStringLiteral("单击代码") && caption != QStringLiteral("运行代码"))
    return Done::NotMine;
  // Both captions stand for the same column, so a button's click code is stored under 运行代码 too.
  write(QStringLiteral("运行代码"), item->value);
  return Done::Exit;
}

void PropertyEdit::PropertyGrid1_ButtonClick(PropItem *item) {
  if (!item || elementRow() < 0)
    return;
  // Cleared first, so that a failure left from an earlier edit does not count against this click.
  lastFailed_ = false;
  if (item->isCheckItem()) {
    if (item->readOnly)
      return; // a locked switch stays as it is
    setCheckValue(item, checkValue(item) == 0 ? 1 : 0);
    PropertyGrid1_ValueChanged(item);
    // After a failed change the click ends here, without a refresh and without marking the design
    // as modified.
    if (lastFailed_)
      return;
  }
  const QString caption = item->name();
  bool modified = true;
  if (const std::optional<bool> filled = fillDataList(item)) {
    modified = *filled;
  } else if (caption == QStringLiteral("图片路径")) {
    modified = choosePicturePath(item);
  } else if (caption == QStringLiteral("单击代码") || caption == QStringLiteral("运行代码")) {
    modified = runScriptEditor(item);
  }
  // Lists and values may have changed even when nothing counts as modified, so the grid is told in
  // either case.
  grid_.notifyItemsChanged();
  if (modified)
    host_.markModified();
}

// An empty result means the item has no data list; false means that no names were read and just
// <无> is left; true means the list was filled.
std::optional<bool> PropertyEdit::fillDataList(PropItem *item) {
  const QString caption = item->name();
  // Taken before the fill, because clearing the choices removes the text that belongs to the
  // item's value.
  const QString shown = item->displayText();
  std::optional<bool> filled;
  if (caption == QStringLiteral("关联表名") || caption == QStringLiteral("列关联表名")) {
    filled = fillTableList(item);
  } else if (caption == QStringLiteral("列关联列名")) {
    // Position 17 of the first category is the grid's link table item; its displayed name selects
    // the columns.
    const PropItem *table = grid_.item(1, 17);
    filled = fillColumnList(item, table ? table->displayText() : kNone);
  } else if (caption == QStringLiteral("关联列名")) {
    filled = fillColumnList(item, text(QStringLiteral("关联表名")));
  } else if (caption == QStringLiteral("根目录")) {
    // Without a link column there is no root to choose, so <无> is passed on and the list stays at
    // that one choice.
    filled = fillColumnList(
        item, text(QStringLiteral("关联列名")) == kNone ? kNone : text(QStringLiteral("关联表名")));
  }
  // The new list keeps the item on the name it showed.
  if (filled)
    for (const PropChoice &c : item->choices)
      if (c.text == shown) {
        // Matching by text is needed as the numbers follow the query result: a table that was 3
        // may now be 4. If the name is gone, the value is left alone.
        item->value = c.value;
        break;
      }
  return filled;
}

void PropertyEdit::fillListOnOpen(PropItem *item) {
  if (!item || elementRow() < 0)
    return;
  fillDataList(item);
}

bool PropertyEdit::fillTableList(PropItem *item) {
  item->choices.clear();
  item->addChoice(kNone, 1);
  const auto tables = data::Session::current().db().select(
      QStringLiteral("SELECT DISTINCT %1 FROM %2")
          .arg(db::quoteName(QStringLiteral("表名")), db::quoteName(data::tbl::DataTableCatalogue)));
  if (!tables) {
    ui::error(QStringLiteral("无法读取资料表：") + data::Session::current().db().lastError());
    return false;
  }
  // <无> has the number 1, so the first table gets 2, the next 3 and so on.
  for (int r = 0; r < tables->size(); ++r)
    item->addChoice(tables->value(r, 0).toString(), int(item->choices.size()) + 1);
  return true;
}

bool PropertyEdit::fillColumnList(PropItem *item, const QString &table) {
  item->choices.clear();
  item->addChoice(kNone, 1);
  if (table == kNone)
    return false;
  // The table name is bound as a parameter, while the column and table identifiers, which cannot
  // be bound, are quoted. The ID column is left out of the choices.
  const auto columns = data::Session::current().db().select(
      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %1 <> 'ID'")
          .arg(db::quoteName(QStringLiteral("列名")), db::quoteName(data::tbl::DataTableCatalogue),
               db::quoteName(QStringLiteral("表名"))),
      {table});
  if (!columns) {
    ui::error(QStringLiteral("无法读取资料表：") + data::Session::current().db().lastError());
    return false;
  }
  for (int r = 0; r < columns->size(); ++r)
    item->addChoice(columns->value(r, 0).toString(), int(item->choices.size()) + 1);
  return true;
}

bool PropertyEdit::choosePicturePath(PropItem *item) {
  const QString path = UiService::instance().openFileName(
      QStringLiteral("打开"),
      QStringLiteral("图像文件(*.bmp;*.ico;*.jpg;*.png;*.gif)|*.bmp;*.ico;*.jpg;*.png;*.gif"),
      ProgramFolder::path());
  if (path.isEmpty())
    return false; // cancelled
  // A file that cannot be read is said so, not passed over.
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) {
    ui::warn(QStringLiteral("无法读取文件\"%1\"！").arg(path));
    return false;
  }
  item->value = file.absoluteFilePath();
  // The path is stored through the ordinary change handler, and its failure keeps the design from
  // being marked as modified.
  PropertyGrid1_ValueChanged(item);
  return !lastFailed_;
}

bool PropertyEdit::runScriptEditor(PropItem *item) {
  const PropItem *name = grid_.item(1, 1);
  const QString caption =
      item->name() + QStringLiteral(" - ") + (name ? name->value.toString() : text(data::col::ElementName));
  const std::optional<QString> edited = host_.editScript(caption, item->value.toString());
  // A cancel gives no value, whereas a script that was emptied gives an empty text and is stored.
  if (edited) {
    item->value = *edited;
    PropertyGrid1_ValueChanged(item);
  }
  return !lastFailed_; // also after a cancel, as the designer always did
}

} // namespace tq::designer
