#pragma once

#include "platform/controls/property_grid_model.h"

#include <QFont>
#include <QString>
#include <QVariant>

namespace tq::db {
class Recordset;
}

namespace tq::designer {

// Fills the designer's property grid from one element row of 模板明细表:
// "显示" with 名称, the kind's own items and the shared categories in the
// order the editing code relies on (it finds items by caption, with the two
// leading blanks, and by 1-based position). The builder only reads the row,
// except for the few normalising writes of empty columns, which stay in the
// batch like any edit.
class PropertyBuilder {
public:
  PropertyBuilder(PropertyGridModel &grid, db::Recordset &rows);

  // The canvas size in twips (the spin limits of 位置 come from it).
  void setCanvasTwips(double width, double height);
  // What the view reports of itself: its height and the description pane's
  // height in pixels, and the share of the width the captions take.
  void setViewMetrics(int heightPx, int descriptionPx, double captionShare);

  // Empties the grid and builds it for the element of `row`, named `name`
  // (the element list's text). A row below 0 leaves the grid empty.
  void build(int row, const QString &name);

  // Finishes an item: description, row height, two leading blanks and, for
  // a check item, the tick button that shows its value.
  void SetPropItem(PropItem *item, const QString &description);
  // Widens the tick buttons when every row fits without scrolling.
  void FitPropButtons();

  // The shared categories; each becomes the current category.
  void AddDataSourceProps();
  void AddPositionProps();
  void AddAppearanceProps();
  void AddPrintProps();
  // Switches show their item when -1: read-only, enabled, required, Enter to
  // next, reset on new bill, tab order, run code.
  void AddMiscProps(int readOnly, int enabled, int required, int enterToNext, int resetOnNewBill,
                    int tabOrder, int runCode);

  const QFont &screenFont() const { return screenFont_; }
  const QFont &printFont() const { return printFont_; }
  PropertyGridModel &grid() { return grid_; }

  // Row access for the kind builders. A Null column compares as not true.
  QVariant col(const QString &column) const;
  QVariant numberCol(const QString &column) const; // a number kept as text, as a number
  bool isBlank(const QString &column) const;       // Null or the empty text
  bool equals(const QString &column, int value) const;
  // A stored switch or type taken as true: a number other than 0.
  bool isTrue(const QString &column) const;
  void write(const QString &column, const QVariant &value);

  // Adds an item to the current category and returns it (not yet finished).
  PropItem *add(PropKind kind, const QString &caption, const QVariant &value);
  PropCategory *current() const { return current_; }
  PropCategory *addCategory(const QString &caption, bool expanded);

private:
  void addLineItems(bool ownCategories);
  void addButtonItems();
  void addAmountItems();
  void addCheckMarkItems();
  void addPictureItems();
  // Own items of the kinds filled by their own files (label, text field,
  // date, drop-down, spacing box, code, grid) and their own print spacing.
  void addOwnItems(const QString &kind);
  void insertOwnPrintSpacing(const QString &kind);
  // What those kinds change or add after the shared 外观, 关联数据源 and 杂项.
  void addOwnAppearance(const QString &kind);
  void addOwnDataSource(const QString &kind);
  void addOwnMisc(const QString &kind);
  void addLabelItems();
  void addTextItems();
  void addDateItems();
  void addComboItems();
  void addSpacingItems();
  void addCodeItems();
  void addGridItems();
  void addLabelFontItems();
  void addFontSubItems(PropItem *font, const QFont &f, const QString &fontText);
  void addComboDataSource();
  void addSpacingPair();
  // Fills the column items of a grid from its column settings for column `column`.
public:
  // Shows a font's flags and name in the read-only sub-items of its font item.
  static void showFontFlags(PropItem *font, const QFont &f);
  void ShowGridColProps(int column);
  // The row the builder reads (the editing code keeps it on the element's
  // row when rows have moved).
  void setRow(int row) { row_ = row; }

private:
  void removeItem(int category, int position);
  void removeChoice(int category, int position, int choice);

  PropertyGridModel &grid_;
  db::Recordset &rows_;
  int row_ = -1;
  PropCategory *current_ = nullptr;
  PropItem *last_ = nullptr;
  QFont screenFont_;
  QFont printFont_;
  double canvasWidthTwips_ = 0;
  double canvasHeightTwips_ = 0;
  int heightPx_ = 600;
  int descriptionPx_ = 60;
  double captionShare_ = 0.5;
};

} // namespace tq::designer
