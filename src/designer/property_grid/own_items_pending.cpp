// The kinds whose own items are not shown yet: their shared categories are
// in place, their own items in "显示" and their own print spacing follow.
#include "designer/property_grid/property_builder.h"

namespace tq::designer {

void PropertyBuilder::addOwnItems(const QString &) {}

void PropertyBuilder::insertOwnPrintSpacing(const QString &) {}

} // namespace tq::designer
