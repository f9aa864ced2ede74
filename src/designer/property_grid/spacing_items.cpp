#include "designer/property_grid/property_builder.h"

namespace tq::designer {

void PropertyBuilder::addSpacingItems() {}

} // namespace tq::designer
