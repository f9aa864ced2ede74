#pragma once

#include "platform/controls/property_grid_model.h"

#include <initializer_list>
#include <utility>

namespace tq::designer {

// Adds choices with their stored values, in the given order.
PropItem *withChoices(PropItem *item, std::initializer_list<std::pair<const char *, int>> list);
// Adds choices by caption alone: the chosen caption becomes the value.
PropItem *withTexts(PropItem *item, std::initializer_list<const char *> list);

// Positions of a grid's items in "显示": the count of columns, the column
// chosen, then that column's settings; building and editing reach them so.
namespace gridcol {
enum Item {
  Cols = 3,
  Column,
  Width,
  Type,
  Preset,
  HAlign,
  VAlign,
  TextControl,
  Category,
  Format,
  ListSource,
  ButtonPicture,
  ListItems,
  DropStructure,
  LinkTable,
  LinkColumn,
  Group,
  Currency,
  Highest,
  Lowest,
};
} // namespace gridcol

} // namespace tq::designer
