/*
 * Removes a button picture from the record row, from the canvas element and from the selected grid
 * item, once the user has agreed. The selection, the row, the key and the answer are checked
 * before the first write, so a refused call changes nothing. The element's kind then decides the
 * path: a table also has its column settings text rewritten through replaceColStyle and is
 * finished in place, while the other kinds ask the caller to rebuild the grid. Both paths report
 * the change through the caller's flag.
 */
#include "designer/property_grid/picture_delete.h"

#include "platform/controls/property_grid_model.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui_service.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

namespace tq::designer {

// With "A;26:5|B;26:7", column "B", code "26" and value "0" the result is "A;26:5|B;26:0". If
// nothing matches, the text comes back unchanged; no entry is added.
QString PictureDelete::replaceColStyle(const QString &colStyle, const QString &column, const QString &code,
                                       const QString &value) {
  QStringList entries = colStyle.split(QLatin1Char('|'));
  for (QString &e : entries) {
    const int semi = e.indexOf(QLatin1Char(';'));
    // The search starts behind the semicolon, so a colon within the column name is not taken for
    // the separator. In "A;26:5" semi is 1 and colon 4, which leaves "26" as the code.
    const int colon = e.indexOf(QLatin1Char(':'), semi + 1);
    if (semi < 0 || colon < 0)
      continue;
    if (e.left(semi) == column && e.mid(semi + 1, colon - semi - 1) == code)
      e = e.left(colon + 1) + value;
  }
  return entries.join(QLatin1Char('|'));
}

PictureDelete::Outcome PictureDelete::run(PropertyGridModel &grid, db::Recordset &rows, int row,
                                          QWidget *element, int keyCode, int *changed) {
  PropItem *item = grid.selectedItem();
  if (!item || row < 0 || row >= rows.recordCount())
    return Outcome::Nothing;
  // The two leading spaces are part of the caption, because SetPropItem puts them there.
  if ((item->caption != QStringLiteral("  按钮图像") && item->caption != QStringLiteral("  列按钮图像")) ||
      keyCode != 46)
    return Outcome::Nothing;
  if (UiService::instance().messageBox(QStringLiteral("确定删除按钮图像吗?"), MsgButtons::OkCancel,
                                       MsgIcon::Question) != MsgAnswer::Ok)
    return Outcome::Nothing;

  rows.setValue(row, rows.fieldIndex(QStringLiteral("MImage")), QVariant());
  const QString kind = rows.value(row, rows.fieldIndex(QStringLiteral("M控件类型"))).toString();
  if (kind == QStringLiteral("按钮")) {
    if (element)
      element->setProperty("Picture", QImage());
  } else if (kind == QStringLiteral("下拉框")) {
    if (element)
      element->setProperty("DropDownPic", QImage());
  } else if (kind == QStringLiteral("表格")) {
    // Position 4 of "显示" is gridcol::Column, the column now chosen.
    const PropItem *column = grid.item(1, 4);
    const QString current = column ? column->value.toString() : QString();
    const int memo = rows.fieldIndex(QStringLiteral("Mmemo"));
    const QString style =
        replaceColStyle(element ? element->property("ColStyle").toString() : rows.value(row, memo).toString(),
                        current, QStringLiteral("26"), QStringLiteral("0"));
    if (element) {
      element->setProperty("DropDownPic", QImage());
      element->setProperty("ColStyle", style);
    }
    rows.setValue(row, memo, style);
    item->value = QString();
    item->picture = QImage();
    grid.notifyChanged();
    if (element)
      element->update();
    // The row changed, so the template did too.
    if (changed)
      *changed = -1;
    return Outcome::InPlace;
  }
  item->value = QString();
  item->picture = QImage();
  if (changed)
    *changed = -1;
  return Outcome::Rebuild;
}

} // namespace tq::designer
