#pragma once

#include "platform/controls/property_grid_model.h"

#include <initializer_list>
#include <utility>

namespace tq::designer {

// Adds choices with their stored values, in the given order.
PropItem *withChoices(PropItem *item, std::initializer_list<std::pair<const char *, int>> list);
// Adds choices by caption alone: the chosen caption becomes the value.
PropItem *withTexts(PropItem *item, std::initializer_list<const char *> list);

} // namespace tq::designer
