#include "designer/property_grid/property_builder.h"

namespace tq::designer {

void PropertyBuilder::addCodeItems() {}

} // namespace tq::designer
