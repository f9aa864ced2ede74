#pragma once

#include "platform/controls/property_grid_model.h"

#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace tq::db {
class Recordset;
}

namespace tq::designer {

struct CtlInfo;
class PropertyBuilder;

// What the property editing needs of the designer window around it.
class PropertyEditHost {
public:
  virtual ~PropertyEditHost();

  // The element control being edited (nullptr when there is none).
  virtual QWidget *currentElement() const = 0;
  // The name the element list shows for the element being edited.
  virtual QString currentName() const = 0;
  // The template has unsaved changes.
  virtual void markModified() = 0;
  // The canvas in whole pixels.
  virtual QSize canvasPixels() const = 0;
  // The designer's record of an element by its control name (控件名称 +
  // "_Name"), nullptr when it has none.
  virtual CtlInfo *record(const QString &controlName) = 0;
  virtual void drawSelFrames() = 0;
  // A rename: the control of oldName goes, a new one is built from `row`
  // (already holding the new name), the list's selected entry takes the new
  // name and the new control becomes current without rebuilding the grid.
  virtual void replaceRenamedControl(const QString &oldName, const QString &newName, int row) = 0;
  virtual QString templateName() const = 0;
  virtual void hideNudgePanel() = 0;
  // The code editor on an element's script: the edited text after OK,
  // nullopt when it closed without OK. It writes nothing itself.
  virtual std::optional<QString> editScript(const QString &caption, const QString &text) = 0;
};

// The designer's property editing: an edited item of the property grid is
// applied to the current element and its row of 模板明细表 (in the batch,
// in place), with its checks and the items that depend on it. The grid is
// filled by PropertyBuilder; bind() tells which row it was filled from.
class PropertyEdit {
public:
  // The builder, when given, fills a grid element's column items.
  PropertyEdit(PropertyGridModel &grid, db::Recordset &rows, PropertyEditHost &host,
               PropertyBuilder *builder = nullptr);

  // The grid now shows the element of `row` (-1 none). The row is found again
  // for each edit by its key (by its name while it has none), whatever the
  // list's order.
  void bind(int row);
  // The row of the element being edited, -1 when it is gone.
  int elementRow() const;

  // The grid's value-changed notification: dispatch by caption, then the
  // exit (element refreshed unless it is a push button, template modified).
  void PropertyGrid1_ValueChanged(PropItem *item);
  // A press on an item's in-place button (a check item's tick or the
  // button of a list, path or script item).
  void PropertyGrid1_ButtonClick(PropItem *item);
  // The data-table lists (tables, columns, root column) read afresh as they
  // open; opening a list changes nothing of the template.
  void fillListOnOpen(PropItem *item);
  // Any other notification of the grid (an item entered): hides the nudge panel.
  void PropertyGrid1_ItemNotified();

  // The four procedures the dispatch calls by caption.
  void RenameCtl(PropItem *item);
  void SetPresetData(PropItem *item);
  void SetCtlType(PropItem *item);
  void SetCtlCategory(PropItem *item);

  // A grid element's column items for one column (1-based) of its style.
  void ShowGridColProps(int column);
  // Replaces the value of `code` in the column chosen in 列属性 and stores
  // the style; a code the column does not have leaves the style as it was.
  void SetGridColStyle(const QString &value, const QString &code);

  // A grid's column style of n columns of default edit boxes over a width.
  static QString defaultColStyle(int width, int columns);
  // The column style with column `column` turned into a fresh column of the
  // type (编辑框, 下拉框 or 金额明细), its width kept.
  static QString retypeColumn(const QString &colStyle, const QString &column, const QString &type);
  // The part widths a date format gets over a width (format 20: empty).
  static QString dateSplitFor(int format, int width, int labelWidth, int buttonWidth);
  // The width of the button of a date's button style.
  static int dateButtonWidth(int style);

  // Whether a name may be an element's name: not empty, no blank, no `]`,
  // `"` or control character, and not starting with a code 0 to 64. The
  // refusal message when not (empty when it may).
  static QString nameRefusal(const QString &name);

  // The print font text of a font and its four metrics (character width,
  // height, spacing, line spacing).
  static QString printFontText(const QFont &font, double width, double height, double colSpace,
                               double rowSpace);
  // The screen font text of a font (six entries).
  static QString screenFontText(const QFont &font);

  // A fixed list typed line by line, its lines ended by CR LF as the lists
  // split them (the grid's multi-line editor ends them with LF alone).
  static QString listLines(const QString &typed);

  // A date's part widths after its width changed from oldWidth to newWidth:
  // part n (the number of parts its caption pattern names) takes the
  // difference. Fewer parts than n leave the text as it is.
  static QString widenDateSplit(const QString &ctlSplit, int parts, int oldWidth, int newWidth);

private:
  enum class Done { NotMine, Exit, NoExit };

  Done dispatch(const QString &caption, PropItem *item);
  Done editName(const QString &caption, PropItem *item);
  Done editPosition(const QString &caption, PropItem *item);
  Done editBehaviour(const QString &caption, PropItem *item);
  Done editPrint(const QString &caption, PropItem *item);
  Done editAppearance(const QString &caption, PropItem *item);
  Done editScriptItem(const QString &caption, PropItem *item);
  Done editGrid(const QString &caption, PropItem *item);
  Done editCodePicture(const QString &caption, PropItem *item);
  Done editAmount(const QString &caption, PropItem *item);
  Done editText(const QString &caption, PropItem *item);
  Done editDate(const QString &caption, PropItem *item);
  Done editDataLink(const QString &caption, PropItem *item);

  // Pieces of the family edits.
  bool refuseBar(PropItem *item, const QVariant &stored);
  void buttonPicture(PropItem *item, bool *exit);
  void rebuildDateParts(const QString &split);
  void setColStyle(const QString &style);
  QString colStyle() const;

  // The button side of the data-table lists, the picture path and scripts.
  // Fills a data-table list item; nullopt when the item is none of them.
  std::optional<bool> fillDataList(PropItem *item);
  bool fillTableList(PropItem *item);
  bool fillColumnList(PropItem *item, const QString &table);
  bool choosePicturePath(PropItem *item);
  bool runScriptEditor(PropItem *item);

  // Row and element access.
  QVariant col(const QString &column) const;
  QString text(const QString &column) const { return col(column).toString(); }
  int number(const QString &column) const;
  void write(const QString &column, const QVariant &value);
  QString kind() const { return text(QStringLiteral("M控件类型")); }
  void setProp(const char *name, const QVariant &value);
  QVariant prop(const char *name) const;
  void refreshElement();
  PropItem *item(int category, int position) const { return grid_.item(category, position); }
  static int checkValue(const PropItem *item);
  static void setCheckValue(PropItem *item, int value);
  // A refusal: the message with the exclamation icon, then the item selected.
  void refuse(const QString &message, PropItem *select);
  void changedItems() { grid_.notifyItemsChanged(); }

  PropertyGridModel &grid_;
  db::Recordset &rows_;
  PropertyEditHost &host_;
  PropertyBuilder *builder_ = nullptr;
  QVariant key_; // 模板明细ID of the bound row; invalid when it has none yet
  QString name_; // 控件名称 of the bound row
  mutable int row_ = -1;
  QString failure_;         // the first write the row refused during one edit
  bool lastFailed_ = false; // the last edit was abandoned on such a refusal
};

} // namespace tq::designer
