#include "designer/property_grid/property_builder.h"

namespace tq::designer {

void PropertyBuilder::addGridItems() {}
void PropertyBuilder::ShowGridColProps(int) {}

} // namespace tq::designer
